// The FTP transfers without a server: the script texts, the judging of a transcript, the messages,
// the working files, and RunAndWait on real processes. The batch file is scripted here; the
// integration tests run the real one.

#include "build_settings.h"
#include "config/settings_store.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/process_runner.h"
#include "platform/sound.h"
#include "platform/tls_trust.h"
#include "postoffice/ftp_transfer.h"
#include "tests/support/post_office_support.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace kestova;
using namespace kestova::test;

// Tests FTP transfers in three layers, none of which needs a server. Data tables first pin the
// functions that turn settings into script text, a transcript into an error, and an error into a
// message. SendReported and ReceiveReported then run against a scripted process runner that
// records what would have been started and leaves a chosen transcript, so the working files,
// sounds and messages can be checked. The last tests swap in the real runner and start /bin/sh to
// check how RunAndWait waits, passes arguments and environment, and stops a program. The layers
// lean on each other: the expected scripts and messages of the second are built with the functions
// that the first has pinned.
Q_DECLARE_METATYPE(FtpConfig)
Q_DECLARE_METATYPE(FtpError)

namespace {

// The host carries its port after a space, as the Host box allows. Only the mail host varies,
// because whether it is empty decides if the script has a \"cd\" line for it.
FtpConfig config(const QString& mailHost)
{
    return { QStringLiteral("po.example 2121"), QStringLiteral("postman"), QStringLiteral("s3cr3t"),
        QStringLiteral("ACCESS"), mailHost };
}

const QString Support = QString::fromUtf8(build::SupportAddress);

} // namespace

// The first group calls functions that need no run, the second performs whole transfers with a
// scripted batch file, and the third starts real processes.
class TestFtpScripts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scripts_data();
    void scripts();
    void refusedScripts_data();
    void refusedScripts();
    void longestLineIsTaken();
    void classify_data();
    void classify();
    void tlsMode_data();
    void tlsMode();
    void downloadBound_data();
    void downloadBound();
    void postOfficeServer_data();
    void postOfficeServer();
    void messages_data();
    void messages();

    void sendSucceeds();
    void receiveSucceeds();
    void failureKeepsTheTranscript_data();
    void failureKeepsTheTranscript();
    void tlsSettingReachesTheBatchFile();
    void refusedScriptIsNotRun_data();
    void refusedScriptIsNotRun();
    void longTranscriptIsReadAtItsEnd();
    void batchNotStartedLeavesAnEmptyTranscript();
    void scriptThatCannotBeWrittenFails();
    void eventsAreProcessedWhileWaiting();

    void runAndWait_data();
    void runAndWait();
    void runAndWaitPassesArgumentsWithoutAShell();
    void runAndWaitSetsTheEnvironment();
    void runAndWaitKeepsEventsGoing();
    void runAndWaitEndsWhatEachWaitStops();
};

void TestFtpScripts::scripts_data()
{
    QTest::addColumn<FtpConfig>("config");
    QTest::addColumn<QString>("localPath");
    QTest::addColumn<QString>("remoteName");
    QTest::addColumn<QByteArray>("send");
    QTest::addColumn<QByteArray>("receive");

    // These four lines open every script built from config(): host and port, login, password, then
    // binary mode. Lines end in CR LF.
    const QByteArray head = "open po.example 2121\r\npostman\r\ns3cr3t\r\nbinary\r\n";
    // A send changes into kt1 after the mail host's directory and quotes just the local path; a
    // receive skips that change and quotes both names. The extra \"cd\" puts the transfer line one
    // further down in a send.
    QTest::newRow("with MailHost") << config(QStringLiteral("mailhost")) << "/w/zorvel.tmp"
                                   << "261220060509A.KT1"
                                   << head
            + "cd mailhost\r\nlcd /w\r\ncd kt1\r\nsend \"/w/zorvel.tmp\" "
              "261220060509A.KT1\r\nquit\r\n\r\n"
                                   << head
            + "cd mailhost\r\nlcd /w\r\nrecv \"261220060509A.KT1\" "
              "\"/w/zorvel.tmp\"\r\nquit\r\n\r\n";
    QTest::newRow("without MailHost")
        << config(QString()) << "/w/zorvel.tmp"
        << "clip.asf"
        << head + "lcd /w\r\ncd kt1\r\nsend \"/w/zorvel.tmp\" clip.asf\r\nquit\r\n\r\n"
        << head + "lcd /w\r\nrecv \"clip.asf\" \"/w/zorvel.tmp\"\r\nquit\r\n\r\n";
    // Only a truly empty mail host leaves out its line. Two blanks are not trimmed, so \"cd \" and
    // the value give three blanks in a row.
    QTest::newRow("MailHost of spaces")
        << config(QStringLiteral("  ")) << "/w/c"
        << "r" << head + "cd   \r\nlcd /w\r\ncd kt1\r\nsend \"/w/c\" r\r\nquit\r\n\r\n"
        << head + "cd   \r\nlcd /w\r\nrecv \"r\" \"/w/c\"\r\nquit\r\n\r\n";
    // A local path keeps its quotation marks and backslashes; a remote name loses its quotation
    // marks, so the first '" "' of the recv line ends it.
    QTest::newRow("quotes, backslashes and spaces in values")
        << FtpConfig { QStringLiteral("po.example"), QStringLiteral("post man"),
               QStringLiteral("s3\"cr 3t\\"), QString(), QStringLiteral("mail host") }
        << "/w/my \"c\" \"lip\\\".asf"
        << "my \"cl\" \"ip\".asf"
        << QByteArray(
               "open po.example\r\npost man\r\ns3\"cr 3t\\\r\nbinary\r\ncd mail host\r\n"
               "lcd /w\r\ncd kt1\r\nsend \"/w/my \"c\" \"lip\\\".asf\" my \"cl\" \"ip\".asf\r\n"
               "quit\r\n\r\n")
        << QByteArray(
               "open po.example\r\npost man\r\ns3\"cr 3t\\\r\nbinary\r\ncd mail host\r\n"
               "lcd /w\r\nrecv \"my cl ip.asf\" \"/w/my \"c\" \"lip\\\".asf\"\r\nquit\r\n\r\n");
    // Two encodings meet in one script. Settings and remote names become single bytes, the euro
    // sign 0x80 and the accented e 0xE9, while local paths stay UTF-8, where the same letter is
    // 0xC3 0xA9.
    QTest::newRow("8-bit settings, UTF-8 paths")
        << FtpConfig { QStringLiteral("h"), QStringLiteral("jos\u00e9"), QStringLiteral("\u20ac"),
               QString(), QString() }
        << "/w/caf\u00e9"
        << "caf\u00e9.asf"
        << QByteArray("open h\r\njos\xE9\r\n\x80\r\nbinary\r\nlcd /w\r\ncd kt1\r\n"
                      "send \"/w/caf\xC3\xA9\" caf\xE9.asf\r\nquit\r\n\r\n")
        << QByteArray("open h\r\njos\xE9\r\n\x80\r\nbinary\r\nlcd /w\r\n"
                      "recv \"caf\xE9.asf\" \"/w/caf\xC3\xA9\"\r\nquit\r\n\r\n");
}

void TestFtpScripts::scripts()
{
    QFETCH(FtpConfig, config);
    QFETCH(QString, localPath);
    QFETCH(QString, remoteName);
    QFETCH(QByteArray, send);
    QFETCH(QByteArray, receive);
    // Both directions are built from the same inputs, so a row also shows how they differ. An
    // empty refusal marks a script that may be run.
    const FtpScript sendScript = SendScript(config, QStringLiteral("/w"), localPath, remoteName);
    const FtpScript receiveScript
        = ReceiveScript(config, QStringLiteral("/w"), localPath, remoteName);
    QCOMPARE(sendScript.text, send);
    QCOMPARE(sendScript.refusal, QByteArray());
    QCOMPARE(receiveScript.text, receive);
    QCOMPARE(receiveScript.refusal, QByteArray());
}

// Values that would make the client do other than the script means never reach it, whatever
// their source: the settings, the message's records, the remote name or the local path.
void TestFtpScripts::refusedScripts_data()
{
    // The rows put a bad value into each place a script takes one from. The line numbers follow
    // the receive script: open 1, login 2, password 3, binary 4, the mail host's cd 5, lcd 6 and
    // the transfer 7.
    QTest::addColumn<FtpConfig>("config");
    QTest::addColumn<QString>("localPath");
    QTest::addColumn<QString>("remoteName");
    // The line the refusal names (from 1); 0 for the empty host.
    QTest::addColumn<int>("line");
    QTest::addColumn<FtpError>("error");

    const FtpConfig ok = config(QStringLiteral("mailhost"));
    // Returns a copy of the valid configuration with one field replaced: 0 is the host, 1 the
    // login, 2 the password, 3 the mail host. The index is not checked.
    const auto with = [&ok](int field, const QString& value) {
        FtpConfig changed = ok;
        // The pointers refer to the local copy, so the shared valid configuration is never
        // altered.
        QString* fields[] = { &changed.Host, &changed.Login, &changed.Password, &changed.MailHost };
        *fields[field] = value;
        return changed;
    };
    // "cd " and this make a line of the longest length.
    const QString longest(int(LongestScriptLine) - 3, u'x');
    QTest::newRow("empty host") << with(0, QString()) << "/w/c"
                                << "r" << 0 << FtpNotAvailable;
    // A host of blanks counts as empty, unlike a mail host of blanks, which is written out as it
    // is.
    QTest::newRow("host of spaces") << with(0, "   ") << "/w/c"
                                    << "r" << 0 << FtpNotAvailable;
    QTest::newRow("LF in the host") << with(0, "po\nexample") << "/w/c"
                                    << "r" << 1 << FtpInvalidCommand;
    QTest::newRow("CR in the login") << with(1, "post\rman") << "/w/c"
                                     << "r" << 2 << FtpInvalidCommand;
    // The NUL is joined on as a QChar, because inside a plain C string it would end the text
    // there.
    QTest::newRow("NUL in the password")
        << with(2, QStringLiteral("pass") + QChar(0) + "word") << "/w/c"
        << "r" << 3 << FtpInvalidCommand;
    QTest::newRow("DEL in MailHost") << with(3, "mail\x7f") << "/w/c"
                                     << "r" << 5 << FtpInvalidCommand;
    QTest::newRow("tab in the local path") << ok << "/w/a\tb"
                                           << "r" << 7 << FtpInvalidCommand;
    QTest::newRow("LF in the local path") << ok << "/w/a\nb"
                                          << "r" << 7 << FtpInvalidCommand;
    QTest::newRow("ESC in the remote name") << ok << "/w/c"
                                            << "r\x1b[2J" << 7 << FtpInvalidCommand;
    QTest::newRow("password of 501 bytes")
        << with(2, QString(int(LongestScriptLine) + 1, u'p')) << "/w/c"
        << "r" << 3 << FtpInvalidCommand;
    // \"cd \" and 497 characters make 500 bytes, the longest line taken; the added y makes 501.
    QTest::newRow("MailHost one byte too long") << with(3, longest + "y") << "/w/c"
                                                << "r" << 5 << FtpInvalidCommand;
    QTest::newRow("4 KB of control bytes, then a command")
        << ok << "/w/c" << QString(4096, QChar(1)) + "DELE victim.asf" << 7 << FtpInvalidCommand;
}

void TestFtpScripts::refusedScripts()
{
    QFETCH(FtpConfig, config);
    QFETCH(QString, localPath);
    QFETCH(QString, remoteName);
    QFETCH(int, line);
    QFETCH(FtpError, error);
    // Refusal has to be the same in both directions, so each row is built as a receive and as a
    // send.
    for (const bool send : { false, true }) {
        const FtpScript script = send
            ? SendScript(config, QStringLiteral("/w"), localPath, remoteName)
            : ReceiveScript(config, QStringLiteral("/w"), localPath, remoteName);
        // A refused script has no text at all, not a shortened one, so there is nothing that could
        // be run by mistake.
        QCOMPARE(script.text, QByteArray());
        // The refusal is worded like a transcript, so the judge used for real transfers yields the
        // right error without a second path.
        QCOMPARE(ClassifyTranscript(script.refusal), error);
        // The send script's transfer line comes after its "cd kt1".
        const int named = send && line == 7 ? 8 : line;
        if (named)
            QVERIFY2(script.refusal.contains(QStringLiteral("line %1 ").arg(named).toUtf8()),
                script.refusal.constData());
    }
}

void TestFtpScripts::longestLineIsTaken()
{
    // The fixed part of the line takes 12 bytes, which leaves 488 for the name and makes a line of
    // exactly 500.
    const QString name(int(LongestScriptLine) - QByteArrayView("send \"/w/c\" ").size(), u'r');
    const FtpScript script
        = SendScript(config(QString()), QStringLiteral("/w"), QStringLiteral("/w/c"), name);
    QVERIFY(script.refusal.isEmpty());
    QVERIFY(script.text.contains("\r\nsend \"/w/c\" " + name.toLatin1() + "\r\n"));
    // One character more is refused, so the limit is inclusive and does not count the CR LF at the
    // end.
    QVERIFY(!SendScript(config(QString()), QStringLiteral("/w"), QStringLiteral("/w/c"), name + 'r')
                 .refusal.isEmpty());
}

void TestFtpScripts::classify_data()
{
    QTest::addColumn<QByteArray>("transcript");
    QTest::addColumn<FtpError>("expected");
    // 31 bytes of filler move the phrases past the opening stretch of a transcript, in which the
    // success phrase is not accepted.
    const QByteArray pad = QByteArray(30, '.') + '\n';
    QTest::newRow("success") << pad + "Transfer complete.\n" << FtpSuccess;
    QTest::newRow("success with CR LF") << pad + "Transfer complete.\r\n" << FtpSuccess;
    QTest::newRow("success at the very end") << pad + "Transfer complete." << FtpSuccess;
    QTest::newRow("unknown host") << pad + "Unknown host." << FtpUnknownHost;
    QTest::newRow("login failed") << pad + "Login failed.\n" << FtpLoginFailed;
    QTest::newRow("file not found") << pad + "File not found.\n" << FtpFileNotFound;
    QTest::newRow("invalid command") << pad + "Invalid command.\n" << FtpInvalidCommand;
    QTest::newRow("key changed") << pad + "Key changed.\n" << FtpKeyChanged;
    // A line beginning with \"< \" is the server's, so a phrase in it is not the client's verdict
    // and the success after it stands.
    QTest::newRow("key changed in a server's reply")
        << pad + "< 530 Key changed.\nTransfer complete.\n" << FtpSuccess;
    QTest::newRow("login failed beats success") << pad + "Transfer complete.\nLogin failed.\n"
                                                << FtpLoginFailed;
    // A refusal beats a success in either order, so a client that reports both is judged to have
    // failed.
    QTest::newRow("success before login failed") << pad + "Login failed.\nTransfer complete.\n"
                                                 << FtpLoginFailed;
    QTest::newRow("unknown host before invalid command")
        << QByteArray("Unknown host.\nInvalid command.\n") << FtpUnknownHost;
    // The errors have a fixed rank and the order of lines does not matter: unknown host comes
    // before invalid command, and login failed before file not found.
    QTest::newRow("invalid command before unknown host")
        << QByteArray("Invalid command.\nUnknown host.\n") << FtpUnknownHost;
    QTest::newRow("file not found before login failed")
        << QByteArray("File not found.\nLogin failed.\n") << FtpLoginFailed;
    // 15 bytes and a line feed make 16, so the phrase starts at the 17th byte and does not count;
    // one byte more of filler, in the next row, makes it count. The refusals have no such limit,
    // as the rows that start with one show.
    QTest::newRow("success at 17")
        << QByteArray(15, 'x') + "\nTransfer complete." << FtpNotAvailable;
    QTest::newRow("success at 18") << QByteArray(16, 'x') + "\nTransfer complete." << FtpSuccess;
    // An early phrase is passed over without ending the search, so the later one is still found.
    QTest::newRow("at 1 and later") << "Transfer complete.\n" + pad + "Transfer complete.\n"
                                    << FtpSuccess;
    QTest::newRow("only at 1") << QByteArray("Transfer complete.\n221 Goodbye.") << FtpNotAvailable;
    QTest::newRow("lower case") << pad + "transfer complete.\n" << FtpNotAvailable;
    QTest::newRow("phrase in lower case") << pad + "login failed.\nTransfer complete.\n"
                                          << FtpSuccess;
    QTest::newRow("empty") << QByteArray() << FtpNotAvailable;
    // What servers and file names put into the client's account never stands alone.
    QTest::newRow("server's reply") << pad + "< 226 Transfer complete.\n" << FtpNotAvailable;
    QTest::newRow("file name in a command") << pad + "> RETR Transfer complete.\n"
                                            << FtpNotAvailable;
    QTest::newRow("banner with a refusal, then success") << pad
            + "< 220 Login failed.\nTransfer complete.\n" << FtpSuccess;
    // A lone CR does not end a line, so the phrase is still part of the server's reply although a
    // terminal would show it at the start of a line.
    QTest::newRow("phrase behind a bare CR") << pad + "< 220 x\rTransfer complete.\r\n"
                                             << FtpNotAvailable;
    QTest::newRow("phrase with more on its line") << pad + "Transfer complete. Not really.\n"
                                                  << FtpNotAvailable;
    QTest::newRow("phrase with a space before it") << pad + " Transfer complete.\n"
                                                   << FtpNotAvailable;
    // A single CR before the line feed is taken as part of the line ending; a second one belongs
    // to the line, which then no longer equals the phrase.
    QTest::newRow("phrase before CR CR LF") << pad + "Transfer complete.\r\r\n" << FtpNotAvailable;
}

void TestFtpScripts::classify()
{
    QFETCH(QByteArray, transcript);
    QFETCH(FtpError, expected);
    QCOMPARE(ClassifyTranscript(transcript), expected);
}

void TestFtpScripts::tlsMode_data()
{
    // Letter case is ignored but blanks are not trimmed, so \" off\" is an unknown word and gives
    // the strict mode. A setting that was never made gives auto.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("mode");
    QTest::newRow("not set") << ""
                             << "auto";
    QTest::newRow("auto") << "auto"
                          << "auto";
    QTest::newRow("require") << "Require"
                             << "require";
    QTest::newRow("off") << "OFF"
                         << "off";
    // A mode that is not understood never lowers the protection the user asked for.
    QTest::newRow("misspelt") << "requre"
                              << "require";
    QTest::newRow("on") << "on"
                        << "require";
    QTest::newRow("padded") << " off"
                            << "require";
}

void TestFtpScripts::postOfficeServer_data()
{
    // The rows show the normal form of a server name: lower case, no surrounding blanks or
    // brackets, and the port always present, 21 when none is given.
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("server");
    QTest::newRow("name alone") << "Post.Example" << "post.example:21";
    QTest::newRow("port") << "post.example 2121" << "post.example:2121";
    QTest::newRow("service") << "post.example ftp" << "post.example:21";
    QTest::newRow("blanks") << "  post.example   990 " << "post.example:990";
    // The port is what follows the blank, so the colons inside an IPv6 address are not taken for a
    // port separator.
    QTest::newRow("IPv6") << "::1 2121" << "::1:2121";
    QTest::newRow("IPv6 in brackets") << "[::1]" << "::1:21";
}

// The server whose key the settings record: the batch file's host and port, as the Host names
// them, so that the transfers and the streams of one Post Office share one key.
void TestFtpScripts::postOfficeServer()
{
    QFETCH(QString, host);
    QFETCH(QString, server);
    QCOMPARE(tlsServerOfHost(host), server);
}

void TestFtpScripts::tlsMode()
{
    QFETCH(QString, setting);
    QFETCH(QString, mode);
    // Going to the rule and back to text checks both conversions, and shows the exact word that
    // the batch file is given.
    QCOMPARE(tlsRuleText(tlsRuleFromText(setting)), mode);
}

void TestFtpScripts::downloadBound_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<qint64>("bound");
    constexpr qint64 MiB = 1 << 20;
    // 1 TiB, far more than the default bound, so in these rows the setting alone decides. The LL
    // is needed because the shift would overflow an int.
    const qint64 roomy = 1LL << 40;
    QTest::newRow("not set, a roomy disk") << "" << roomy << DefaultMaxClipBytes;
    QTest::newRow("set") << " 1048576 " << roomy << MiB;
    // Zero, a negative number, a unit, an exponent and a number too large for 64 bits all fall
    // back to the default instead of being partly read.
    for (const char* unusable : { "0", "-5", "4 GiB", "1e9", "99999999999999999999" })
        QTest::addRow("unusable %s", unusable) << unusable << roomy << DefaultMaxClipBytes;
    // The disk keeps a margin of 64 MiB: of 100 MiB free, 36 may be used. The smaller of this and
    // the setting wins.
    QTest::newRow("the disk bounds it") << "" << 100 * MiB << 36 * MiB;
    QTest::newRow("just the margin free") << "" << 64 * MiB << qint64(0);
    // The result is not raised to 0: 10 minus 64 leaves -54 MiB. A caller has to treat zero and
    // anything below it as no room.
    QTest::newRow("less than the margin") << "" << 10 * MiB << -54 * MiB;
}

// The setting and the free space together bound a download; with no room past the margin it
// is not started.
void TestFtpScripts::downloadBound()
{
    QFETCH(QString, setting);
    QFETCH(qint64, freeBytes);
    QFETCH(qint64, bound);
    QCOMPARE(DownloadBound(MaxClipBytes(setting), freeBytes), bound);
}

void TestFtpScripts::messages_data()
{
    QTest::addColumn<FtpError>("error");
    QTest::addColumn<QString>("expected");
    // Shared by the messages except #30, which has its own advice. The wording is compared
    // exactly, double blanks included.
    const QString tail
        = QStringLiteral("  Please try again.  If you continue to have this problem, "
                         "you may contact Halcyra Software via E-Mail at ")
        + Support;
    const QString attach = QStringLiteral(" and attach the file: /w/Zorvel.r.");
    const QString internal = QStringLiteral(
        "Kestova Mail was not able to contact a Kestova Post Office due to an internal error.");
    const QString busy = QStringLiteral(
        "Kestova Mail has reported that the Post Office is busy or not available.");
    // The one message without a file to attach: when the batch file never started, there is no
    // account of the transfer to send in.
    QTest::newRow("#10") << FtpNotStarted << internal + tail + " and report error #10";
    QTest::newRow("#20") << FtpUnknownHost << busy + tail + " and report error #20" + attach;
    QTest::newRow("#30")
        << FtpLoginFailed
        << "Kestova Mail was not able to contact a Kestova Post Office this may be "
           "due to an configuration error.  Please check your configuration then "
           "try again.  If you continue to have this problem, you may contact "
           "Halcyra Software via E-Mail at "
            + Support + " and report error #30" + attach;
    QTest::newRow("#40") << FtpFileNotFound << internal + tail + " and report error #40" + attach;
    QTest::newRow("#50") << FtpInvalidCommand
                         << "Kestova Mail was not able to contact a Kestova Post Office due to  of "
                            "an internal error."
            + tail + " and report error #50" + attach;
    QTest::newRow("#100") << FtpNotAvailable << busy + tail + " and report error #100" + attach;
}

void TestFtpScripts::messages()
{
    QFETCH(FtpError, error);
    QFETCH(QString, expected);
    // The path given here reappears in the expected text of each row but #10, which has to ignore
    // it.
    QCOMPARE(FtpErrorMessage(error, QStringLiteral("/w/Zorvel.r")), expected);
}

void TestFtpScripts::sendSucceeds()
{
    PostOfficeRun t;
    const FtpConfig settings = config(QStringLiteral("mailhost"));
    // No batch is queued for this run, so the scripted runner plays its default, a successful
    // transfer.
    QVERIFY(SendReported(*t, settings, t.file(QStringLiteral("zorvel.tmp")), QStringLiteral("N.KT1")));

    QCOMPARE(t.process->starts.size(), 1);
    const auto& start = t.process->starts[0];
    QCOMPARE(start.program, t.file(QStringLiteral("zorvelftp.bat")));
    QCOMPARE(start.args,
        QStringList({ t.file(QStringLiteral("Zorvel.s")), t.file(QStringLiteral("Zorvel.r")) }));
    // The script was captured when the process started, because the file itself is gone once
    // SendReported returns.
    QCOMPARE(start.script,
        SendScript(settings, t.dir(), t.file(QStringLiteral("zorvel.tmp")), QStringLiteral("N.KT1"))
            .text);
    // A first contact under auto: the batch file is told where the server's chain goes.
    QCOMPARE(start.environment,
        QStringList({ QStringLiteral("KESTOVA_FTP_TLS=auto"),
            QStringLiteral("KESTOVA_FTP_CERTS=") + t.file(QStringLiteral("Zorvel.k")) }));
    QVERIFY(!QFile::exists(t.file(QStringLiteral("Zorvel.k"))));
    // The script holds the password in plain text, so only its owner may read it. Qt reports the
    // owner's rights a second time as those of the current user, hence the four flags.
    QCOMPARE(start.scriptPermissions,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser);
    // After a success both working files are removed; after a failure just the transcript is kept.
    QVERIFY(!QFile::exists(t.file(QStringLiteral("Zorvel.s"))));
    QVERIFY(!QFile::exists(t.file(QStringLiteral("Zorvel.r"))));
    QCOMPARE(t.sound->played, (QList<QPair<QString, SoundFlags>> { { t->gDoneSound, SND_ASYNC } }));
    QVERIFY(t.dialogs->messages.isEmpty());
    // The wait cursor is still set after a success, so restoring it is left to the caller.
    // overrideCursor gives null when none is set, which is why it is checked before its shape is
    // read.
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

void TestFtpScripts::receiveSucceeds()
{
    PostOfficeRun t;
    const FtpConfig settings = config(QString());
    // The queued batch plays the download by putting these bytes where the script says the clip
    // goes.
    t.process->batches.push_back(receives("clip bytes"));
    const QString target = t.root.filePath(QStringLiteral("saved clip.asf"));
    QVERIFY(ReceiveReported(*t, settings, target, QStringLiteral("my clip.asf")));

    const auto& start = t.process->starts.value(0);
    // A receive uses file names ending in 1, so its script and transcript never overwrite those of
    // a send.
    QCOMPARE(start.args,
        QStringList({ t.file(QStringLiteral("Zorvel.s1")), t.file(QStringLiteral("Zorvel.r1")) }));
    // Both the target and the remote name contain a blank, which the quotation marks of the recv
    // line have to hold together.
    QCOMPARE(
        start.script, ReceiveScript(settings, t.dir(), target, QStringLiteral("my clip.asf")).text);
    QCOMPARE(readAll(target), QByteArray("clip bytes"));
    QVERIFY(!QFile::exists(t.file(QStringLiteral("Zorvel.s1"))));
    QVERIFY(!QFile::exists(t.file(QStringLiteral("Zorvel.r1"))));
    QCOMPARE(t.sound->played.size(), 1);
}

void TestFtpScripts::failureKeepsTheTranscript_data()
{
    QTest::addColumn<bool>("receive");
    QTest::addColumn<QByteArray>("transcript");
    QTest::addColumn<FtpError>("error");
    QTest::newRow("send, login failed")
        << false << transcriptWith("Login failed.") << FtpLoginFailed;
    // A transcript without any known phrase is still a failure, reported as the Post Office not
    // being available.
    QTest::newRow("send, nothing judged")
        << false << transcriptWith("Not connected.") << FtpNotAvailable;
    QTest::newRow("receive, file not found")
        << true << transcriptWith("550 No such file.\nFile not found.") << FtpFileNotFound;
    QTest::newRow("receive, unknown host")
        << true << transcriptWith("Unknown host.") << FtpUnknownHost;
}

void TestFtpScripts::failureKeepsTheTranscript()
{
    QFETCH(bool, receive);
    QFETCH(QByteArray, transcript);
    QFETCH(FtpError, error);
    PostOfficeRun t;
    t.process->batches.push_back(writesTranscript(transcript));
    QList<QPair<QString, SoundFlags>> soundsAtMessage;
    // Copies the sounds played so far at the moment the message appears; looking after the call
    // could not tell which came first.
    t.dialogs->onMessage = [&](const ShownMessage&) { soundsAtMessage = t.sound->played; };
    const QString local = t.file(QStringLiteral("zorvel.tmp"));
    const bool ok = receive ? ReceiveReported(*t, config(QString()), local, QStringLiteral("c.asf"))
                            : SendReported(*t, config(QString()), local, QStringLiteral("c.KT1"));
    QVERIFY(!ok);

    const QString script
        = t.file(receive ? QStringLiteral("Zorvel.s1") : QStringLiteral("Zorvel.s"));
    const QString kept = t.file(receive ? QStringLiteral("Zorvel.r1") : QStringLiteral("Zorvel.r"));
    // The script goes even when the transfer fails, because it contains the password. The
    // transcript stays, since the message asks the user to attach it.
    QVERIFY(!QFile::exists(script));
    QCOMPARE(readAll(kept), transcript);
    QCOMPARE(t.dialogs->messages.size(), 1);
    const ShownMessage& message = t.dialogs->messages[0];
    // The message has to name the file that was really kept, so the path differs between a send
    // and a receive.
    QCOMPARE(message.text, FtpErrorMessage(error, kept));
    QVERIFY(message.text.endsWith(kept + QLatin1Char('.')));
    QCOMPARE(message.style, MB_EXCLAMATION);
    QCOMPARE(message.title, QStringLiteral("Kestova Mail"));
    // The error sound starts before the message is shown.
    QCOMPARE(soundsAtMessage, (QList<QPair<QString, SoundFlags>> { { t->gErrorSound, SND_ASYNC } }));
}

void TestFtpScripts::tlsSettingReachesTheBatchFile()
{
    PostOfficeRun t;
    // Written with a capital here and expected in lower case below, since the setting is
    // normalised before it is passed on.
    t.registry->values[settings::FtpTls] = QStringLiteral("Require");
    QVERIFY(SendReported(
        *t, config(QString()), t.file(QStringLiteral("zorvel.tmp")), QStringLiteral("c.KT1")));
    // Comparing the whole list shows that under require no file for the server's certificates is
    // named, unlike the first contact under auto in sendSucceeds.
    QCOMPARE(t.process->starts.value(0).environment,
        QStringList { QStringLiteral("KESTOVA_FTP_TLS=require") });
    // A download is told its bound too.
    t.registry->values[settings::MaxClipSize] = QStringLiteral("5000");
    QVERIFY(
        ReceiveReported(*t, config(QString()), t.file(QStringLiteral("part")), QStringLiteral("c.asf")));
    // Only a receive gets the size entry. 5000 is the setting itself, as the smaller of it and
    // what the disk allows.
    QCOMPARE(t.process->starts.value(1).environment,
        QStringList({ QStringLiteral("KESTOVA_FTP_TLS=require"),
            QStringLiteral("KESTOVA_FTP_MAXSIZE=5000") }));
}

// A refused script never reaches the batch file; its transcript tells why, the message is the
// numbered one of the refusal, and no script is left with the password in it.
void TestFtpScripts::refusedScriptIsNotRun_data()
{
    QTest::addColumn<FtpConfig>("settings");
    QTest::addColumn<FtpError>("error");
    FtpConfig emptyHost = config(QString());
    // The two configurations stand for the two kinds of refusal: no host at all, and a byte that
    // must not reach the client.
    emptyHost.Host.clear();
    FtpConfig controlByte = config(QString());
    controlByte.Password += QChar(0x1b);
    QTest::newRow("empty host") << emptyHost << FtpNotAvailable;
    QTest::newRow("control byte") << controlByte << FtpInvalidCommand;
}

void TestFtpScripts::refusedScriptIsNotRun()
{
    QFETCH(FtpConfig, settings);
    QFETCH(FtpError, error);
    for (const bool receive : { false, true }) {
        // A fresh run for each direction keeps the files and messages of one from being taken for
        // those of the other.
        PostOfficeRun t;
        const QString local = t.file(QStringLiteral("zorvel.tmp"));
        const bool ok = receive ? ReceiveReported(*t, settings, local, QStringLiteral("c.asf"))
                                : SendReported(*t, settings, local, QStringLiteral("c.KT1"));
        QVERIFY(!ok);
        QVERIFY(t.process->starts.isEmpty());
        const QString transcript
            = t.file(receive ? QStringLiteral("Zorvel.r1") : QStringLiteral("Zorvel.r"));
        // The refusal was written where a transcript would be, so reading the file back through
        // the judge gives the same error that the message reports.
        QCOMPARE(ClassifyTranscript(readAll(transcript)), error);
        QCOMPARE(t.dialogs->messages.value(0).text, FtpErrorMessage(error, transcript));
        // The transcript is the sole file in the directory, which proves that no script was left
        // there.
        QCOMPARE(
            QDir(t.dir()).entryList(QDir::Files), QStringList { QFileInfo(transcript).fileName() });
    }
}

// Only the last MiB of a long transcript is read, and the line cut at its start is not judged:
// neither a refusal in a flood's first lines nor one that the cut lays bare counts.
void TestFtpScripts::longTranscriptIsReadAtItsEnd()
{
    constexpr qsizetype tail = 1 << 20;
    // 300000 lines of 12 bytes make 3.6 million bytes, over three times what is read, so the
    // refusal in the first line lies far outside the part that is judged.
    const QByteArray flood
        = "Login failed.\n" + QByteArray("< 220-flood\n").repeated(300000) + successTranscript();
    const QByteArray verdict = "\nTransfer complete.\n";
    const QByteArray bared = "Login failed.\n";
    // The filler is sized so that the last MiB starts exactly at \"Login failed.\": 14 bytes of
    // refusal, 1048542 of x and 20 of verdict make 1048576. In the whole file that phrase stands
    // behind \"< 220 \", but at the cut it looks like a line of its own.
    const QByteArray cutLine = "zorvelftp.bat: recv by curl\n< 220 " + bared
        + QByteArray(tail - bared.size() - verdict.size(), 'x') + verdict;
    // Checks the test's own construction: if the cut fell elsewhere, the case below would pass
    // without proving anything.
    QCOMPARE(cutLine.right(tail).left(bared.size()), bared);
    for (const QByteArray& transcript : { flood, cutLine }) {
        PostOfficeRun t;
        t.process->batches.push_back(writesTranscript(transcript));
        QVERIFY(SendReported(
            *t, config(QString()), t.file(QStringLiteral("zorvel.tmp")), QStringLiteral("c.KT1")));
    }
}

void TestFtpScripts::batchNotStartedLeavesAnEmptyTranscript()
{
    PostOfficeRun t;
    t.process->notStarted = true;
    // Left over from an earlier transfer. It has to be emptied, so that nobody takes it for the
    // account of this one.
    writeAll(t.file(QStringLiteral("Zorvel.r")), "an old transcript with Transfer complete. in it");
    QVERIFY(!SendReported(
        *t, config(QString()), t.file(QStringLiteral("zorvel.tmp")), QStringLiteral("c.KT1")));
    QVERIFY(QFile::exists(t.file(QStringLiteral("Zorvel.r"))));
    QCOMPARE(readAll(t.file(QStringLiteral("Zorvel.r"))), QByteArray());
    QVERIFY(!QFile::exists(t.file(QStringLiteral("Zorvel.s"))));
    QCOMPARE(t.dialogs->messages.size(), 1);
    // The path is empty because this message names no file; the next check makes sure that none
    // slips in.
    QCOMPARE(t.dialogs->messages[0].text, FtpErrorMessage(FtpNotStarted, QString()));
    QVERIFY(!t.dialogs->messages[0].text.contains(QStringLiteral("Zorvel")));
}

void TestFtpScripts::scriptThatCannotBeWrittenFails()
{
    PostOfficeRun t;
    // A directory in the script's place makes writing it fail whatever the user's rights.
    QVERIFY(QDir().mkpath(t.file(QStringLiteral("Zorvel.s"))));
    // A script that cannot be written is an exception for the caller and not a failed transfer,
    // hence no process, sound or message.
    QVERIFY_THROWS_EXCEPTION(PlatformError,
        SendReported(
            *t, config(QString()), t.file(QStringLiteral("zorvel.tmp")), QStringLiteral("c.KT1")));
    QVERIFY(t.process->starts.isEmpty());
    QVERIFY(t.sound->played.isEmpty());
    QVERIFY(t.dialogs->messages.isEmpty());
}

void TestFtpScripts::eventsAreProcessedWhileWaiting()
{
    PostOfficeRun t;
    // Keeps the scripted process running for three waits, so that events have a chance to be
    // handled before it ends.
    t.process->waitsBeforeEnd = 3;
    int posted = 0;
    for (int i = 0; i < 3; ++i)
        QTimer::singleShot(0, [&posted] { ++posted; });
    QVERIFY(SendReported(
        *t, config(QString()), t.file(QStringLiteral("zorvel.tmp")), QStringLiteral("c.KT1")));
    // The test runs no event loop of its own, so the three timers can have fired only while
    // SendReported was waiting.
    QCOMPARE(posted, 3);
}

void TestFtpScripts::runAndWait_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    // True means that the program was started and has ended, not that it succeeded: exit code 3
    // and a kill both count. Success is judged from the transcript instead.
    QTest::addColumn<bool>("expected");
    QTest::newRow("ends") << "/bin/sh" << QStringList { "-c", "exit 0" } << true;
    QTest::newRow("exit code not looked at") << "/bin/sh" << QStringList { "-c", "exit 3" } << true;
    QTest::newRow("killed") << "/bin/sh" << QStringList { "-c", "kill -9 $$" } << true;
    QTest::newRow("missing program") << "/nonexistent/zorvelftp.bat" << QStringList {} << false;
    QTest::newRow("not executable")
        << QString::fromUtf8(KESTOVA_SOURCE_DIR "/README.md") << QStringList {} << false;
}

void TestFtpScripts::runAndWait()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(bool, expected);
    PostOfficeRun t;
    // Replaces the scripted runner of the test run, so a real process is started from here on.
    t->services().process = std::make_unique<QtProcessRunner>();
    QCOMPARE(RunAndWait(t->process(), program, args, 0), expected);
}

void TestFtpScripts::runAndWaitPassesArgumentsWithoutAShell()
{
    PostOfficeRun t;
    t->services().process = std::make_unique<QtProcessRunner>();
    // The file name is full of characters that a shell would act on, so it can only come out right
    // if it is passed through untouched.
    const QString out = t.file(QStringLiteral("out $(x) ;.txt"));
    // If any shell read this text as a command, the substitution would create the marker file,
    // whose absence is checked at the end.
    const QString text
        = QStringLiteral("a b; $(touch %1) `x` \"q\" | y").arg(t.file(QStringLiteral("marker")));
    // After -c and the command, sh takes \"sh\" as $0, the text as $1 and the output path as $2.
    // Both are quoted in the command, so this shell does not split them either.
    QVERIFY(RunAndWait(t->process(), QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("printf %s \"$1\" > \"$2\""), QStringLiteral("sh"),
            text, out },
        0));
    QCOMPARE(QString::fromUtf8(readAll(out)), text);
    QVERIFY(!QFile::exists(t.file(QStringLiteral("marker"))));
}

// The entries are set on top of the program's own environment, which the child keeps.
void TestFtpScripts::runAndWaitSetsTheEnvironment()
{
    PostOfficeRun t;
    t->services().process = std::make_unique<QtProcessRunner>();
    // Set in the test's own process and removed again after the wait, so that the child can
    // inherit it and later tests do not.
    qputenv("KESTOVA_INHERITED", "kept");
    const QString out = t.file(QStringLiteral("environment"));
    // No name is given for $0 here, so the output path takes that place. The value contains a
    // second equals sign and has to arrive whole, so an entry is split at the first one only.
    QVERIFY(RunAndWait(t->process(), QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral("printf '%s|%s' \"$KESTOVA_FTP_TLS\" \"$KESTOVA_INHERITED\" > \"$0\""),
            out },
        0, { QStringLiteral("KESTOVA_FTP_TLS=re=quire") }));
    qunsetenv("KESTOVA_INHERITED");
    QCOMPARE(readAll(out), QByteArray("re=quire|kept"));
}

void TestFtpScripts::runAndWaitKeepsEventsGoing()
{
    PostOfficeRun t;
    t->services().process = std::make_unique<QtProcessRunner>();
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // The process sleeps for 600 ms, which leaves room for about twelve ticks; asking for three
    // allows for a slow machine but still fails if the wait blocks the event loop.
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(RunAndWait(t->process(), QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("sleep 0.6") }, 0));
    // Shows that the call really waited for the program's end.
    QVERIFY(clock.elapsed() >= 600);
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
}

// A false from eachWait ends the program and what it started at once, and the wait with it.
void TestFtpScripts::runAndWaitEndsWhatEachWaitStops()
{
    PostOfficeRun t;
    t->services().process = std::make_unique<QtProcessRunner>();
    const QString child = t.file(QStringLiteral("child"));
    int waits = 0;
    QElapsedTimer clock;
    clock.start();
    // The shell starts a sleep in the background, writes its process number to $0 and waits for
    // it, so there is a grandchild to end as well. The callback answers true twice and false the
    // third time. The call still returns true, because the program was started.
    QVERIFY(RunAndWait(t->process(), QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $! > \"$0\"; wait"), child }, 0, {},
        [&waits](RunningProcess&) { return ++waits < 3; }));
    // Far less than the 30 seconds of the sleep, so the wait was cut short and did not run out.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(waits, 3);
    const QByteArray pid = readAll(child).trimmed();
    QVERIFY(!pid.isEmpty());
    // Gone, or a zombie that its new parent has yet to reap.
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    // In a stat line such as \"123 (sleep) Z\" the state letter stands two characters after the
    // closing parenthesis. The last one is searched for, because a command name may itself contain
    // one.
    QVERIFY2(stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z", stat.constData());
}

QTEST_MAIN(TestFtpScripts)
#include "tst_ftp_scripts.moc"
