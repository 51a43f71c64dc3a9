// The FTP transfers for real: the batch file, curl and the test Post Office (pyftpdlib on
// 127.0.0.1). Each outcome the program tells apart is produced by a real server or a real failure.

#include "config/settings_store.h"
#include "platform/process_runner.h"
#include "platform/sound.h"
#include "postoffice/control_file.h"
#include "postoffice/ftp_transfer.h"
#include "tests/support/clips.h"
#include "tests/support/post_office_support.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

using namespace kestova;
using namespace kestova::test;

// QFETCH and addColumn carry each value through QVariant, so the enum has to be known to Qt's
// meta-type system before a table can have an FtpError column.
Q_DECLARE_METATYPE(FtpError)

namespace {

// Blanks, quotes, backslashes and shell syntax: the batch file must pass them on untouched.
const QString Password = QStringLiteral("p\"a ss\\w$(x);!`y`|z");

// The options are returned by value, so a test can still change them before it constructs the
// server, as stalledServer does with its stall flag.
TestPostOffice::Options server(
    const QString& mailHost = QStringLiteral("mailhost"), const QStringList& clips = {})
{
    TestPostOffice::Options options;
    options.password = Password;
    options.mailHost = mailHost;
    options.clips = clips;
    return options;
}

// The login is read back from the running server's own options, so the result is a correct login;
// a failure case then spoils a single field of it. The fourth field stays empty.
FtpConfig configFor(const TestPostOffice& office)
{
    return { office.host(), office.options.user, office.options.password, QString(),
        office.options.mailHost };
}

// The fixed seed makes every call return the same 150004 bytes, so downloadIsByteExact can write
// the clip with one call and compare with another. The tail mixes CR LF, a lone LF and a lone CR,
// which a transfer in text mode could change.
QByteArray someClip()
{
    QByteArray bytes(150000, '\0');
    QRandomGenerator generator(7);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes + "\r\n\n\r";
}

// Runs every program in a network namespace of its own, with only loopback, so that a name
// lookup fails at once and never leaves the machine.
std::unique_ptr<ProcessRunner> isolatedNetworkRunner()
{
    return std::make_unique<PrefixedRunner>(QStringLiteral("unshare"), QStringList { QStringLiteral("-n") });
}

// The answer is also false where unshare is not installed, because waitForFinished fails for a
// process that did not start. The exit status is checked before the code, since the code means
// nothing after a crash.
bool canUnshareNetwork()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), { QStringLiteral("-n"), QStringLiteral("true") });
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit
        && probe.exitCode() == 0;
}

} // namespace

// Each test builds its own PostOfficeRun, and a TestPostOffice where it needs a server, so no
// files or messages pass between rows. Environment variables are the exception: they belong to the
// whole process, and a test that sets them must take them back.
class TestFtpTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void uploadArrivesInKt1_data();
    void uploadArrivesInKt1();
    void downloadIsByteExact_data();
    void downloadIsByteExact();
    void failures_data();
    void failures();
    void unknownHost();
    void batchFileMissing();
    void stalledServer();
    void programFolderWithASpace();
    void batchFileOnItsOwn_data();
    void batchFileOnItsOwn();
};

void TestFtpTransfer::uploadArrivesInKt1_data()
{
    QTest::addColumn<QString>("mailHost");
    QTest::newRow("below MailHost") << "mailhost";
    QTest::newRow("without MailHost") << "";
}

void TestFtpTransfer::uploadArrivesInKt1()
{
    // The value reaches the server through its options and the client through configFor, so both
    // sides agree on the folder, or on having none.
    QFETCH(QString, mailHost);
    TestPostOffice office(server(mailHost));
    QVERIFY(office.isRunning());
    PostOfficeRun t;
    t.useRealBatchFile();
    t.openMessage(
        { { "ASR", "ftp://po/mailhost/clip.asf" }, { "WHO", "alice/42" }, { "SEQ", "7" } });
    // The control file must be on disk before SendReported is given its path. The final true
    // becomes "DEL: YES" in the text expected below; of the records, "alice/42" is cut to "Who:
    // 42" and the ftp address to "ASF: clip.asf".
    WriteControlFile(*t, t->message, true);
    // The name is made once from the run's clock and kept, so the upload and the check below speak
    // of the same file.
    const QString remote = MakeRemoteName(t->clock());

    QVERIFY(SendReported(*t, configFor(office), ControlFilePath(*t), remote));
    QCOMPARE(readAll(office.kt1Dir() + QLatin1Char('/') + remote),
        QByteArray("ASF: clip.asf\r\nWho: 42\r\nSeq: 7\r\nDEL: YES\r\n\r\n"));
    QVERIFY(workingFiles(t.dir()).isEmpty());
    // Comparing the whole list also proves that no second sound was played.
    QCOMPARE(t.sound->played, (QList<QPair<QString, SoundFlags>> { { t->gDoneSound, SND_ASYNC } }));
    QVERIFY(t.dialogs->messages.isEmpty());
}

void TestFtpTransfer::downloadIsByteExact_data()
{
    QTest::addColumn<QString>("remote");
    QTest::newRow("plain name") << "clip.asf";
    QTest::newRow("name with a space") << "my clip.asf";
}

void TestFtpTransfer::downloadIsByteExact()
{
    QFETCH(QString, remote);
    PostOfficeRun t;
    t.useRealBatchFile();
    const QString source = t.root.filePath(QStringLiteral("source.asf"));
    writeAll(source, someClip());
    // An entry of the form path=name lets the server offer the local file under another name, here
    // the one with a space in the second row. The source must therefore be written before the
    // server is made.
    TestPostOffice office(
        server(QStringLiteral("mailhost"), { source + QLatin1Char('=') + remote }));
    QVERIFY(office.isRunning());
    // The local name holds a space in both rows, so its quoting is tested even where the remote
    // name is plain.
    const QString target = t.root.filePath(QStringLiteral("saved clip.asf"));

    QVERIFY(ReceiveReported(*t, configFor(office), target, remote));
    QCOMPARE(readAll(target), someClip());
    QVERIFY(workingFiles(t.dir()).isEmpty());
}

void TestFtpTransfer::failures_data()
{
    // The situation is the key that failures() compares in its if chains. A new row needs a branch
    // there, otherwise it runs as an ordinary upload that succeeds and fails the test.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<FtpError>("error");
    QTest::newRow("wrong password") << "password" << FtpLoginFailed;
    QTest::newRow("missing clip") << "clip" << FtpFileNotFound;
    QTest::newRow("missing mail-host folder") << "mailhost" << FtpFileNotFound;
    // A local name is only ever a name: this one lies in a folder that does not exist.
    QTest::newRow("local name like a pipe") << "pipe" << FtpNotAvailable;
    QTest::newRow("connection refused") << "refused" << FtpNotAvailable;
}

void TestFtpTransfer::failures()
{
    QFETCH(QString, situation);
    QFETCH(FtpError, error);
    PostOfficeRun t;
    t.useRealBatchFile();
    const QString clip = t.root.filePath(QStringLiteral("clip.asf"));
    writeAll(clip, someClip());
    TestPostOffice office(server(QStringLiteral("mailhost"), { clip }));
    QVERIFY(office.isRunning());
    FtpConfig config = configFor(office);
    const QString marker = t.root.filePath(QStringLiteral("marker"));
    // Starting from true means that a case which ran no transfer would fail at the check of ok.
    bool ok = true;
    bool receive = false;
    if (situation == QLatin1String("password")) {
        config.Password = QStringLiteral("wrong");
    } else if (situation == QLatin1String("mailhost")) {
        config.MailHost = QStringLiteral("elsewhere");
    } else if (situation == QLatin1String("refused")) {
        config.Host = QStringLiteral("127.0.0.1 %1").arg(closedPort());
    }
    if (situation == QLatin1String("clip")) {
        receive = true;
        ok = ReceiveReported(
            *t, config, t.root.filePath(QStringLiteral("c.asf")), QStringLiteral("absent.asf"));
    } else if (situation == QLatin1String("pipe")) {
        receive = true;
        // An FTP client that treats a leading "|" as a pipe would run touch and create the marker,
        // which is checked for further down.
        ok = ReceiveReported(*t, config, QStringLiteral("|touch ") + marker, QStringLiteral("clip.asf"));
    } else {
        writeAll(t.file(QStringLiteral("zorvel.tmp")), "DEL: YES\r\n");
        ok = SendReported(
            *t, config, t.file(QStringLiteral("zorvel.tmp")), QStringLiteral("261220060509A.KT1"));
    }

    QVERIFY(!ok);
    // Uploads and downloads keep separate transcripts, so the direction decides which one must
    // remain and which path the message must name.
    const QString transcript
        = t.file(receive ? QStringLiteral("Zorvel.r1") : QStringLiteral("Zorvel.r"));
    QCOMPARE(workingFiles(t.dir()), QStringList { QFileInfo(transcript).fileName() });
    const QByteArray text = readAll(transcript);
    QVERIFY(!text.isEmpty());
    QVERIFY(!text.contains(Password.toUtf8()));
    // In the wrong password row this is a different text from the one above: neither the real
    // password nor the one actually sent may show up in the transcript.
    QVERIFY(!text.contains(config.Password.toUtf8()));
    QCOMPARE(t.dialogs->messages.size(), 1);
    QCOMPARE(t.dialogs->messages[0].text, FtpErrorMessage(error, transcript));
    QVERIFY(!QFile::exists(marker));
    // A refused "cd" stops the client: nothing is stored anywhere.
    QDirIterator stored(office.home(), QDir::Files, QDirIterator::Subdirectories);
    // The server starts with this one clip. The iterator promises no order, but an extra file
    // fails either this comparison or the next check, whichever comes first.
    QCOMPARE(stored.next(), office.mailHostDir() + QStringLiteral("/clip.asf"));
    QVERIFY2(!stored.hasNext(), qPrintable(stored.hasNext() ? stored.next() : QString()));
}

void TestFtpTransfer::unknownHost()
{
    if (!canUnshareNetwork())
        QSKIP("no network namespace may be made here (unshare -n needs root)");
    PostOfficeRun t;
    t.useRealBatchFile();
    // A network namespace is inherited by child processes, so curl, started from the batch file,
    // is confined as well.
    t->services().process = isolatedNetworkRunner();
    const FtpConfig config { QStringLiteral("postoffice.kestova.invalid"),
        QStringLiteral("postman"), Password, QString(), QStringLiteral("mailhost") };
    writeAll(t.file(QStringLiteral("zorvel.tmp")), "DEL: YES\r\n");
    QVERIFY(!SendReported(*t, config, t.file(QStringLiteral("zorvel.tmp")), QStringLiteral("r.KT1")));
    // value(0) gives an empty message if none was shown, so the comparison fails cleanly where an
    // index would go out of range.
    QCOMPARE(t.dialogs->messages.value(0).text,
        FtpErrorMessage(FtpUnknownHost, t.file(QStringLiteral("Zorvel.r"))));
}

void TestFtpTransfer::batchFileMissing()
{
    PostOfficeRun t;
    t.useRealBatchFile();
    QVERIFY(QFile::remove(t.file(QStringLiteral("zorvelftp.bat"))));
    QVERIFY(!SendReported(*t, configFor(TestPostOffice()), t.file(QStringLiteral("zorvel.tmp")),
        QStringLiteral("r.KT1")));
    // The message is built with an empty path: with nothing started, there is no transcript worth
    // pointing to. The file itself still exists, empty, and the script is removed all the same.
    QCOMPARE(t.dialogs->messages.value(0).text, FtpErrorMessage(FtpNotStarted, QString()));
    QVERIFY(QFile::exists(t.file(QStringLiteral("Zorvel.r"))));
    QCOMPARE(readAll(t.file(QStringLiteral("Zorvel.r"))), QByteArray());
    QVERIFY(!QFile::exists(t.file(QStringLiteral("Zorvel.s"))));
}

void TestFtpTransfer::stalledServer()
{
    TestPostOffice::Options options = server();
    options.stall = true;
    TestPostOffice office(options);
    QVERIFY(office.isRunning());
    PostOfficeRun t;
    t.useRealBatchFile();
    // Child processes take their environment at start, so both variables must be set before
    // SendReported is called.
    qputenv("KESTOVA_FTP_STALL", "2");
    qputenv("KESTOVA_FTP_LIMIT", "60");
    writeAll(t.file(QStringLiteral("zorvel.tmp")), "DEL: YES\r\n");
    // The script with the password is gone while the batch file still waits on the server.
    bool scriptLeft = true;
    // The timer can only fire while SendReported waits in an event loop. As scriptLeft starts
    // true, a timer that did not fire fails the test too, for instance when the transfer ended
    // within the first second.
    QTimer::singleShot(
        1000, [&] { scriptLeft = QFile::exists(t.file(QStringLiteral("Zorvel.s"))); });
    QElapsedTimer clock;
    clock.start();
    const bool ok = SendReported(
        *t, configFor(office), t.file(QStringLiteral("zorvel.tmp")), QStringLiteral("r.KT1"));
    const qint64 elapsed = clock.elapsed();
    // Both are removed ahead of the checks, because a failing QVERIFY returns at once and would
    // leave them set for the tests that follow.
    qunsetenv("KESTOVA_FTP_STALL");
    qunsetenv("KESTOVA_FTP_LIMIT");
    QVERIFY(!ok);
    QVERIFY(!scriptLeft);
    QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
    QCOMPARE(t.dialogs->messages.value(0).text,
        FtpErrorMessage(FtpNotAvailable, t.file(QStringLiteral("Zorvel.r"))));
}

void TestFtpTransfer::programFolderWithASpace()
{
    TestPostOffice office(server());
    QVERIFY(office.isRunning());
    // The working files lie in this folder, so its blanks, quotes and "$(x)" end up in the paths
    // handed to the batch file and written into the script.
    PostOfficeRun t(QStringLiteral("Kestova Mail $(x) 'q'"));
    t.useRealBatchFile();
    writeAll(t.file(QStringLiteral("zorvel.tmp")), "DEL: NO\r\n");
    QVERIFY(SendReported(
        *t, configFor(office), t.file(QStringLiteral("zorvel.tmp")), QStringLiteral("r.KT1")));
    QCOMPARE(readAll(office.kt1Dir() + QStringLiteral("/r.KT1")), QByteArray("DEL: NO\r\n"));
    QVERIFY(workingFiles(t.dir()).isEmpty());
}

// The batch file on scripts the program would not write: a line it does not know, or one that
// an FTP client of old would have run through the shell, is refused and nothing is carried out.
void TestFtpTransfer::batchFileOnItsOwn_data()
{
    // MARKER, LOCAL and FOLDER stand for paths known only at run time and are filled in by the
    // test. A row that starts with "OPEN " replaces the script's open line instead of adding
    // commands.
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<FtpError>("error");
    QTest::newRow("unknown command") << QByteArray("bogus\r\n") << FtpInvalidCommand;
    QTest::newRow("shell escape") << QByteArray("!touch MARKER\r\n") << FtpInvalidCommand;
    QTest::newRow("indented shell escape")
        << QByteArray(" \t!touch MARKER\r\n") << FtpInvalidCommand;
    // The send alone would succeed, as the success row shows. Here nothing may be stored and no
    // login may appear, so the script has to be refused as a whole before the client connects.
    QTest::newRow("a second transfer")
        << QByteArray("cd mailhost\r\nsend \"LOCAL\" x.KT1\r\nrecv clip.asf MARKER\r\n")
        << FtpInvalidCommand;
    QTest::newRow("no transfer") << QByteArray("cd mailhost\r\n") << FtpInvalidCommand;
    QTest::newRow("empty remote name")
        << QByteArray("cd mailhost\r\nrecv \"\" \"MARKER\"\r\n") << FtpInvalidCommand;
    QTest::newRow("empty local name")
        << QByteArray("cd mailhost\r\nrecv \"clip.asf\" \"\"\r\n") << FtpInvalidCommand;
    QTest::newRow("control character") << QByteArray("cd mail\x1bhost\r\n") << FtpInvalidCommand;
    // The length is given because the text would otherwise end at the zero byte: 7 bytes before
    // it, the zero, 4 for "host" and 2 for the line end make 14.
    QTest::newRow("zero byte") << QByteArray("cd mail\0host\r\n", 14) << FtpInvalidCommand;
    // With "cd " in front, the line is three bytes over LongestScriptLine.
    QTest::newRow("line too long") << "cd " + QByteArray(LongestScriptLine, 'm') + "\r\n"
                                   << FtpInvalidCommand;
    QTest::newRow("port named as a service that does not exist")
        << QByteArray("OPEN 127.0.0.1 no-such-service\r\n") << FtpUnknownHost;
    QTest::newRow("not a host name") << QByteArray("OPEN bad/host\r\n") << FtpUnknownHost;
    QTest::newRow("success, no password shown")
        << QByteArray("cd mailhost\r\nsend \"LOCAL\" x.KT1\r\n") << FtpSuccess;
    QTest::newRow("unquoted names, relative to lcd")
        << QByteArray("cd mailhost\r\nlcd FOLDER\r\nsend zorvel.tmp x.KT1\r\n") << FtpSuccess;
}

void TestFtpTransfer::batchFileOnItsOwn()
{
    QFETCH(QByteArray, commands);
    QFETCH(FtpError, error);
    TestPostOffice office(server());
    QVERIFY(office.isRunning());
    PostOfficeRun t;
    t.useRealBatchFile();
    const QString marker = t.root.filePath(QStringLiteral("marker"));
    const QString local = t.file(QStringLiteral("zorvel.tmp"));
    writeAll(local, "DEL: NO\r\n");
    QByteArray open = "open " + office.host().toUtf8();
    if (commands.startsWith("OPEN ")) {
        // For "OPEN bad/host" the CR is at index 13, so 8 bytes from index 5 are taken and the
        // line becomes "open bad/host". An ordinary upload follows it, so only the host can be at
        // fault.
        open = "open " + commands.mid(5, commands.indexOf('\r') - 5);
        commands = "send \"LOCAL\" x.KT1\r\n";
    }
    // This comes after the OPEN case, whose replacement commands contain LOCAL as well.
    commands.replace("MARKER", marker.toUtf8())
        .replace("LOCAL", local.toUtf8())
        .replace("FOLDER", t.dir().toUtf8());
    const QString script = t.file(QStringLiteral("script"));
    const QString transcript = t.file(QStringLiteral("transcript"));
    // The two lines after open are read by position as user and password, so the commands under
    // test can only start after them.
    writeAll(script,
        open + "\r\npostman\r\n" + Password.toUtf8() + "\r\nbinary\r\n" + commands
            + "quit\r\n\r\n");

    // The run must finish normally even for a refused script; the outcome is read from the
    // transcript alone.
    QVERIFY(RunAndWait(
        t->process(), t.file(QStringLiteral("zorvelftp.bat")), { script, transcript }, 0));
    const QByteArray text = readAll(transcript);
    QCOMPARE(ClassifyTranscript(text), error);
    // Every failing row must stop before the login, so the server's greeting may appear only on
    // success.
    QCOMPARE(text.contains("< 230 Login successful."), error == FtpSuccess);
    QVERIFY(!text.contains(Password.toUtf8()));
    QVERIFY(!QFile::exists(marker));
    const QStringList stored = QDir(office.mailHostDir()).entryList(QDir::Files);
    // This server was given no clips, so its mail-host folder starts empty and anything found
    // there was uploaded by the script.
    QCOMPARE(stored, error == FtpSuccess ? QStringList { QStringLiteral("x.KT1") } : QStringList());
}

QTEST_MAIN(TestFtpTransfer)
#include "tst_ftp_transfer.moc"
