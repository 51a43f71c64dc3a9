// The splash, About and Upgrade windows and the hidden holder window.
#include "build_settings.h"
#include "core/run.h"
#include "platform/twips.h"
#include "tests/support/scripted.h"
#include "ui/frm_about.h"
#include "ui/frm_about_ktw.h"
#include "ui/frm_res.h"
#include "ui/frm_splash.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

using namespace kestova;

namespace {

// Lets a closed window really go away, so that isLoaded() can be asked afterwards.
void settle()
{
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions pending when it is called outside an event loop,
    // so they are delivered here by name; the null receiver means those of every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window stands with equal margins left and right, and at top and bottom, of the screen.
void verifyCentred(const QWidget& window)
{
    const QSizeF screen = screenSizeTwips();
    // Equal margins make twice the left edge plus the width equal to the screen's width. An odd
    // remainder cannot be halved in whole pixels: 81 pixels on 1280 leave 1199, so the left margin
    // is 599 and the sum 1279. That one pixel is 15 twips at 96 dpi, hence the tolerance.
    QVERIFY(qAbs(twLeft(&window) * 2 + twWidth(&window) - screen.width()) <= 15);
    QVERIFY(qAbs(twTop(&window) * 2 + twHeight(&window) - screen.height()) <= 15);
}

} // namespace

// Each slot makes its own TestRun, so the windows one test opens or closes are not seen by the
// next.
class TestAboutWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splashIsItsPictureCentred();
    void aboutOpensCentredAtDesignSize();
    void enterOpensUpgradeAndEscClosesAboutAlone();
    void focusedOkTakesEnter();
    void upgradeTextsFitTheirBoxes();
    void upgradeOkClosesBoth();
    void aboutOkLeavesUpgradeOpen();
    void showingAgainDoesNotMoveIt();
    void holderMenu();
};

void TestAboutWindows::splashIsItsPictureCentred()
{
    test::TestRun run;
    FrmSplash& splash = frmSplash(run->windows());
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.size(), QSize(81, 81));
    verifyCentred(splash);
}

void TestAboutWindows::aboutOpensCentredAtDesignSize()
{
    test::TestRun run;
    FrmAbout& about = frmAbout(run->windows());
    QVERIFY(about.isVisible());
    QCOMPARE(about.windowTitle(), QStringLiteral("About Kestova Mail Player"));
    // In twips; at 96 dpi this is 324 x 229 pixels.
    QCOMPARE(QSizeF(twWidth(&about), twHeight(&about)), QSizeF(4860, 3435));
    verifyCentred(about);
}

void TestAboutWindows::enterOpensUpgradeAndEscClosesAboutAlone()
{
    test::TestRun run;
    FrmAbout& about = frmAbout(run->windows());
    // The key goes to the window itself and not to a button, so it is the window's default action
    // that is tried here.
    QTest::keyClick(&about, Qt::Key_Return);
    settle();
    // This must be asked before frmAboutKTW(), which loads the window when it is not there and
    // would hide that Enter did nothing.
    QVERIFY(run->windows().isLoaded<FrmAboutKTW>());
    FrmAboutKTW& upgrade = frmAboutKTW(run->windows());
    QVERIFY(upgrade.isVisible());
    QTest::keyClick(&upgrade, Qt::Key_Escape);
    settle();
    // isLoaded() stands first because `upgrade` would refer to a deleted window if Esc had closed
    // it.
    QVERIFY(run->windows().isLoaded<FrmAboutKTW>() && upgrade.isVisible());
    const QString texts = upgrade.findChild<QLabel*>(QStringLiteral("Label4"))->text();
    QCOMPARE(texts,
        QStringLiteral("Available in main software retail stores or call ")
            + QString::fromUtf8(build::SalesPhone) + QStringLiteral(" to purchase direct."));
    QCOMPARE(upgrade.findChild<QTextEdit*>(QStringLiteral("Text1"))->toPlainText(),
        QStringLiteral(
            "Upgrade your Kestova Mail Player\nto Kestova Viewer\nand play all video file "
            "formats \n(AVI, MOV, MPG, MPE, DAT,\nFLI, FLC and more).\n"));

    // Esc closes About as its OK does, and leaves the Upgrade window; a chord with Esc does not.
    QTest::keyClick(&about, Qt::Key_Escape, Qt::ShiftModifier);
    settle();
    QVERIFY(run->windows().isLoaded<FrmAbout>());
    QTest::keyClick(&about, Qt::Key_Escape);
    settle();
    QVERIFY(!run->windows().isLoaded<FrmAbout>());
    QVERIFY(run->windows().isLoaded<FrmAboutKTW>() && upgrade.isVisible());
}

// Enter follows the focus: on OK it closes About, and the default button must not open Upgrade as
// well.
void TestAboutWindows::focusedOkTakesEnter()
{
    test::TestRun run;
    FrmAbout& about = frmAbout(run->windows());
    about.activateWindow();
    // A widget gets the keyboard focus only in the active window, so the activation has to be
    // complete before the focus is looked at.
    QVERIFY(QTest::qWaitForWindowActive(&about));
    QTRY_VERIFY(about.cmdUpgrade()->hasFocus());
    // The Tab goes to whichever widget has the focus, here the Upgrade button, and so tests the
    // tab order between the two buttons.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(about.cmdOK()->hasFocus());
    QTest::keyClick(about.cmdOK(), Qt::Key_Return);
    settle();
    QVERIFY(!run->windows().isLoaded<FrmAbout>());
    QVERIFY(!run->windows().isLoaded<FrmAboutKTW>());
}

// Each text of the Upgrade window fits its box in the fonts at hand: every line shows whole,
// and the text box needs no scroll bar.
void TestAboutWindows::upgradeTextsFitTheirBoxes()
{
    test::TestRun run;
    FrmAboutKTW& upgrade = frmAboutKTW(run->windows());
    for (const char* name : { "Label1", "Label2", "Label4" }) {
        auto* label = upgrade.findChild<QLabel*>(QString::fromLatin1(name));
        // The text is measured with the label's own alignment and wrapping; without the wrap flag
        // a wrapped paragraph would be measured as one long line and seem too wide.
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed
            = label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
        // The second argument puts the label's name into the failure message, which the loop would
        // otherwise leave open.
        QVERIFY2(label->contentsRect().contains(needed), name);
    }
    auto* text = upgrade.findChild<QTextEdit*>(QStringLiteral("Text1"));
    QVERIFY(!text->verticalScrollBar()->isVisible() && !text->horizontalScrollBar()->isVisible());
    // Blocks count from 0, so number 4 is the fifth line, the last one with text. One layout line
    // in it means that it was not wrapped.
    const QTextBlock fifth = text->document()->findBlockByNumber(4);
    QCOMPARE(fifth.text(), QStringLiteral("FLI, FLC and more)."));
    QCOMPARE(fifth.layout()->lineCount(), 1);
    const QRectF fifthLine = text->document()->documentLayout()->blockBoundingRect(fifth);
    // The block's bottom is in document coordinates, which can be held against the viewport's
    // height because the text is not scrolled.
    QVERIFY(fifthLine.bottom() <= text->viewport()->height());
    // The five lines keep their design size where the fonts allow it.
    QVERIFY(text->font().pointSizeF() >= 7);
}

void TestAboutWindows::upgradeOkClosesBoth()
{
    test::TestRun run;
    // The first call of frmAbout() opens the window, so no separate step is needed before the
    // click.
    frmAbout(run->windows()).cmdUpgrade()->click();
    frmAboutKTW(run->windows()).cmdOK()->click();
    settle();
    QVERIFY(!run->windows().isLoaded<FrmAboutKTW>());
    QVERIFY(!run->windows().isLoaded<FrmAbout>());
}

void TestAboutWindows::aboutOkLeavesUpgradeOpen()
{
    test::TestRun run;
    frmAbout(run->windows()).cmdUpgrade()->click();
    // About is still loaded, so this gives the window whose Upgrade button was clicked and not a
    // new one.
    frmAbout(run->windows()).cmdOK()->click();
    settle();
    QVERIFY(!run->windows().isLoaded<FrmAbout>());
    QVERIFY(run->windows().isLoaded<FrmAboutKTW>() && frmAboutKTW(run->windows()).isVisible());
}

void TestAboutWindows::showingAgainDoesNotMoveIt()
{
    test::TestRun run;
    FrmAbout& about = frmAbout(run->windows());
    // Any place off the centre will do; a second centring would then show in the position.
    about.move(10, 20);
    // Addresses are compared, to see that asking again gives the same window and not a second one.
    QCOMPARE(&frmAbout(run->windows()), &about);
    frmAbout(run->windows()).show();
    QCOMPARE(about.pos(), QPoint(10, 20));
    // Closed from its title bar, it is unloaded and the next opening centres it again.
    about.close();
    // From here on `about` may refer to a deleted window, so the last check fetches the window
    // anew.
    settle();
    QVERIFY(!run->windows().isLoaded<FrmAbout>());
    verifyCentred(frmAbout(run->windows()));
}

// The window only holds the menu: its actions can be read without the window or the menu being
// shown.
void TestAboutWindows::holderMenu()
{
    test::TestRun run;
    FrmRes& res = frmRes(run->windows());
    QVERIFY(!res.isVisible());
    QCOMPARE(res.mnuRoot()->title(), QStringLiteral("Size Popup"));
    const QStringList captions = { "&Full Screen", "&Original Size", "&Double Size", "&Half Size" };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(res.mnuSize(i)->text(), captions[i]);
        // An action's visibility is its own property and does not depend on the menu being open.
        // Index 0, Full Screen, is hidden and disabled; 1 to 3 are offered.
        QCOMPARE(res.mnuSize(i)->isVisible(), i != 0);
        QCOMPARE(res.mnuSize(i)->isEnabled(), i != 0);
    }
}

// Widgets need a QApplication, which this macro creates before it runs the slots.
QTEST_MAIN(TestAboutWindows)
#include "tst_about_windows.moc"
