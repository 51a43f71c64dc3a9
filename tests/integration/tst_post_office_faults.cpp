// The Transport Complete dialog's actions against a Post Office that fails on the way (a
// misbehaving pyftpdlib server), through the real batch file and tnftp: which numbered error the
// user sees, how long it takes, and what stays on the disk.

#include "postoffice/control_file.h"
#include "postoffice/frm_asf_delete.h"
#include "postoffice/ftp_transfer.h"
#include "tests/support/post_office_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QtTest>

using namespace kestova;
using namespace kestova::test;

namespace {

// The batch file's limits for this test: a connection that stalls for 2 s ends, and a run ends
// after 12 s whatever it does.
constexpr int StallSeconds = 2;
constexpr int LimitSeconds = 12;
// tnftp gives up on a stalled transfer after twice the stall time and then waits as long again
// for a reply; `timeout` kills 5 s after the limit.
constexpr double StalledBound = 3 * StallSeconds + 4;
constexpr double LimitBound = LimitSeconds + 5 + 3;
constexpr double PromptBound = 3;

enum Option { Delete = 0, Save = 1, Download = 2 };

// 200 KB of noise: at the slow rate below its download takes about 5 s.
QByteArray clipBytes()
{
    QByteArray bytes(200000, '\0');
    QRandomGenerator generator(11);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

// A run opened on a message about clip.asf, which lies on a Post Office with `fault`.
struct Transaction {
    explicit Transaction(const QString& fault)
        : office(options(fault))
    {
        t.useRealBatchFile();
        QDir().mkpath(downloads());
        t.openMessage({ { "WHO", "alice/42" }, { "SEQ", "7" },
            { "ASR",
                QStringLiteral("ftp://127.0.0.1:%1/mailhost/clip.asf")
                    .arg(office.port())
                    .toUtf8() },
            { "CANDOWNLOAD", "True" }, { "HOSTNAME", office.host().toUtf8() },
            { "LOGINNAME", "postman" }, { "PASSWORD", "s3cr3t" }, { "MAILHOST", "mailhost" } });
    }

    TestPostOffice::Options options(const QString& fault)
    {
        writeAll(t.root.filePath(QStringLiteral("clip.asf")), clipBytes());
        TestPostOffice::Options chosen;
        chosen.fault = fault;
        chosen.clips = { t.root.filePath(QStringLiteral("clip.asf")) };
        return chosen;
    }

    QString downloads() const { return t.root.filePath(QStringLiteral("downloads")); }
    QString target() const { return downloads() + QStringLiteral("/kept clip.asf"); }

    // Presses OK with `option` chosen and gives the seconds until the dialog was done.
    double pressOK(int option)
    {
        t.dialogs->saveAnswers.push_back(target());
        QPointer<FrmASFdelete> dialog = &t->frmASFdelete();
        dialog->optSelect(option)->click();
        QElapsedTimer clock;
        clock.start();
        dialog->cmdOK()->click();
        const double seconds = clock.elapsed() / 1000.0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return seconds;
    }

    QStringList workingFiles() const
    {
        return QDir(t.dir()).entryList(
            { QStringLiteral("Zorvel.*") }, QDir::Files | QDir::CaseSensitive);
    }

    // Hidden files too: a part of a download left beside the target would show here.
    QStringList downloadFolder() const
    {
        return QDir(downloads()).entryList(QDir::Files | QDir::Hidden);
    }

    QStringList controlFiles() const { return QDir(office.kt1Dir()).entryList(QDir::Files); }

    // Expands the expected messages: "r #N" and "r1 #N" stand for the numbered message naming
    // that transcript, anything else for itself.
    QStringList messages(const QStringList& expected) const
    {
        QStringList texts;
        for (const QString& entry : expected) {
            const QStringList parts = entry.split(QStringLiteral(" #"));
            texts << (parts.size() == 2 ? FtpErrorMessage(static_cast<FtpError>(parts[1].toInt()),
                          t.file(QStringLiteral("Zorvel.") + parts[0]))
                                        : entry);
        }
        return texts;
    }

    PostOfficeRun t;
    TestPostOffice office;
};

QStringList shown(const QList<Message>& messages)
{
    QStringList texts;
    for (const Message& message : messages)
        texts << message.text;
    return texts;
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
    // The messages in the order shown; see Transaction::messages.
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
    // 40 000 bytes a second: 5 s for the clip, steadily, longer than tnftp waits on a stall.
    QTest::newRow("slow, steady download")
        << "slow=40000" << int(Download) << QStringList {} << QStringList {} << false << true
        << older << 2.0 * StallSeconds << double(LimitSeconds);
    QTest::newRow("download slower than the whole limit")
        << "slow=5000" << int(Download) << QStringList { "r1 #100", DownloadFailed } << r1 << true
        << false << none << 0.0 << LimitBound;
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

    Transaction transaction(fault);
    QVERIFY(transaction.office.isRunning());
    if (!targetBefore.isEmpty())
        writeAll(transaction.target(), targetBefore);
    const double seconds = transaction.pressOK(option);
    PostOfficeRun& t = transaction.t;
    qInfo("%s in %.1f s",
        messages.isEmpty() ? "success" : qPrintable(messages.first().section(' ', 1)), seconds);

    QCOMPARE(shown(t.dialogs->messages), transaction.messages(messages));
    QVERIFY2(
        atLeast <= seconds && seconds <= bound, qPrintable(QStringLiteral("%1 s").arg(seconds)));
    QCOMPARE(QFile::exists(t->gMailPath), messageKept);
    QCOMPARE(transaction.workingFiles(), transcripts);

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

QTEST_MAIN(TestPostOfficeFaults)
#include "tst_post_office_faults.moc"
