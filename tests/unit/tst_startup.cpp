// Start-up and shut-down: the kind of input, the Open dialog loop, the reports of bad files.
#include "build_settings.h"
#include "core/run.h"
#include "core/texts.h"
#include "mail/input_kind.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/single_instance.h"
#include "platform/sound.h"
#include "playback/open_media.h"
#include "startup/startup.h"
#include "tests/support/scripted.h"
#include "ui/frm_splash.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kestova;

// Test data columns are stored by Qt type, so the enum has to be known to the meta-type system
// before kinds_data() can fill a column with it. The macro must stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(InputKind)

namespace {

// Runs start-up until the program ends; gives the exit code.
int startUp(test::TestRun& run, const QString& commandLine)
{
    // StartUp is wrapped in a lambda so that exitCodeOf can run it and turn the way it ends into a
    // number. The TestRun outlives the call, so a test can look at sounds, dialogs and program
    // state after the end.
    return test::exitCodeOf([&] { StartUp(*run, commandLine); });
}

QString path(const test::TestRun& run, const QString& name) { return run.dir() + '/' + name; }

// QVERIFY needs a function returning void, and on failure it leaves only this helper: the calling
// test goes on. The file is closed when the QFile goes out of scope, so the bytes are on disk
// before start-up looks for them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The files of the program folder that start-up left (the test's own files excluded).
QStringList strayFiles(const test::TestRun& run, const QStringList& own)
{
    // Folders are listed too, so a working directory left behind would be noticed as well as a
    // file.
    QStringList files = QDir(run.dir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    files.removeAll(QStringLiteral(".lock"));
    // The names in `own` are bare file names relative to the run's folder, not full paths.
    for (const QString& name : own)
        files.removeAll(name);
    return files;
}

class FailingSound final : public SoundPlayer {
public:
    void sndPlaySound(const QString&, SoundFlags flags) override
    {
        if (flags == SND_SYNC)
            throw PlatformError(5, QStringLiteral("Invalid procedure call or argument"));
    }
};

// Plays "during" as the system's player does: the work runs inside the sound, whose start and
// end it notes among the messages shown.
class OverlappingSound final : public SoundPlayer {
public:
    explicit OverlappingSound(test::ScriptedDialogs& dialogs)
        : m_dialogs(dialogs)
    {
    }
    void sndPlaySound(const QString& path, SoundFlags) override { played << path; }
    void sndPlaySoundDuring(const QString& path, const std::function<void()>& meanwhile) override
    {
        played << path;
        meanwhile();
        shownDuringSound = m_dialogs.messages.size();
    }
    QStringList played;
    qsizetype shownDuringSound = -1;

private:
    test::ScriptedDialogs& m_dialogs;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kinds_data();
    void kinds();
    void startSoundThenCancelledOpenDialog_data();
    void startSoundThenCancelledOpenDialog();
    void openDialogAsksAgainForMissingFile();
    void unsupportedFileWithoutSound();
    void corruptMessage_data();
    void corruptMessage();
    void refusedMediaEndsWithoutDialog();
    void clipOpenedDuringStartSound_data();
    void clipOpenedDuringStartSound();
    void secondInstanceEndsSilently();
    void leftWorkingFilesAreRemoved_data();
    void leftWorkingFilesAreRemoved();
    void staleLockIsTakenOver();
    void lockThatCannotBeTakenIsReported();
    void lastResortReport();
    void failureAfterRedirectorEndsWithReport();
};

// The kind follows from the last three characters, whatever their case. No dot is needed, so
// "clipasf" is a stream, while "asr" differs in one letter and is not supported. A path of fewer
// than three characters, or an empty one, must give Unsupported as well.
void TestStartup::kinds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<InputKind>("kind");
    QTest::newRow("asf") << "/m/clip.asf" << InputKind::Stream;
    QTest::newRow("ASF") << "/m/CLIP.ASF" << InputKind::Stream;
    QTest::newRow("asf without dot") << "/m/clipasf" << InputKind::Stream;
    QTest::newRow("ktw") << "/m/mail.ktw" << InputKind::Message;
    QTest::newRow("KTW") << "/m/MAIL.KTW" << InputKind::Message;
    QTest::newRow("avi") << "/m/clip.avi" << InputKind::Unsupported;
    QTest::newRow("asr") << "/m/zorvel.asr" << InputKind::Unsupported;
    QTest::newRow("short path") << "sf" << InputKind::Unsupported;
    QTest::newRow("empty") << "" << InputKind::Unsupported;
}

void TestStartup::kinds()
{
    QFETCH(QString, path);
    QFETCH(InputKind, kind);
    // The paths name no real files: the kind is decided from the text alone.
    QCOMPARE(KindOf(path), kind);
}

// An empty command line, or one naming nothing that exists, asks for a message file after the
// start sound; cancelling ends the program without any message.
void TestStartup::startSoundThenCancelledOpenDialog_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("empty") << QString();
    QTest::newRow("missing file") << QStringLiteral("/no/such/mail.ktw");
    // A command line far longer than an ordinary path must be treated like any other missing file.
    QTest::newRow("10 000 characters") << QString(10000, QLatin1Char('x'));
    QTest::newRow("quotation marks") << QStringLiteral("\"/no/such/mail.ktw\"");
}

void TestStartup::startSoundThenCancelledOpenDialog()
{
    QFETCH(QString, commandLine);
    test::TestRun run;
    QCOMPARE(startUp(run, commandLine), 0);
    QCOMPARE(run.sound->played,
        (QList<QPair<QString, SoundFlags>> { { path(run, QStringLiteral("Exit.wav")), SND_SYNC } }));
    QCOMPARE(run.dialogs->openFilters, QStringList { QStringLiteral("Kestova Mail (.ktw)|*.KTW") });
    QVERIFY(run.dialogs->messages.isEmpty());
    QVERIFY(strayFiles(run, {}).isEmpty());
}

void TestStartup::openDialogAsksAgainForMissingFile()
{
    test::TestRun run;
    run.dialogs->openAnswers = { path(run, QStringLiteral("gone.ktw")), run.dir(), std::nullopt };
    QCOMPARE(startUp(run, QString()), 0);
    QCOMPARE(run.dialogs->openFilters.size(), 3);
    QCOMPARE(run.dialogs->messages.size(), 2);
    for (const test::ShownMessage& message : run.dialogs->messages) {
        QCOMPARE(message.text,
            QStringLiteral("The filename you selected does not exist.  Please select another file."));
        QCOMPARE(message.style, MB_EXCLAMATION);
        QCOMPARE(message.title, QStringLiteral("Kestova Mail Player"));
    }
    QCOMPARE(run.sound->played.count({ path(run, QStringLiteral("ding.wav")), SND_ASYNC }), 2);
}

void TestStartup::unsupportedFileWithoutSound()
{
    test::TestRun run;
    const QString avi = path(run, QStringLiteral("clip.avi"));
    writeFile(avi, "RIFF");
    // A run that ends on an error message ends with status 1.
    QCOMPARE(startUp(run, avi), 1);
    QCOMPARE(run.dialogs->messages.size(), 1);
    const test::ShownMessage message = run.dialogs->messages.constFirst();
    QVERIFY(message.text.startsWith(
        QStringLiteral("You have tried to view a file type that \r\nis not supported by Kestova "
                       "Mail Player.\r\n\r\nTo upgrade to Kestova Viewer, \r\n")));
    QVERIFY(message.text.endsWith(QStringLiteral("the all-in-one video viewer for the Internet,\r\n"
                                                 "go to Halcyra Software's web site at \r\nhttp://")
        + QString::fromUtf8(build::WebSiteAddress)));
    QCOMPARE(message.style, MB_EXCLAMATION);
    QCOMPARE(run.sound->played.size(), 1); // the start sound only
    QVERIFY(!run->message.gIsMail);
}

// With `scramble` the text is stored through writeMessage() as a message file, so the records
// themselves are at fault; without it the bytes reach the disk as they are. Each row must end in
// the same report.
void TestStartup::corruptMessage_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("scramble");
    QTest::newRow("empty file") << QByteArray() << false;
    // The literal has twelve characters; a length of 13 takes in its closing null byte, so the
    // data also holds a zero.
    QTest::newRow("garbage bytes") << QByteArray("\x01\xfe garbage \x7f", 13) << false;
    QTest::newRow("no tilde") << QByteArray("just some text\r\n") << true;
    // The last record lacks its closing line end.
    QTest::newRow("truncated last record") << QByteArray("WHO~a\r\nASR~q/x/y.asf") << true;
    QTest::newRow("tilde inside a value") << QByteArray("WHO~a~b\r\n") << true;
    // The first record takes 5 bytes, so the second tilde stands at position 40005, counted from
    // 0. That is beyond 32767, the largest signed 16-bit number.
    QTest::newRow("beyond 16-bit positions") << QByteArray("A~b\r\n") + QByteArray(40000, 'x') + '~'
                                             << true;
}

void TestStartup::corruptMessage()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, scramble);
    test::TestRun run;
    const QString name = QStringLiteral("bad message.ktw");
    const QString message = scramble ? run.writeMessage(name, stored) : path(run, name);
    if (!scramble)
        writeFile(message, stored);

    QCOMPARE(startUp(run, message), 1);
    QCOMPARE(run.dialogs->messages.size(), 1);
    QCOMPARE(run.dialogs->messages.constFirst().text,
        QStringLiteral("The Kestova Mail file is corrupt and cannot be played.\r\n"
                       "Please have the sender resend the Kestova Mail."));
    QCOMPARE(run.dialogs->messages.constFirst().style, MB_QUESTION);
    QCOMPARE(run.sound->played.constLast(), qMakePair(path(run, QStringLiteral("ding.wav")), SND_ASYNC));
    QVERIFY(!run->message.gIsMail);
    QVERIFY(QFile::exists(message));
    QCOMPARE(strayFiles(run, { name }), QStringList());
}

// The control refuses the media: shut-down runs without the Transport Complete dialog.
void TestStartup::refusedMediaEndsWithoutDialog()
{
    test::TestRun run;
    const QString message = run.writeMessage(QStringLiteral("m.ktw"), "WHO~w\r\nASR~gone.asf\r\n");
    run.control->missing << run->workFile(QStringLiteral("zorvel.asr"));
    run.control->unplayable << run->workFile(QStringLiteral("zorvel.asr"));
    QCOMPARE(startUp(run, message), 1);
    QVERIFY(run->message.gIsMail);
    QVERIFY(!run->media.gMediaOpened);
    QVERIFY(!run->windows().isLoaded<FrmSplash>());
    QCOMPARE(run->message.gMailPath, message);
    QCOMPARE(strayFiles(run, { QStringLiteral("m.ktw") }), QStringList { QStringLiteral("zorvel.asr") });
}

// A clip named on the command line opens while the start sound plays, once; a failure of that
// open is told after the sound, as any open failure is.
void TestStartup::clipOpenedDuringStartSound_data()
{
    QTest::addColumn<bool>("missing");
    QTest::newRow("opens") << false;
    QTest::newRow("missing at the control") << true;
}

void TestStartup::clipOpenedDuringStartSound()
{
    QFETCH(bool, missing);
    test::TestRun run;
    auto sound = std::make_unique<OverlappingSound>(*run.dialogs);
    OverlappingSound& played = *sound;
    run->services().sound = std::move(sound);
    const QString clip = path(run, QStringLiteral("clip.asf"));
    writeFile(clip, "not read by the scripted control");
    if (missing)
        run.control->missing << clip;
    // PlayFrom then returns at once, and start-up ends as Quit ends it.
    run->monitorRunning = true;
    QCOMPARE(startUp(run, clip), missing ? 1 : 0);
    QCOMPARE(run.control->sets.count({ dispid::Media, QVariant(clip) }), 1);
    QCOMPARE(played.shownDuringSound, 0);
    QCOMPARE(run->media.gMediaOpened, !missing);
    QCOMPARE(run.dialogs->messages.size(), missing ? 1 : 0);
    if (missing)
        QCOMPARE(run.dialogs->messages.constFirst().text, OpenFailureText());
    QCOMPARE(played.played.first(), path(run, QStringLiteral("Exit.wav")));
    QCOMPARE(played.played.contains(path(run, QStringLiteral("ding.wav"))), missing);
}

void TestStartup::secondInstanceEndsSilently()
{
    test::TestRun run;
    // This guard plays the running copy. It is a local of the test, so it holds the lock until
    // start-up has ended.
    InstanceGuard first(path(run, QStringLiteral(".lock")));
    QVERIFY(!first.anotherInstanceRunning());
    QCOMPARE(startUp(run, QString()), 0);
    // Not even the start sound is heard, so the instance check has to come before it.
    QVERIFY(run.sound->played.isEmpty());
    QVERIFY(run.dialogs->messages.isEmpty());
    QVERIFY(run.dialogs->openFilters.isEmpty());
    QVERIFY(!run->windows().isLoaded<FrmSplash>());
}

void TestStartup::leftWorkingFilesAreRemoved_data()
{
    QTest::addColumn<bool>("another");
    QTest::newRow("the only copy") << false;
    QTest::newRow("a second copy") << true;
}

// A killed run's scripts (they hold the password), redirector and control file go at the next
// start; a failed transfer's transcript stays for a report. A second copy, which ends at once,
// leaves the first one's files alone: they may be in use.
void TestStartup::leftWorkingFilesAreRemoved()
{
    QFETCH(bool, another);
    test::TestRun run;
    InstanceGuard first(path(run, QStringLiteral(".lock")));
    if (another)
        QVERIFY(!first.anotherInstanceRunning());
    const QStringList left { QStringLiteral("Zorvel.s"), QStringLiteral("Zorvel.s1"),
        QStringLiteral("zorvel.asr"), QStringLiteral("zorvel.tmp") };
    for (const QString& name : left + QStringList { QStringLiteral("Zorvel.r") })
        writeFile(run->workFile(name), "open po\r\npostman\r\ns3cr3t\r\n");
    QCOMPARE(startUp(run, QString()), 0);
    for (const QString& name : left)
        QCOMPARE(QFile::exists(run->workFile(name)), another);
    QVERIFY(QFile::exists(run->workFile(QStringLiteral("Zorvel.r"))));
}

// A lock left by a process that no longer runs does not keep the program from starting.
void TestStartup::staleLockIsTakenOver()
{
    test::TestRun run;
    const QString lock = path(run, QStringLiteral("stale.lock"));
    // The lines hold a process number, a program name and a host name. The host must be this
    // machine, because a process number says nothing about processes elsewhere.
    writeFile(lock, QByteArray("999999999\nkestova-mail-player\n") + QSysInfo::machineHostName().toUtf8()
            + "\n");
    InstanceGuard guard(lock);
    QVERIFY(!guard.anotherInstanceRunning());
}

// A lock that cannot be taken for another reason than a running copy is reported; it is not
// taken for a second instance, which would end every start silently.
void TestStartup::lockThatCannotBeTakenIsReported()
{
    test::TestRun run;
    // A plain file stands where the lock's folder should be, so the lock cannot be created there.
    const QString notAFolder = path(run, QStringLiteral("not-a-folder"));
    writeFile(notAFolder, "a file where the lock's folder would be");
    const QString lock = notAFolder + QStringLiteral("/kestova-mail-player.lock");
    run->services().instance = std::make_unique<InstanceGuard>(lock);
    // The code 1 sets this case apart from a second instance, which ends with 0.
    QCOMPARE(startUp(run, QString()), 1);
    QCOMPARE(run.dialogs->messages.size(), 1);
    QVERIFY2(run.dialogs->messages.constFirst().text.startsWith(
                 ApplicationErrorMessage(QStringLiteral("The lock file ") + lock)),
        qPrintable(run.dialogs->messages.constFirst().text));
    QVERIFY(!run->windows().isLoaded<FrmSplash>());
}

void TestStartup::lastResortReport()
{
    test::TestRun run;
    run->services().sound = std::make_unique<FailingSound>();
    QCOMPARE(startUp(run, QString()), 1);
    QCOMPARE(run.dialogs->messages.size(), 1);
    QCOMPARE(run.dialogs->messages.constFirst().text,
        QStringLiteral("An error has occurred in the application -- \r\n\r\n"
                       "Invalid procedure call or argument"));
    QCOMPARE(run.dialogs->messages.constFirst().style, MB_QUESTION);
    QVERIFY(run.dialogs->openFilters.isEmpty());
}

// Once the redirector is being written start-up no longer skips a failure: it is reported and
// the program ends without shut-down, so no Transport Complete dialog can follow.
void TestStartup::failureAfterRedirectorEndsWithReport()
{
    test::TestRun run;
    // A folder already bears the redirector's name, so writing that file must fail.
    QVERIFY(QDir(run.dir()).mkdir(QStringLiteral("zorvel.asr")));
    const QString message = run.writeMessage(QStringLiteral("m.ktw"), "ASR~clip.asf\r\n");
    QCOMPARE(startUp(run, message), 1);
    QCOMPARE(run.dialogs->messages.size(), 1);
    QVERIFY(run.dialogs->messages.constFirst().text.startsWith(
        QStringLiteral("An error has occurred in the application -- \r\n\r\n")));
    // The control was never given any media.
    QVERIFY(run.control->sets.isEmpty());
}

// The macro supplies main() with an application object, which the windows need. The .moc file is
// included because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
