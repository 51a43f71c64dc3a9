#include "postoffice/control_file.h"

#include "app/run.h"
#include "platform/clock.h"
#include "platform/private_files.h"

#include <cmath>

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
QByteArray line(const char* label, const Run& run, std::int16_t position)
{
    return label + withoutControlCharacters(AfterLastSlash(recordValue(run.gMailRecords, position)))
        + "\r\n";
}

} // namespace

QString ControlFilePath(const Run& run)
{
    return run.workFile(QStringLiteral("zorvel.tmp"));
}

void WriteControlFile(Run& run, bool deleteClip)
{
    const MailIndex& index = run.mailIndex;
    QByteArray text = line("ASF: ", run, index.ASR) + line("Who: ", run, index.WHO);
    text += index.SEQ ? line("Seq: ", run, index.SEQ) : QByteArray("Seq: 0\r\n");
    text += deleteClip ? "DEL: YES\r\n" : "DEL: NO\r\n";
    text += "\r\n";

    createPrivateFile(ControlFilePath(run), text);
}

QString MakeRemoteName(Run& run)
{
    Clock& clock = run.clock();
    const QString stamp = clock.now().toString(QStringLiteral("yyMMddHHmmss"));
    const auto code = static_cast<char16_t>(std::floor(26 * clock.random() + 65));
    return stamp + QChar(code) + QStringLiteral(".KT1");
}

} // namespace kestova
