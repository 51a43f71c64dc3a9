// The Transport Complete dialog's actions against a Post Office that fails on the way (a
// misbehaving pyftpdlib server, or a full disk here), through the real batch file and curl: which
// numbered error the user sees, how long it takes, and what stays on the disk. No failure is ever
// reported as success, whatever the server says.

#include "config/settings_store.h"
#include "platform/process_runner.h"
#include "postoffice/control_file.h"
#include "postoffice/frm_asf_delete.h"
#include "postoffice/ftp_transfer.h"
#include "tests/support/post_office_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <thread>

#include <sys/statvfs.h>
#include <unistd.h>

using namespace kestova;
using namespace kestova::test;

namespace {

// The batch file's limits for this test: a transfer below 1 KB/s for 2 s fails, a connection
// gets 2 s, and a run ends after 12 s whatever it does.
constexpr int StallSeconds = 2;
constexpr int LimitSeconds = 12;
constexpr double StalledBound = 3 * StallSeconds + 4;
constexpr double LimitBound = LimitSeconds + 5;
constexpr double PromptBound = 3;
// The most of the client's account that the batch file keeps, and a line's worth more.
constexpr qint64 TranscriptBound = 4 * 1024 * 1024 + 4096;

constexpr int Delete = DialogTransaction::Delete;
constexpr int Save = DialogTransaction::Save;
constexpr int Download = DialogTransaction::Download;

// 200 KB of noise: at the slow rate below its download takes about 5 s.
QByteArray clipBytes()
{
    QByteArray bytes(200000, '\0');
    QRandomGenerator generator(11);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Runs the batch file with files limited to 64 KiB, as on a disk that is full: a write beyond
// that fails (the signal that would end the writer is ignored, so the write reports the error).
std::unique_ptr<ProcessRunner> fullDiskRunner()
{
    return std::make_unique<PrefixedRunner>(QStringLiteral("/bin/sh"),
        QStringList { QStringLiteral("-c"),
            QStringLiteral("trap '' XFSZ; exec prlimit --fsize=65536 \"$0\" \"$@\"") });
}

const QString DeleteFailed = QStringLiteral("Failed to delete mail file");
const QString SaveFailed = QStringLiteral("Failed to Save mail file");
const QString DownloadFailed = QStringLiteral("Failed to download file");

} // namespace

class TestPostOfficeFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void faults_data();
    void faults();
    void boundedDownloads_data();
    void boundedDownloads();

private:
    int m_survived = 0;
};

void TestPostOfficeFaults::initTestCase()
{
    qputenv("KESTOVA_FTP_STALL", QByteArray::number(StallSeconds));
    qputenv("KESTOVA_FTP_LIMIT", QByteArray::number(LimitSeconds));
}

void TestPostOfficeFaults::cleanupTestCase()
{
    qInfo("Post Office faults survived: %d", m_survived);
}

void TestPostOfficeFaults::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("option");
    // The messages in the order shown; see DialogTransaction::messages.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("transcripts");
    QTest::addColumn<bool>("messageKept");
    QTest::addColumn<bool>("downloaded");
    // What the target held before the download; empty for no file.
    QTest::addColumn<QByteArray>("targetBefore");
    // Bounds of the time the action takes, in seconds.
    QTest::addColumn<double>("atLeast");
    QTest::addColumn<double>("bound");

    const QStringList r { QStringLiteral("Zorvel.r") };
    const QStringList r1 { QStringLiteral("Zorvel.r1") };
    const QByteArray none;
    const QByteArray older("an older clip the user keeps");

    QTest::newRow("upload dropped: Delete")
        << "drop-upload" << int(Delete) << QStringList { "r #100", DeleteFailed } << r << false
        << false << none << 0.0 << PromptBound;
    QTest::newRow("upload dropped: Save")
        << "drop-upload" << int(Save) << QStringList { "r #100", SaveFailed } << r << true << false
        << none << 0.0 << PromptBound;
    // The clip has arrived, so the message goes; only the upload's transcript stays.
    QTest::newRow("upload dropped after a download")
        << "drop-upload" << int(Download) << QStringList { "r #100", DeleteFailed } << r << false
        << true << none << 0.0 << PromptBound;
    QTest::newRow("download dropped over an older file")
        << "drop-download" << int(Download) << QStringList { "r1 #100", DownloadFailed } << r1
        << true << false << older << 0.0 << PromptBound;
    QTest::newRow("download stalls")
        << "stall-download" << int(Download) << QStringList { "r1 #100", DownloadFailed } << r1
        << true << false << none << 0.0 << StalledBound;
    QTest::newRow("server never answers: Delete")
        << "silent" << int(Delete) << QStringList { "r #100", DeleteFailed } << r << false << false
        << none << 0.0 << StalledBound;
    QTest::newRow("server never answers: Download")
        << "silent" << int(Download) << QStringList { "r1 #100", DownloadFailed } << r1 << true
        << false << older << 0.0 << StalledBound;
    QTest::newRow("disk full 452 on upload: Save")
        << "full-upload=452" << int(Save) << QStringList { "r #100", SaveFailed } << r << true
        << false << none << 0.0 << PromptBound;
    QTest::newRow("disk full 552 on upload: Delete")
        << "full-upload=552" << int(Delete) << QStringList { "r #100", DeleteFailed } << r << false
        << false << none << 0.0 << PromptBound;
    QTest::newRow("disk full 451 in a download")
        << "full-download=451" << int(Download) << QStringList { "r1 #100", DownloadFailed } << r1
        << true << false << none << 0.0 << PromptBound;
    QTest::newRow("disk full 452 in a download")
        << "full-download=452" << int(Download) << QStringList { "r1 #100", DownloadFailed } << r1
        << true << false << older << 0.0 << PromptBound;
    // 40 000 bytes a second: 5 s for the clip, steadily, longer than a stall may last.
    QTest::newRow("slow, steady download")
        << "slow=40000" << int(Download) << QStringList {} << QStringList {} << false << true
        << older << 2.0 * StallSeconds << double(LimitSeconds);
    QTest::newRow("download slower than the whole limit")
        << "slow=5000" << int(Download) << QStringList { "r1 #100", DownloadFailed } << r1 << true
        << false << none << 0.0 << LimitBound;
    // Every phrase in the greeting, and the refusal of the upload worded as the success.
    QTest::newRow("phrases in the replies: Save")
        << "phrases" << int(Save) << QStringList { "r #100", SaveFailed } << r << true << false
        << none << 0.0 << PromptBound;
    QTest::newRow("phrases in the replies: Download")
        << "phrases" << int(Download) << QStringList { "r #100", DeleteFailed } << r << false
        << true << older << 0.0 << PromptBound;
    QTest::newRow("replies one byte a second")
        << "drip=1" << int(Delete) << QStringList { "r #100", DeleteFailed } << r << false << false
        << none << 0.0 << StalledBound;
    QTest::newRow("a flood of reply lines")
        << "flood" << int(Download) << QStringList { "r1 #100", DownloadFailed } << r1 << true
        << false << older << 0.0 << StalledBound;
    // A Post Office that takes AUTH TLS and then breaks it (someone on the way may do so on
    // purpose) is a failed login, never a second try without TLS.
    QTest::newRow("TLS that breaks: Delete")
        << "broken-tls" << int(Delete) << QStringList { "r #30", DeleteFailed } << r << false
        << false << none << 0.0 << PromptBound;
    QTest::newRow("TLS reset after 234: Download")
        << "reset-tls" << int(Download) << QStringList { "r1 #30", DownloadFailed } << r1 << true
        << false << older << 0.0 << PromptBound;
    // The disk fills while the clip named like the success arrives.
    QTest::newRow("local disk full in a download")
        << "local-full" << int(Download) << QStringList { "r1 #100", DownloadFailed } << r1 << true
        << false << older << 0.0 << PromptBound;
}

void TestPostOfficeFaults::faults()
{
    QFETCH(QString, fault);
    QFETCH(int, option);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, transcripts);
    QFETCH(bool, messageKept);
    QFETCH(bool, downloaded);
    QFETCH(QByteArray, targetBefore);
    QFETCH(double, atLeast);
    QFETCH(double, bound);

    TestPostOffice::Options office;
    const bool localFull = fault == u"local-full";
    office.fault = localFull ? QString() : fault;
    DialogTransaction transaction(clipBytes(), office,
        localFull ? QStringLiteral("Transfer complete.asf") : QStringLiteral("clip.asf"));
    QVERIFY(transaction.office.isRunning());
    if (localFull)
        transaction.t->services().process = fullDiskRunner();
    if (!targetBefore.isEmpty())
        writeAll(transaction.target(), targetBefore);
    const double seconds = transaction.pressOK(option);
    PostOfficeRun& t = transaction.t;
    qInfo("%s in %.1f s",
        messages.isEmpty() ? "success" : qPrintable(messages.first().section(' ', 1)), seconds);

    QCOMPARE(transaction.shown(), transaction.messages(messages));
    QVERIFY2(
        atLeast <= seconds && seconds <= bound, qPrintable(QStringLiteral("%1 s").arg(seconds)));
    QCOMPARE(QFile::exists(t->message.gMailPath), messageKept);
    QCOMPARE(workingFiles(transaction.t.dir()), transcripts);
    for (const QString& transcript : transcripts) {
        QVERIFY(QFileInfo(t.file(transcript)).size() <= TranscriptBound);
        const QByteArray account = readAll(t.file(transcript));
        // After a broken TLS nothing goes on in clear: no login, and the reason is told.
        if (fault.endsWith(u"-tls")) {
            QVERIFY(!account.contains("> USER"));
            QVERIFY(account.contains("zorvelftp.bat: TLS failed after the server accepted it"));
        }
    }

    // No part of a download stays: the target holds the whole clip or what it held before.
    if (downloaded) {
        QCOMPARE(readAll(transaction.target()), clipBytes());
    } else if (!targetBefore.isEmpty()) {
        QCOMPARE(readAll(transaction.target()), targetBefore);
    } else {
        QVERIFY(!QFile::exists(transaction.target()));
    }
    const bool targetThere = downloaded || !targetBefore.isEmpty();
    QCOMPARE(transaction.downloadFolder(),
        targetThere ? QStringList { QStringLiteral("kept clip.asf") } : QStringList {});
    if (messages.isEmpty())
        QCOMPARE(transaction.controlFiles().size(), 1);
    ++m_survived;
}

// A tmpfs of `mebibytes` mounted on a folder for as long as it lives (the test runs as root).
class SmallDisk {
public:
    SmallDisk(const QString& folder, int mebibytes)
        : m_folder(mebibytes > 0 ? folder : QString())
    {
        if (!m_folder.isEmpty())
            m_mounted = QProcess::execute(QStringLiteral("mount"),
                            { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                QStringLiteral("size=%1m,mode=0700").arg(mebibytes),
                                QStringLiteral("tmpfs"), m_folder })
                == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_folder });
    }
    bool ready() const { return m_folder.isEmpty() || m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

qint64 freeBytes(const QString& folder)
{
    struct statvfs disk { };
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

// Another program on a download's disk: once the part file has its first bytes, it fills the
// disk up to `headroom` above the margin, then watches the free space for as long as it lives.
class Filler {
public:
    Filler(const QString& disk, qint64 headroom)
        : m_path(disk + QStringLiteral("/other program/filler"))
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        m_watch = std::thread([this, disk, headroom] { fill(disk, headroom); });
    }
    ~Filler() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_watch.joinable())
            m_watch.join();
    }
    // What was written, once stopped; empty when the download never began.
    QByteArray expected() const { return QByteArray(m_written, 'f'); }
    QString path() const { return m_path; }
    qint64 leastFree() const { return m_leastFree; }

private:
    static bool begun(const QString& disk)
    {
        const QFileInfoList parts = QDir(disk).entryInfoList(
            { QStringLiteral(".kestova-*") }, QDir::Files | QDir::Hidden);
        return std::any_of(
            parts.begin(), parts.end(), [](const QFileInfo& part) { return part.size() > 0; });
    }

    void fill(const QString& disk, qint64 headroom)
    {
        while (!m_stop && !begun(disk))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QFile file(m_path);
        const qint64 size = freeBytes(disk) - FreeSpaceMargin - headroom;
        if (m_stop || size <= 0 || !file.open(QIODevice::WriteOnly))
            return;
        const QByteArray chunk(1 << 20, 'f');
        for (qint64 left = size; left > 0; left -= chunk.size())
            m_written += file.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
        file.close();
        while (!m_stop) {
            m_leastFree = std::min<qint64>(m_leastFree, freeBytes(disk));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    QString m_path;
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_written = 0;
    std::atomic<qint64> m_leastFree = std::numeric_limits<qint64>::max();
    std::thread m_watch;
};

// The rate of the endless download that another program's filler overtakes.
constexpr qint64 TrickleRate = 2000000;

void TestPostOfficeFaults::boundedDownloads_data()
{
    QTest::addColumn<QString>("fault");
    // The size of the tmpfs that the download goes to, in MiB; 0 for the test's own disk.
    QTest::addColumn<int>("disk");
    // The MaxClipSize setting; empty for none.
    QTest::addColumn<QString>("maxClipSize");
    QTest::addColumn<bool>("downloaded");
    // A line the transcript holds, for a failure.
    QTest::addColumn<QByteArray>("why");
    // Another program fills the disk while the download runs.
    QTest::addColumn<bool>("filled");

    const QByteArray bound("zorvelftp.bat: the file reached its bound of ");
    QTest::newRow("endless data, no size, the default bound on a small disk")
        << "endless" << 160 << QString() << false << bound << false;
    QTest::newRow("endless data, no size, MaxClipSize")
        << "endless" << 0 << "4194304" << false << bound + "4194304 bytes or filled the disk"
        << false;
    // curl stops at the size the server announced (status 18).
    QTest::newRow("endless data past the announced size")
        << "endless=100000" << 0 << QString() << false
        << QByteArray("zorvelftp.bat: curl ended with status 18") << false;
    QTest::newRow("a disk with less than the margin free")
        << QString() << 48 << QString() << false << QByteArray("nothing was fetched.") << false;
    // A clip of just MaxClipSize bytes, which is no whole number of 512-byte blocks.
    QTest::newRow("a clip within every bound on a small disk")
        << QString() << 96 << "200000" << true << QByteArray() << false;
    QTest::newRow("a clip over MaxClipSize, announced")
        << QString() << 0 << "199999" << false
        << QByteArray("zorvelftp.bat: curl ended with status 63") << false;
    // Well below its bound (a third of the disk), the download meets the margin that another
    // program's files leave.
    QTest::newRow("endless data, no size, another program fills the disk meanwhile")
        << QStringLiteral("trickle=%1").arg(TrickleRate) << 100 << "10000000000" << false
        << QByteArray("below the 67108864 bytes a download must leave free; the transfer was "
                      "stopped.")
        << true;
}

// A download stops at the size the server announced, at MaxClipSize, and before its disk has
// less than 64 MiB free, also when another program fills it; the part file goes, the message
// stays, the user sees #100.
void TestPostOfficeFaults::boundedDownloads()
{
    QFETCH(QString, fault);
    QFETCH(int, disk);
    QFETCH(QString, maxClipSize);
    QFETCH(bool, downloaded);
    QFETCH(QByteArray, why);
    QFETCH(bool, filled);
    if (disk > 0 && ::geteuid() != 0)
        QSKIP("mounting a tmpfs needs root");

    TestPostOffice::Options office;
    office.fault = fault;
    DialogTransaction transaction(clipBytes(), office);
    QVERIFY(transaction.office.isRunning());
    const SmallDisk small(transaction.downloads(), disk);
    QVERIFY(small.ready());
    if (!maxClipSize.isEmpty())
        SaveRegValue(transaction.t->registry(), settings::MaxClipSize, maxClipSize);
    std::optional<Filler> filler;
    if (filled)
        filler.emplace(transaction.downloads(), 1 << 20);
    const double seconds = transaction.pressOK(Download);
    // The other program's file stays as it was written, and the download takes no more than
    // what arrives in half a second beyond the margin.
    if (filler) {
        filler->stop();
        QVERIFY(!filler->expected().isEmpty());
        QCOMPARE(readAll(filler->path()), filler->expected());
        QVERIFY2(filler->leastFree() >= FreeSpaceMargin - TrickleRate / 2,
            qPrintable(QStringLiteral("%1 bytes free").arg(filler->leastFree())));
    }
    PostOfficeRun& t = transaction.t;
    QVERIFY2(seconds <= StalledBound, qPrintable(QStringLiteral("%1 s").arg(seconds)));

    if (downloaded) {
        QCOMPARE(transaction.shown(), QStringList {});
        QCOMPARE(readAll(transaction.target()), clipBytes());
        return;
    }
    QCOMPARE(transaction.shown(), transaction.messages({ "r1 #100", DownloadFailed }));
    QVERIFY(QFile::exists(t->message.gMailPath));
    QCOMPARE(transaction.downloadFolder(), QStringList {});
    const QByteArray transcript = readAll(t.file(QStringLiteral("Zorvel.r1")));
    QVERIFY2(transcript.contains(why), transcript.right(2000).constData());
}

QTEST_MAIN(TestPostOfficeFaults)
#include "tst_post_office_faults.moc"
