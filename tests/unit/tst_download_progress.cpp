// A download's progress: the size the Post Office announces in curl's account, read as a server
// we did not write may word it (or as a hostile one may), and the text the banner's bar gives
// assistive tools; the bar on the banner and the listener the desktop hears through.
#include "core/run.h"
#include "postoffice/download_progress.h"
#include "tests/support/scripted.h"
#include "ui/controls/panel.h"
#include "ui/frm_audio_stream.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

using namespace kestova;

class TestDownloadProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void announcedSize_data();
    void announcedSize();
    void progressText_data();
    void progressText();
    void barAlongTheBanner();
};

void TestDownloadProgress::announcedSize_data()
{
    QTest::addColumn<QByteArray>("transcript");
    QTest::addColumn<qint64>("size"); // -1: none
    const QByteArray head = "zorvelftp.bat: recv by curl, TLS auto\n< 220 (vsFTPd 3.0.3)\n"
                            "> USER kestova\n< 331 Please specify the password.\n"
                            "> PASS (not shown)\n< 230 Login successful.\n";
    QTest::newRow("SIZE answered") << head + "> SIZE hello.asf\r\n< 213 173713\r\n> RETR hello.asf\n"
                                   << qint64(173713);
    QTest::newRow("SIZE refused, 150 tells")
        << head + "> SIZE hello.asf\n< 550 Could not get file size.\n> RETR hello.asf\n"
                  "< 150 Opening BINARY mode data connection for hello.asf (4096 bytes).\n"
        << qint64(4096);
    QTest::newRow("nothing yet") << head << qint64(-1);
    QTest::newRow("150 without a count")
        << head + "< 150 File status okay. About to open data connection.\n" << qint64(-1);
    // What a hostile or odd server may say instead of a count.
    QTest::newRow("20 digits") << head + "> SIZE a\n< 213 99999999999999999999\n" << qint64(-1);
    QTest::newRow("negative") << head + "> SIZE a\n< 213 -5\n" << qint64(-1);
    QTest::newRow("letters after") << head + "> SIZE a\n< 213 12ab\n" << qint64(-1);
    QTest::newRow("empty answer") << head + "> SIZE a\n< 213 \n" << qint64(-1);
    // A 213 that answers no SIZE request (a banner, another command) is not the file's size.
    QTest::newRow("213 before the request")
        << "< 213 999\n" + head + "> SIZE a\n< 213 12\n" << qint64(12);
    QTest::newRow("a file name that looks like an answer")
        << head + "> SIZE < 213 7\n< 550 No.\n" << qint64(-1);
}

void TestDownloadProgress::announcedSize()
{
    QFETCH(QByteArray, transcript);
    QFETCH(qint64, size);
    const std::optional<qint64> announced = AnnouncedSize(transcript);
    QCOMPARE(announced.value_or(-1), size);
}

void TestDownloadProgress::progressText_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("left"); // below 0: not known yet
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << qint64(1800000) << -1.0
                           << "0 of 1800000 bytes, 0 %";
    QTest::newRow("a quarter") << qint64(450000) << qint64(1800000) << 10.2
                               << "450000 of 1800000 bytes, 25 %, 11 s left";
    QTest::newRow("done") << qint64(1800000) << qint64(1800000) << 0.0
                          << "1800000 of 1800000 bytes, 100 %, 0 s left";
    // A server that announced too little: the bar stops at its end.
    QTest::newRow("more than announced") << qint64(5000) << qint64(4096) << 0.0
                                         << "5000 of 4096 bytes, 100 %, 0 s left";
}

void TestDownloadProgress::progressText()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(double, left);
    TransferProgress progress { done, total, left < 0 ? std::nullopt : std::optional(left) };
    QTEST(TransferProgressText(progress), "text");
}

void TestDownloadProgress::barAlongTheBanner()
{
    test::TestRun run;
    QList<std::optional<double>> heard;
    run->progressListener = [&](std::optional<double> fraction) { heard << fraction; };
    ShowTransferWindow(run->windows());
    SetStatusText(run->windows(), QStringLiteral("Downloading file"));
    FrmAudioStream& window = frmAudioStream(run->windows());
    const QSize banner = window.size();
    const QString caption = window.Label1()->text();

    ShowTransferProgress(run->windows(), run->progressListener, { 450000, 1800000, 10.0 });
    QProgressBar* bar = window.progressBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), 25);
    QCOMPARE(bar->accessibleName(), "450000 of 1800000 bytes, 25 %, 10 s left");
    // A thin bar inside the banner's lower edge, below its line; the banner keeps its size and
    // its text.
    QCOMPARE(bar->parentWidget(), window.SSPanel1());
    QVERIFY(bar->height() <= 4);
    QCOMPARE(bar->geometry().bottom(), window.SSPanel1()->height() - 2);
    QVERIFY(bar->geometry().top() > window.Label1()->geometry().bottom());
    QCOMPARE(window.size(), banner);
    QCOMPARE(window.Label1()->text(), caption);

    HideTransferProgress(run->windows(), run->progressListener);
    QVERIFY(!bar->isVisible());
    QCOMPARE(heard, (QList<std::optional<double>> { 0.25, std::nullopt }));
}

QTEST_MAIN(TestDownloadProgress)
#include "tst_download_progress.moc"
