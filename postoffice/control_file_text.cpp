#include "postoffice/control_file.h"

namespace kestova {

namespace {

// CR and LF in a value would break the file's five lines, and the Post Office's reader has no
// use for other control characters (NUL, VT, FF...): they are all left out.
QByteArray withoutControlCharacters(QByteArray value)
{
    value.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    return value;
}

// A message without the record gives the label with an empty value.
QByteArray line(const char* label, const MailRecordTable& records, std::int16_t position)
{
    return label + withoutControlCharacters(AfterLastSlash(recordValue(records, position)))
        + "\r\n";
}

} // namespace

QByteArray ControlFileText(const MailRecordTable& records, const MailIndex& index, bool deleteClip)
{
    QByteArray text = line("ASF: ", records, index.ASR) + line("Who: ", records, index.WHO);
    text += index.SEQ ? line("Seq: ", records, index.SEQ) : QByteArray("Seq: 0\r\n");
    text += deleteClip ? "DEL: YES\r\n" : "DEL: NO\r\n";
    text += "\r\n";
    return text;
}

} // namespace kestova
