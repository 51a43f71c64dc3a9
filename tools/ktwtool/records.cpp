// The record commands: pack, show and scramble.
#include "build_settings.h"
#include "mail/mail_file.h"
#include "platform/codepage.h"
#include "platform/qpro32.h"
#include "tools/ktwtool/cli.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace kestova::ktwtool {

namespace {

// Builds, lists and scrambles message files, one function per command, each taking its arguments
// and returning the exit status. Packing turns NAME=VALUE pairs into a record table, formats that
// as text, scrambles it with the build's key and writes it out. Showing goes the other way through
// ReadMailFile and prints the table, while scrambling passes a file's raw bytes through the same
// Encrypt2 step with no parsing. Each command first hands its options to parseCommand and goes on
// only when the result is negative.
QByteArray key() { return QByteArray(build::MailFileKey); }

// The target is emptied as soon as it opens, so its earlier content is gone even if the write then
// fails. Empty input is no failure: 0 bytes written equals a size of 0, and an empty file results.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        // Both texts go into one arg call, which fills the places in a single pass; with chained
        // calls a path containing "%2" would itself be filled in.
        fail(QCoreApplication::translate("ktwtool", "cannot write %1: %2")
                 .arg(path, file.errorString()));
        return false;
    }
    return true;
}

// Arguments are taken as UTF-8 and stored in the message's 8-bit code page; "\r" and "\n" in a
// value stand for CR and LF, so that a test can put line ends into a value.
QByteArray valueBytes(const QString& text)
{
    // The replacement is done on the text, before the code page conversion: the six typed
    // characters ab\ncd become five, with one LF in the middle.
    QString value = text;
    value.replace(QLatin1String("\\r"), QLatin1String("\r"));
    value.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return toCodePage(value);
}

// A sender may pack what the player will not read back (a CR in a value, a pilcrow inside a
// MESSAGE); such a file is still written, for tests of the reader, but the sender is told.
void warnIfUnreadable(const QByteArray& text, const MailRecordTable& records)
{
    MailRecordTable readBack;
    bool same = false;
    try {
        // A refusal, an exception and a table that differs all leave this false, so the three
        // cases give the same warning.
        same = ParseMailText(text, readBack) && readBack == records;
    } catch (const MailFormatError&) {
    }
    if (!same)
        fail(QCoreApplication::translate(
            "ktwtool", "warning: the player will not read these records back as given"));
}

// Undoes valueBytes for CR and LF, so that a line end inside a name or value does not split the
// record's output line.
QString printable(const QByteArray& bytes)
{
    QString text = fromCodePage(bytes);
    text.replace(QLatin1String("\r"), QLatin1String("\\r"));
    text.replace(QLatin1String("\n"), QLatin1String("\\n"));
    return text;
}

} // namespace

int pack(const QStringList& arguments)
{
    const QString usage
        = QCoreApplication::translate("ktwtool", "usage: ktwtool pack -o FILE NAME=VALUE ...");
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("ktwtool",
        "Writes a scrambled message file of the records given, in their order. In a value, \\r "
        "and \\n stand for CR and LF."));
    const QCommandLineOption output({ QStringLiteral("o"), QStringLiteral("output") },
        QCoreApplication::translate("ktwtool", "The message file to write."),
        QStringLiteral("FILE"));
    parser.addOption(output);
    parser.addPositionalArgument(QStringLiteral("records"),
        QCoreApplication::translate("ktwtool", "NAME=VALUE pairs."),
        QStringLiteral("NAME=VALUE..."));
    if (const int status = parseCommand(parser, arguments, usage); status >= 0)
        return status;
    const QStringList pairs = parser.positionalArguments();
    if (!parser.isSet(output))
        return fail(QCoreApplication::translate("ktwtool", "pack needs -o FILE\n") + usage, Usage);
    MailRecordTable records;
    // Records count from 1 while the arguments count from 0, hence the i + 1 below.
    records.resize(static_cast<int>(pairs.size()));
    for (int i = 0; i < pairs.size(); ++i) {
        // Only the first equals sign divides: B=x=y as the second argument has eq 1 and is stored
        // in records[2] as name B, value x=y. An empty value is accepted, and only the value has
        // its \r and \n replaced, not the name.
        const qsizetype eq = pairs[i].indexOf(QLatin1Char('='));
        if (eq < 0)
            return fail(
                QCoreApplication::translate("ktwtool", "'%1' is not NAME=VALUE\n").arg(pairs[i])
                    + usage,
                Usage);
        records[i + 1] = { toCodePage(pairs[i].left(eq)), valueBytes(pairs[i].mid(eq + 1)) };
    }
    const QByteArray text = FormatMailText(records);
    // This must see the plain text, before the scramble. Its outcome is not returned, so a warning
    // alone leaves the exit status at Ok.
    warnIfUnreadable(text, records);
    return writeFile(parser.value(output), Encrypt2(text, key())) ? Ok : Failed;
}

int show(const QStringList& arguments)
{
    const QString usage = QCoreApplication::translate("ktwtool", "usage: ktwtool show FILE");
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "ktwtool", "Lists a message file's records and their index as the player reads them."));
    parser.addPositionalArgument(
        QStringLiteral("file"), QCoreApplication::translate("ktwtool", "The message file."));
    if (const int status = parseCommand(parser, arguments, usage); status >= 0)
        return status;
    if (parser.positionalArguments().size() != 1)
        return fail(usage, Usage);
    const QString path = parser.positionalArguments().constFirst();
    const QFileInfo info(path);
    // A missing or unreadable file is sorted out before the read, so that it is not reported as
    // corrupt.
    if (!info.exists())
        return fail(QCoreApplication::translate("ktwtool", "%1: no such file").arg(path));
    if (!info.isFile() || !info.isReadable())
        return fail(QCoreApplication::translate("ktwtool", "%1: not a readable file").arg(path));
    MailRecordTable records;
    try {
        if (!ReadMailFile(path, records))
            return fail(QCoreApplication::translate(
                "ktwtool", "%1: corrupt: the file is empty or holds no record")
                            .arg(path));
    } catch (const std::exception& e) {
        // The exception's text serves as the lookup key in the kestova::MailFile context; without
        // a translation it is shown as it stands.
        return fail(QCoreApplication::translate("ktwtool", "%1: corrupt: %2")
                        .arg(path, QCoreApplication::translate("kestova::MailFile", e.what())));
    }
    // The table is 1-based, so the loop runs up to and including count().
    for (int i = 1; i <= records.count(); ++i)
        std::printf("%d\t%s\t%s\n", i, qPrintable(printable(records[i].Name)),
            qPrintable(printable(records[i].Value)));
    const MailIndex index = indexOf(records);
    std::printf("index\tASR=%d WHO=%d SEQ=%d CANDOWNLOAD=%d DAYSTOKEEP=%d HOSTNAME=%d "
                "LOGINNAME=%d PASSWORD=%d MAILHOST=%d\n",
        index.ASR, index.WHO, index.SEQ, index.CANDOWNLOAD, index.DAYSTOKEEP, index.HOSTNAME,
        index.LOGINNAME, index.PASSWORD, index.MAILHOST);
    return Ok;
}

int scramble(const QStringList& arguments)
{
    const QString usage = QCoreApplication::translate("ktwtool", "usage: ktwtool scramble IN OUT");
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("ktwtool",
        "Scrambles (or unscrambles: the scramble is its own inverse) any bytes as a message "
        "file."));
    parser.addPositionalArgument(
        QStringLiteral("in"), QCoreApplication::translate("ktwtool", "The file to read."));
    parser.addPositionalArgument(
        QStringLiteral("out"), QCoreApplication::translate("ktwtool", "The file to write."));
    if (const int status = parseCommand(parser, arguments, usage); status >= 0)
        return status;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return fail(usage, Usage);
    QFile in(files[0]);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QCoreApplication::translate("ktwtool", "cannot read %1: %2")
                        .arg(files[0], in.errorString()));
    // The input is read whole before writeFile empties the output, so IN and OUT may name the same
    // file.
    return writeFile(files[1], Encrypt2(in.readAll(), key())) ? Ok : Failed;
}

} // namespace kestova::ktwtool
