// ktwtool: the sender's side of a message file.
//   ktwtool pack -o FILE NAME=VALUE ...   write a scrambled message
//   ktwtool show FILE                     list the records as the player reads them
//   ktwtool scramble IN OUT               pass raw bytes through the scramble (either way)
#include "build_settings.h"
#include "mail/mail_file.h"
#include "platform/codepage.h"
#include "platform/qpro32.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace kestova;

namespace {

int usage()
{
    std::fputs("usage: ktwtool pack -o FILE NAME=VALUE ...\n"
               "       ktwtool show FILE\n"
               "       ktwtool scramble IN OUT\n",
        stderr);
    return 2;
}

QByteArray key() { return QByteArray(build::MailFileKey); }

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "ktwtool: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Arguments are taken as UTF-8 and stored in the message's 8-bit code page; "\r" and "\n" in a
// value stand for CR and LF, so that a test can put line ends into a value.
QByteArray valueBytes(const QString& text)
{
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
        same = ParseMailText(text, readBack) && readBack == records;
    } catch (const MailFormatError&) {
    }
    if (!same)
        std::fputs("ktwtool: warning: the player will not read these records back as given\n",
            stderr);
}

int pack(const QStringList& args)
{
    if (args.size() < 2 || args[0] != QLatin1String("-o"))
        return usage();
    MailRecordTable records;
    const QStringList pairs = args.mid(2);
    records.resize(static_cast<int>(pairs.size()));
    for (int i = 0; i < pairs.size(); ++i) {
        const qsizetype eq = pairs[i].indexOf(QLatin1Char('='));
        if (eq < 0)
            return usage();
        records[i + 1] = { toCodePage(pairs[i].left(eq)), valueBytes(pairs[i].mid(eq + 1)) };
    }
    const QByteArray text = FormatMailText(records);
    warnIfUnreadable(text, records);
    return writeFile(args[1], Encrypt2(text, key())) ? 0 : 1;
}

QString printable(const QByteArray& bytes)
{
    QString text = fromCodePage(bytes);
    text.replace(QLatin1String("\r"), QLatin1String("\\r"));
    text.replace(QLatin1String("\n"), QLatin1String("\\n"));
    return text;
}

int show(const QStringList& args)
{
    if (args.size() != 1)
        return usage();
    MailRecordTable records;
    try {
        if (!ReadMailFile(args[0], records)) {
            std::fprintf(stderr, "corrupt: the file does not exist, is empty or holds no record\n");
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corrupt: %s\n", e.what());
        return 1;
    }
    for (int i = 1; i <= records.count(); ++i)
        std::printf("%d\t%s\t%s\n", i, qPrintable(printable(records[i].Name)),
            qPrintable(printable(records[i].Value)));
    const MailIndex index = indexOf(records);
    std::printf("index\tASR=%d WHO=%d SEQ=%d CANDOWNLOAD=%d DAYSTOKEEP=%d HOSTNAME=%d "
                "LOGINNAME=%d PASSWORD=%d MAILHOST=%d\n",
        index.ASR, index.WHO, index.SEQ, index.CANDOWNLOAD, index.DAYSTOKEEP, index.HOSTNAME,
        index.LOGINNAME, index.PASSWORD, index.MAILHOST);
    return 0;
}

int scramble(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    QFile in(args[0]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ktwtool: cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    return writeFile(args[1], Encrypt2(in.readAll(), key())) ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args[0];
    if (command == QLatin1String("pack"))
        return pack(args.mid(1));
    if (command == QLatin1String("show"))
        return show(args.mid(1));
    if (command == QLatin1String("scramble"))
        return scramble(args.mid(1));
    return usage();
}
