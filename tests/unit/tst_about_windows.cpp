// The splash, About and Upgrade windows and the hidden holder window.
#include "app/run.h"
#include "build_settings.h"
#include "platform/twips.h"
#include "tests/support/scripted.h"
#include "ui/frm_about.h"
#include "ui/frm_about_ktw.h"
#include "ui/frm_res.h"
#include "ui/frm_splash.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using namespace kestova;

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window stands with equal margins left and right, and at top and bottom, of the screen.
void verifyCentred(const QWidget& window)
{
    const QSizeF screen = screenSizeTwips();
    QVERIFY(qAbs(twLeft(&window) * 2 + twWidth(&window) - screen.width()) <= 15);
    QVERIFY(qAbs(twTop(&window) * 2 + twHeight(&window) - screen.height()) <= 15);
}

} // namespace

class TestAboutWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splashIsItsPictureCentred();
    void aboutOpensCentredAtDesignSize();
    void enterOpensUpgradeAndEscClosesNothing();
    void upgradeOkClosesBoth();
    void aboutOkLeavesUpgradeOpen();
    void showingAgainDoesNotMoveIt();
    void holderMenu();
};

void TestAboutWindows::splashIsItsPictureCentred()
{
    test::TestRun run;
    FrmSplash& splash = run->frmSplash();
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.size(), QSize(81, 81));
    verifyCentred(splash);
}

void TestAboutWindows::aboutOpensCentredAtDesignSize()
{
    test::TestRun run;
    FrmAbout& about = run->frmAbout();
    QVERIFY(about.isVisible());
    QCOMPARE(about.windowTitle(), QStringLiteral("About Kestova Mail Player"));
    QCOMPARE(QSizeF(twWidth(&about), twHeight(&about)), QSizeF(4860, 3435));
    verifyCentred(about);
}

void TestAboutWindows::enterOpensUpgradeAndEscClosesNothing()
{
    test::TestRun run;
    FrmAbout& about = run->frmAbout();
    QTest::keyClick(&about, Qt::Key_Escape);
    settle();
    QVERIFY(run->isAboutLoaded() && about.isVisible());
    QTest::keyClick(&about, Qt::Key_Return);
    settle();
    QVERIFY(run->isAboutKTWLoaded());
    FrmAboutKTW& upgrade = run->frmAboutKTW();
    QVERIFY(upgrade.isVisible());
    QTest::keyClick(&upgrade, Qt::Key_Escape);
    settle();
    QVERIFY(run->isAboutKTWLoaded() && upgrade.isVisible());
    const QString texts = upgrade.findChild<QLabel*>(QStringLiteral("Label4"))->text();
    QCOMPARE(texts, QStringLiteral("Available in main software retail stores or call ")
            + QString::fromUtf8(build::SalesPhone) + QStringLiteral(" to purchase direct."));
    QCOMPARE(upgrade.findChild<QTextEdit*>(QStringLiteral("Text1"))->toPlainText(),
        QStringLiteral("Upgrade your Kestova Mail Player\nto Kestova Viewer\nand play all video file "
                       "formats \n(AVI, MOV, MPG, MPE, DAT,\nFLI, FLC and more).\n"));
}

void TestAboutWindows::upgradeOkClosesBoth()
{
    test::TestRun run;
    run->frmAbout().cmdUpgrade()->click();
    run->frmAboutKTW().cmdOK()->click();
    settle();
    QVERIFY(!run->isAboutKTWLoaded());
    QVERIFY(!run->isAboutLoaded());
}

void TestAboutWindows::aboutOkLeavesUpgradeOpen()
{
    test::TestRun run;
    run->frmAbout().cmdUpgrade()->click();
    run->frmAbout().cmdOK()->click();
    settle();
    QVERIFY(!run->isAboutLoaded());
    QVERIFY(run->isAboutKTWLoaded() && run->frmAboutKTW().isVisible());
}

void TestAboutWindows::showingAgainDoesNotMoveIt()
{
    test::TestRun run;
    FrmAbout& about = run->frmAbout();
    about.move(10, 20);
    QCOMPARE(&run->frmAbout(), &about);
    run->frmAbout().show();
    QCOMPARE(about.pos(), QPoint(10, 20));
    // Closed from its title bar, it is unloaded and the next opening centres it again.
    about.close();
    settle();
    QVERIFY(!run->isAboutLoaded());
    verifyCentred(run->frmAbout());
}

void TestAboutWindows::holderMenu()
{
    test::TestRun run;
    FrmRes& res = run->frmRes();
    QVERIFY(!res.isVisible());
    QCOMPARE(res.mnuRoot()->title(), QStringLiteral("Size Popup"));
    const QStringList captions = { "&Full Screen", "&Original Size", "&Double Size", "&Half Size" };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(res.mnuSize(i)->text(), captions[i]);
        QCOMPARE(res.mnuSize(i)->isVisible(), i != 0);
        QCOMPARE(res.mnuSize(i)->isEnabled(), i != 0);
    }
}

QTEST_MAIN(TestAboutWindows)
#include "tst_about_windows.moc"
