#include "postoffice/control_file.h"

#include "app/run.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QFile>

#include <cmath>

namespace kestova {

namespace {

// CR and LF in a value would break the file's five lines; they are left out.
QByteArray withoutLineBreaks(QByteArray value)
{
    value.replace('\r', QByteArray());
    value.replace('\n', QByteArray());
    return value;
}

// A message without the record gives the label with an empty value.
QByteArray line(const char* label, const Run& run, std::int16_t position)
{
    return label + withoutLineBreaks(AfterLastSlash(recordValue(run.gMailRecords, position)))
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

    QFile file(ControlFilePath(run));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw PlatformError(75, file.errorString());
    if (file.write(text) != text.size() || !file.flush())
        throw PlatformError(57, file.errorString());
}

QString MakeRemoteName(Run& run)
{
    Clock& clock = run.clock();
    const QString stamp = clock.now().toString(QStringLiteral("yyMMddHHmmss"));
    const auto code = static_cast<char16_t>(std::floor(26 * clock.random() + 65));
    return stamp + QChar(code) + QStringLiteral(".KT1");
}

} // namespace kestova
