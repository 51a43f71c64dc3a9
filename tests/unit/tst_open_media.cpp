// OpenMedia against the scripted control: the two failure reports and when each is given, the
// reads that must succeed, the picture measures, and the video window's size and place.
#include "build_settings.h"
#include "core/run.h"
#include "platform/dialogs.h"
#include "platform/nsoplay.h"
#include "platform/sound.h"
#include "playback/open_media.h"
#include "tests/support/scripted.h"
#include "ui/frm_event_loop.h"

#include <QtTest>

using namespace kestova;

namespace {

const QString LongText = QStringLiteral(
    "This file is deleted, or there is a problem with your Internet connection, or a network "
    "security firewall may be preventing you from receiving Kestova Mail.  Contact your system "
    "administrator or Internet Service Provider regarding Internet or network security firewall "
    "problems, or visit our web site at ");

QString longText()
{
    return LongText + QString::fromUtf8(build::WebSiteAddress) + u'.';
}

// The video window at its design place and size: 60, 345 and 1560 x 0 twips.
const QRect DesignGeometry(4, 23, 104, 0);

} // namespace

class TestOpenMedia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Loaded, the video window has no border, no task-bar entry and no height, and holds the
    // control's picture area.
    void videoWindowIsLoadedWithoutHeight()
    {
        test::TestRun run;
        FrmEventLoop& window = frmEventLoop(run->windows(), run->oNSP());
        QVERIFY(!window.isVisible());
        QCOMPARE(window.geometry(), DesignGeometry);
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(window.windowTitle(), QStringLiteral("Event Loop Handler (Hidden)"));
        QCOMPARE(run.control->host.data(), &window);
    }

    void failureIsReported_data()
    {
        QTest::addColumn<bool>("isMail");
        QTest::addColumn<QString>("outcome"); // missing, unplayable, or the member that fails
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString deleted
            = QStringLiteral("This Kestova Mail message has been deleted from the Post Office.");
        const QString kestova = QStringLiteral("Kestova");
        const QString player = QStringLiteral("Kestova Mail Player");
        QTest::newRow("message, clip deleted") << true << "missing" << deleted << kestova;
        QTest::newRow("stream file, not found") << false << "missing" << longText() << player;
        QTest::newRow("message, cannot play") << true << "unplayable" << longText() << player;
        QTest::newRow("stream file, cannot play") << false << "unplayable" << longText() << player;
        QTest::newRow("media refused") << true << "1026" << longText() << player;
        QTest::newRow("1037 cannot be read") << true << "1037" << longText() << player;
        QTest::newRow("length cannot be read") << true << "1003" << longText() << player;
        QTest::newRow("1009 cannot be read") << false << "1009" << longText() << player;
    }

    // The error sound plays without waiting, then one information box; nothing counts as
    // opened and the video window keeps its design size.
    void failureIsReported()
    {
        QFETCH(bool, isMail);
        QFETCH(QString, outcome);
        QFETCH(QString, text);
        QFETCH(QString, title);
        test::TestRun run;
        run->message.gIsMail = isMail;
        const QString media = run.dir() + QStringLiteral("/zorvel.asr");
        run->gErrorSound = run.dir() + QStringLiteral("/ding.wav");
        if (outcome == QLatin1String("missing"))
            run.control->missing.insert(media);
        else if (outcome == QLatin1String("unplayable"))
            run.control->unplayable.insert(media);
        else
            run.control->failing.insert(outcome.toInt());
        qsizetype soundsAtMessage = -1;
        run.dialogs->onMessage
            = [&](const test::ShownMessage&) { soundsAtMessage = run.sound->played.size(); };
        QVERIFY(!OpenMedia(*run, media));
        QCOMPARE(run.dialogs->messages.size(), 1);
        QCOMPARE(run.dialogs->messages[0].text, text);
        QCOMPARE(run.dialogs->messages[0].style, MB_INFORMATION);
        QCOMPARE(run.dialogs->messages[0].title, title);
        QCOMPARE(soundsAtMessage, 1);
        QCOMPARE(run.sound->played[0], qMakePair(run->gErrorSound, SND_ASYNC));
        QVERIFY(!run->media.gMediaOpened);
        QVERIFY(!run->media.gHasVideo);
        QCOMPARE(frmEventLoop(run->windows(), run->oNSP()).geometry(), DesignGeometry);
    }

    void pictureDecidesTheVideoWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("failingMember");
        QTest::addColumn<bool>("hasVideo");
        QTest::addColumn<QRect>("geometry");
        // The test screen is 1280 x 1024 pixels.
        QTest::newRow("picture") << 320 << 240 << 0 << true << QRect(480, 392, 320, 240);
        QTest::newRow("only the second measure")
            << 320 << 0 << 0 << true << QRect(480, 512, 320, 0);
        QTest::newRow("only the first measure") << 0 << 240 << 0 << true << QRect(640, 392, 0, 240);
        QTest::newRow("sound only") << 0 << 0 << 0 << false << DesignGeometry;
        QTest::newRow("first measure fails")
            << 320 << 240 << int(dispid::PictureMeasure1) << false << DesignGeometry;
        QTest::newRow("second measure fails")
            << 320 << 240 << int(dispid::PictureMeasure2) << false << DesignGeometry;
    }

    // Accepted media: no message, no sound. With a picture the window takes the control's size
    // and stands centred; without one, or when the measures cannot be read, it stays as loaded.
    void pictureDecidesTheVideoWindow()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, failingMember);
        QFETCH(bool, hasVideo);
        QFETCH(QRect, geometry);
        test::TestRun run;
        const QString media = QStringLiteral("/clips/hello.asf");
        run.control->clipPictureWidth = width;
        run.control->clipPictureHeight = height;
        if (failingMember)
            run.control->failing.insert(failingMember);
        QVERIFY(OpenMedia(*run, media));
        QCOMPARE(run.control->media, media);
        QCOMPARE(run->media.gMediaPath, media);
        QVERIFY(run.dialogs->messages.isEmpty());
        QVERIFY(run.sound->played.isEmpty());
        QVERIFY(run->media.gMediaOpened);
        QCOMPARE(run->media.gHasVideo, hasVideo);
        QCOMPARE(frmEventLoop(run->windows(), run->oNSP()).geometry(), geometry);
    }

    void streamIsKnownByTheName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("stream");
        QTest::newRow("asf lower case") << "clips/clip.asf" << true;
        QTest::newRow("redirector") << "program/zorvel.ASR" << true;
        QTest::newRow("asf without a dot") << "clipasf" << true;
        QTest::newRow("exactly ASF") << "ASF" << true;
        QTest::newRow("message") << "mail/hello.KTW" << false;
        QTest::newRow("short path") << "sf" << false;
    }

    // Opening the media notes whether it is streamed, the control having taken it or not.
    void streamIsKnownByTheName()
    {
        QFETCH(QString, path);
        QFETCH(bool, stream);
        for (const bool missing : { false, true }) {
            test::TestRun run;
            run->media.gIsStream = !stream;
            if (missing)
                run.control->missing.insert(path);
            QCOMPARE(OpenMedia(*run, path), !missing);
            QCOMPARE(run->media.gIsStream, stream);
        }
    }

    // The shown size the control reports is the one the window takes, at any display size.
    void windowTakesTheControlsShownSize()
    {
        test::TestRun run;
        run.control->displaySize = 2;
        QVERIFY(OpenMedia(*run, QStringLiteral("/clips/hello.asf")));
        QCOMPARE(frmEventLoop(run->windows(), run->oNSP()).geometry(), QRect(320, 272, 640, 480));
    }
};

QTEST_MAIN(TestOpenMedia)
#include "tst_open_media.moc"
