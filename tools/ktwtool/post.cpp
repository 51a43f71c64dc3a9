// ktwtool post: leaves a clip on a Post Office through the batch file and writes the message
// that points the recipient at it.
#include "build_settings.h"
#include "config/settings_store.h"
#include "mail/mail_file.h"
#include "platform/codepage.h"
#include "platform/qpro32.h"
#include "postoffice/ftp_transfer.h"
#include "tools/ktwtool/cli.h"
#include "tools/ktwtool/upload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QUrl>

#include <cstdio>
#include <optional>

namespace kestova::ktwtool {

namespace {

// Only marked for translation here; parseOptions translates it when it runs and adds it to its
// usage errors. The name keeps clear of the exit status Usage, which the same function needs.
constexpr char Usage_[] = QT_TRANSLATE_NOOP("ktwtool",
    "usage: ktwtool post CLIP --to ftp://[LOGIN@]HOST[:PORT]/[MAILHOST/] "
    "--password-file FILE|- -o MESSAGE.ktw [options]");

// Every ASF file starts with the header object's GUID.
constexpr char AsfHeaderGuid[]
    = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";

// The Post Office as parseDestination reads it from --to. An empty login means anonymous; mailHost
// has no slash at either end and is empty when the URL names no folder.
struct Destination {
    QString host;
    int port = 21;
    QString login;
    QString mailHost;
};

// What post works from once the command line has been checked. In who, seq, days, canDownload and
// message a null string means that the option was not given, and messageRecords then leaves the
// record out. The recipient's login and password are given together or not at all.
struct PostOptions {
    QString clip;
    Destination to;
    QString password;
    QString output;
    QString who;
    QString seq;
    QString days;
    QString canDownload;
    QString message;
    QString recipientLogin;
    QString recipientPassword;
    QString tls;
};

struct Refusal {
    QString why;
};

std::optional<Destination> parseDestination(const QString& text, QString& why)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("ftp") || url.host().isEmpty()) {
        why = QCoreApplication::translate(
            "ktwtool", "--to must be ftp://[LOGIN@]HOST[:PORT]/[MAILHOST/]");
        return std::nullopt;
    }
    if (!url.password().isEmpty()) {
        why = QCoreApplication::translate(
            "ktwtool", "--to must not hold a password: give it with --password-file");
        return std::nullopt;
    }
    if (url.hasQuery() || url.hasFragment()) {
        why = QCoreApplication::translate("ktwtool", "--to must not hold a query or a fragment");
        return std::nullopt;
    }
    // Decoded, so %20 in the URL is a space in the folder's name. All slashes at both ends go:
    // /a/b/ becomes a/b, and a lone / becomes empty. clipLocation depends on this, as it puts its
    // own slashes around the folder.
    QString folder = url.path(QUrl::FullyDecoded);
    while (folder.startsWith(QLatin1Char('/')))
        folder.remove(0, 1);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return Destination { url.host(), url.port(21), url.userName(QUrl::FullyDecoded), folder };
}

// A password comes from a file (its first line) or from standard input, never from the command
// line, where every user of the machine can read it.
std::optional<QString> readPassword(const QString& source, QString& why)
{
    QFile file;
    const bool fromInput = source == QLatin1String("-");
    const bool opened = fromInput ? file.open(stdin, QIODevice::ReadOnly)
                                  : (file.setFileName(source), file.open(QIODevice::ReadOnly));
    if (!opened) {
        why = QCoreApplication::translate("ktwtool", "cannot read the password from %1: %2")
                  .arg(source, file.errorString());
        return std::nullopt;
    }
    // Takes at most 4096 bytes. Only CR and LF are cut from the end, so either kind of line end
    // gives the same password, and a trailing space stays part of it. An empty first line gives an
    // empty password, not a failure.
    QByteArray line = file.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

bool isAsfClip(const QString& path, QString& why)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        why = QCoreApplication::translate("ktwtool", "%1: no such file").arg(path);
        return false;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        why = QCoreApplication::translate("ktwtool", "%1: not a readable file").arg(path);
        return false;
    }
    // Both name and content must fit: CLIP.ASF passes the first test, and a file shorter than 16
    // bytes fails the second, as read() then gives fewer bytes. The length is spelled out because
    // the GUID holds zero bytes, at the first of which a plain C string would end.
    if (info.suffix().compare(QLatin1String("asf"), Qt::CaseInsensitive) != 0
        || file.read(16) != QByteArray(AsfHeaderGuid, 16)) {
        why = QCoreApplication::translate(
            "ktwtool", "%1: not an ASF clip (.asf); only ASF clips can be posted")
                  .arg(path);
        return false;
    }
    return true;
}

// A name no clip on the Post Office has yet: the time to the second and six random characters.
QString newClipName()
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    // bounded(36) gives 0 to 35, which covers the 26 letters and 10 digits but not the string's
    // closing zero. Six characters make 36^6, about 2.2 billion, possible names for each second.
    // The time is in UTC, so the end of summer time does not repeat an hour.
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyMMddHHmmss")) + QLatin1Char('-')
        + suffix + QStringLiteral(".asf");
}

// Gives the host alone for port 21, otherwise host and port with a space between, as in "host
// 2121". The upload's settings and the message's HOSTNAME record both use this form.
QString hostLine(const Destination& to)
{
    return to.port == 21 ? to.host : QStringLiteral("%1 %2").arg(to.host).arg(to.port);
}

// Where the recipient streams the clip from; with the recipient's login when one is given.
QString clipLocation(const PostOptions& options, const QString& name)
{
    // The setters take plain text and toString encodes it, so an @ in the password comes out as
    // %40 and does not end the login part early. The port is written out even when it is 21.
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(options.to.host);
    url.setPort(options.to.port);
    if (!options.recipientLogin.isEmpty()) {
        url.setUserName(options.recipientLogin);
        url.setPassword(options.recipientPassword);
    }
    const QString folder = options.to.mailHost.isEmpty() ? QString() : options.to.mailHost + '/';
    url.setPath(QLatin1Char('/') + folder + name);
    return url.toString(QUrl::FullyEncoded);
}

// The clip's location for the terminal. The password is dropped both before the URL is built and
// when it is turned into text; the recipient's login stays visible.
QString shownLocation(const PostOptions& options, const QString& name)
{
    PostOptions anonymous = options;
    anonymous.recipientPassword.clear();
    return QUrl(clipLocation(anonymous, name)).toString(QUrl::RemovePassword);
}

MailRecordTable messageRecords(const PostOptions& options, const QString& name)
{
    QList<std::pair<QByteArray, QString>> pairs { { "ASR", clipLocation(options, name) } };
    // The test is for null, not for empty: an option that was not given writes no record, while a
    // value that is empty but not null still writes one.
    const auto add = [&](const char* record, const QString& value) {
        if (!value.isNull())
            pairs.append({ record, value });
    };
    add("WHO", options.who);
    add("SEQ", options.seq);
    add("DAYSTOKEEP", options.days);
    add("CANDOWNLOAD", options.canDownload);
    add("MESSAGE", options.message);
    // With a login, the recipient's access goes in as well, the password both inside ASR and as
    // PASSWORD. MAILHOST does not pass through add, so it is written even when there is no folder.
    if (!options.recipientLogin.isEmpty()) {
        pairs.append({ "HOSTNAME", hostLine(options.to) });
        pairs.append({ "LOGINNAME", options.recipientLogin });
        pairs.append({ "PASSWORD", options.recipientPassword });
        pairs.append({ "MAILHOST", options.to.mailHost });
    }
    MailRecordTable records;
    records.resize(static_cast<int>(pairs.size()));
    // The table counts from 1, so pairs[0], the ASR, lands in records[1]. With just --who and
    // --days among the optional values, WHO is record 2 and DAYSTOKEEP record 3.
    for (int i = 0; i < pairs.size(); ++i)
        records[i + 1] = { pairs[i].first, toCodePage(pairs[i].second) };
    return records;
}

// Writes the message under a temporary name beside its place and puts it there only once the
// player's own reader gives back exactly the records written.
bool writeMessage(const QString& path, const MailRecordTable& records, QString& why)
{
    // Made in the target's own folder, so that the rename at the end need not cross file systems.
    // Until setAutoRemove(false) below, leaving the function deletes the file, so a failure leaves
    // no half-written message behind.
    QTemporaryFile file(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".ktwtool-XXXXXX")));
    const QByteArray scrambled = Encrypt2(FormatMailText(records), build::MailFileKey);
    // The flush matters: ReadMailFile opens the file by its name and would miss bytes still held
    // in this object's buffer.
    if (!file.open() || file.write(scrambled) != scrambled.size() || !file.flush()) {
        why = QCoreApplication::translate("ktwtool", "cannot write %1: %2")
                  .arg(path, file.errorString());
        return false;
    }
    MailRecordTable readBack;
    try {
        if (!ReadMailFile(file.fileName(), readBack) || !(readBack == records)) {
            why = QCoreApplication::translate(
                "ktwtool", "the player would not read the message back as written");
            return false;
        }
    } catch (const std::exception& error) {
        // The exception's text is the key to its translation, so a reworded text needs a new
        // entry.
        why = QCoreApplication::translate("ktwtool", "the player would not read the message: %1")
                  .arg(QCoreApplication::translate("kestova::MailFile", error.what()));
        return false;
    }
    if (!file.rename(path)) {
        why = QCoreApplication::translate("ktwtool", "cannot write %1: %2")
                  .arg(path, file.errorString());
        return false;
    }
    // The object now goes by the new name and would delete the finished message when it leaves
    // scope.
    file.setAutoRemove(false);
    return true;
}

// Gives the options, or nothing and the exit status in status: Ok after --help, Usage for a wrong
// command line, Failed when a password cannot be read. On success status holds the -1 from
// parseCommand, so it counts only when nothing is given back.
std::optional<PostOptions> parseOptions(const QStringList& arguments, int& status)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("ktwtool",
        "Uploads an ASF clip to a Kestova Post Office under a new name and writes the message "
        "that lets the recipient play it."));
    parser.addPositionalArgument(
        QStringLiteral("clip"), QCoreApplication::translate("ktwtool", "The ASF clip to send."));
    const auto valued = [&](const char* name, const char* help, const char* value) {
        const QCommandLineOption option(QString::fromLatin1(name),
            QCoreApplication::translate("ktwtool", help), QString::fromLatin1(value));
        parser.addOption(option);
        return option;
    };
    const QCommandLineOption to = valued("to",
        QT_TRANSLATE_NOOP("ktwtool",
            "The Post Office: ftp://[LOGIN@]HOST[:PORT]/[MAILHOST/], LOGIN the sender's."),
        "URL");
    const QCommandLineOption passwordFile = valued("password-file",
        QT_TRANSLATE_NOOP("ktwtool",
            "The sender's password: the first line of FILE, or of standard input for -."),
        "FILE");
    const QCommandLineOption output({ QStringLiteral("o"), QStringLiteral("output") },
        QCoreApplication::translate("ktwtool", "The message file to write."),
        QStringLiteral("MESSAGE.ktw"));
    parser.addOption(output);
    const QCommandLineOption who
        = valued("who", QT_TRANSLATE_NOOP("ktwtool", "The sender (WHO)."), "SENDER");
    const QCommandLineOption seq
        = valued("seq", QT_TRANSLATE_NOOP("ktwtool", "The message's sequence number (SEQ)."), "N");
    const QCommandLineOption days = valued("days",
        QT_TRANSLATE_NOOP("ktwtool", "Days the Post Office keeps a saved clip (DAYSTOKEEP)."), "N");
    const QCommandLineOption canDownload = valued("can-download",
        QT_TRANSLATE_NOOP("ktwtool", "Whether the recipient may download the clip."), "yes|no");
    const QCommandLineOption message
        = valued("message", QT_TRANSLATE_NOOP("ktwtool", "A text for the recipient."), "TEXT");
    const QCommandLineOption recipientLogin = valued("recipient-login",
        QT_TRANSLATE_NOOP("ktwtool", "The recipient's Post Office login."), "LOGIN");
    const QCommandLineOption recipientPasswordFile = valued("recipient-password-file",
        QT_TRANSLATE_NOOP("ktwtool", "The recipient's password: the first line of FILE."), "FILE");
    const QCommandLineOption tls = valued("tls",
        QT_TRANSLATE_NOOP("ktwtool",
            "TLS to the Post Office: auto (when it offers it, unchecked; the default), require "
            "(with the certificate checked) or off."),
        "MODE");

    const QString usage = QCoreApplication::translate("ktwtool", Usage_);
    status = parseCommand(parser, arguments, usage);
    if (status >= 0)
        return std::nullopt;
    const auto usageError = [&](const QString& why) {
        status = fail(why + QLatin1Char('\n') + usage, Usage);
        return std::nullopt;
    };
    if (parser.positionalArguments().size() != 1)
        return usageError(QCoreApplication::translate("ktwtool", "post takes one clip"));
    // names() lists o before output, so the last is the long form and the error reads "post needs
    // --output".
    for (const auto& required : { to, passwordFile, output }) {
        if (!parser.isSet(required))
            return usageError(QCoreApplication::translate("ktwtool", "post needs --%1")
                                  .arg(required.names().constLast()));
    }
    if (parser.isSet(recipientLogin) != parser.isSet(recipientPasswordFile))
        return usageError(QCoreApplication::translate(
            "ktwtool", "--recipient-login and --recipient-password-file go together"));
    const QString download = parser.value(canDownload);
    const QString tlsMode = parser.isSet(tls) ? parser.value(tls) : QStringLiteral("auto");
    if (tlsMode != QLatin1String("auto") && tlsMode != QLatin1String("require")
        && tlsMode != QLatin1String("off"))
        return usageError(
            QCoreApplication::translate("ktwtool", "--tls takes auto, require or off"));
    // value() is empty for an option that was not given, so isSet has to be asked as well, or
    // leaving out --can-download would be refused.
    if (parser.isSet(canDownload) && download != QLatin1String("yes") && download != QLatin1String("no"))
        return usageError(QCoreApplication::translate("ktwtool", "--can-download takes yes or no"));

    QString why;
    const auto destination = parseDestination(parser.value(to), why);
    if (!destination)
        return usageError(why);
    PostOptions options;
    options.clip = parser.positionalArguments().constFirst();
    options.to = *destination;
    options.output = parser.value(output);
    options.tls = tlsMode;
    const auto optional = [&](const QCommandLineOption& option) {
        return parser.isSet(option) ? parser.value(option) : QString();
    };
    options.who = optional(who);
    options.seq = optional(seq);
    options.days = optional(days);
    options.message = optional(message);
    if (parser.isSet(canDownload))
        options.canDownload = download == QLatin1String("yes") ? QStringLiteral("True")
                                                               : QStringLiteral("False");
    // The passwords are read after the other checks, so a wrong command line is told before the
    // program waits for standard input.
    const auto password = readPassword(parser.value(passwordFile), why);
    if (!password) {
        status = fail(why);
        return std::nullopt;
    }
    options.password = *password;
    if (parser.isSet(recipientLogin)) {
        options.recipientLogin = parser.value(recipientLogin);
        const auto recipientPassword = readPassword(parser.value(recipientPasswordFile), why);
        if (!recipientPassword) {
            status = fail(why);
            return std::nullopt;
        }
        options.recipientPassword = *recipientPassword;
    }
    return options;
}

// The upload uses the sender's login, not the recipient's. Without LOGIN in --to it is anonymous,
// still with the password from --password-file, which parseOptions requires in either case.
FtpConfig senderConfig(const PostOptions& options)
{
    FtpConfig config;
    config.Host = hostLine(options.to);
    config.Login = options.to.login.isEmpty() ? QStringLiteral("anonymous") : options.to.login;
    config.Password = options.password;
    config.MailHost = options.to.mailHost;
    return config;
}

} // namespace

// Makes the local checks first, then uploads, then writes the message, because the message must
// point at a clip that is already in place. One name serves the upload, the ASR record and the
// removal after a failure, so it is made once and passed on.
int post(const QStringList& arguments)
{
    int status = Ok;
    const auto options = parseOptions(arguments, status);
    if (!options)
        return status;
    QString why;
    if (!isAsfClip(options->clip, why))
        return fail(why);
    // Checked before the upload, so that an existing message is kept and no clip is sent in vain.
    if (QFileInfo::exists(options->output))
        return fail(
            QCoreApplication::translate("ktwtool", "%1 exists already; choose another message file")
                .arg(options->output));

    const QString name = newClipName();
    Uploader uploader(senderConfig(*options), options->tls);
    if (!uploader.upload(QFileInfo(options->clip).canonicalFilePath(), name, why))
        return fail(QCoreApplication::translate("ktwtool", "the clip was not posted: ") + why);
    if (!writeMessage(options->output, messageRecords(*options, name), why)) {
        // A clip without its message would stay on the Post Office for no one.
        uploader.remove(name);
        return fail(why);
    }
    std::printf("message: %s\nclip:    %s\n", qPrintable(QFileInfo(options->output).absoluteFilePath()),
        qPrintable(shownLocation(*options, name)));
    return Ok;
}

} // namespace kestova::ktwtool
