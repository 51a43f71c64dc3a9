// The FTP configuration panel on the Transport Complete dialog: opening it behind the access
// password, the boxes that lock when left, OK and Cancel, and the store it saves to.

#include "build_settings.h"
#include "config/ftp_config_panel.h"
#include "config/settings_store.h"
#include "platform/registry_store.h"
#include "platform/sound.h"
#include "postoffice/frm_asf_delete.h"
#include "tests/support/post_office_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

using namespace kestova;
using namespace kestova::test;

namespace {

// Drives the FTP settings panel of a message dialog through real widget events and checks the
// panel, the dialog's configuration and a scripted store after each action. A test opens a
// message, usually through prepare, and then builds a Shown, which puts the dialog on the screen
// with focus; that order matters because the message and the stored values must be there before
// the dialog is used. The panel is opened either by a double-click, which asks for the password,
// or directly by openForEditing, which asks nothing. Answers for the password prompt are queued
// beforehand, and prompts, messages, sounds and store accesses are read back from the run's
// scripted services.
const QList<std::pair<QByteArray, QByteArray>> Mail { { "ASR", "ftp://po.example/mh/clip.asf" },
    { "HOSTNAME", "po.example" }, { "LOGINNAME", "postman" }, { "PASSWORD", "s3cr3t" },
    { "MAILHOST", "mh" } };

// Its letter case and exact length matter: the wrong-password rows vary just these and must be
// refused.
const QString Access = QStringLiteral("ACCESS42");

// The dialog of a message with a valid configuration, on the screen and active.
struct Shown {
    // The window has to be active before a test goes on, because focus checks and typed keys
    // depend on it; showing alone does not guarantee that.
    explicit Shown(PostOfficeRun& t)
        : dialog(frmASFdelete(*t))
        , panel(*dialog.fraFTPHost())
    {
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }
    // Hides the dialog but does not delete it. A Shown is declared after its PostOfficeRun and so
    // is destroyed first, while the run is still alive.
    ~Shown() { dialog.hide(); }
    // Neither reference owns anything. The dialog has to stay declared before the panel, since
    // members are initialised in declaration order and the panel is taken from the dialog.
    FrmASFdelete& dialog;
    FraFTPHost& panel;
};

// Opens a message whose records carry a complete FTP configuration, so the panel starts closed
// with its boxes filled, then puts the access password into the scripted store. Call it before
// building a Shown.
void prepare(PostOfficeRun& t)
{
    t.openMessage(Mail);
    // This is the value that an entry at the double-click prompt is compared with. It belongs to
    // the store, not to the message's records.
    t.registry->values[settings::FtpHostAccessPassword] = Access;
}

// An open panel still has its mail host box disabled, so that box is checked the other way round.
// isVisible also needs a visible dialog, so this can hold only while a Shown exists.
bool editable(const FraFTPHost& panel)
{
    return panel.isVisible() && panel.txtFTPHost()->isEnabled() && panel.txtFTPLogin()->isEnabled()
        && panel.txtFTPPassword()->isEnabled() && !panel.txtFTPMailHost()->isEnabled();
}

// Not the opposite of editable: a panel with one box already locked satisfies neither. isHidden
// asks whether the panel itself was hidden, so a dialog that is merely off the screen would not
// pass for a closed panel.
bool closed(const FraFTPHost& panel)
{
    return panel.isHidden() && !panel.txtFTPHost()->isEnabled() && !panel.txtFTPLogin()->isEnabled()
        && !panel.txtFTPPassword()->isEnabled() && !panel.txtFTPMailHost()->isEnabled();
}

// A double-click as the window system delivers it: press, release, double-click, release.
void doubleClickHiden(FrmASFdelete& dialog)
{
    // The first press and release make an ordinary click, which closes an open panel by itself;
    // the double-click then has to ask for the password and open it again, and the last release
    // must not close it.
    QWidget* hiden = dialog.hiden();
    const QPoint at(3, 3);
    QTest::mousePress(hiden, Qt::LeftButton, {}, at);
    QTest::mouseRelease(hiden, Qt::LeftButton, {}, at);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, hiden->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack
    // and the password prompt has been answered before the final release is sent.
    QApplication::sendEvent(hiden, &doubleClick);
    QTest::mouseRelease(hiden, Qt::LeftButton, {}, at);
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs a slot with the one of the same
// name ending in _data, which supplies its rows. A new test has to be declared here to be run.
class TestConfigPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captions();
    void rightPasswordOpensThePanel();
    void doubleClickOnAnOpenPanelLeavesItOpen();
    void wrongPasswordClosesSilently_data();
    void wrongPasswordClosesSilently();
    void clickOnHidenClosesThePanel();
    void leftBoxLocks();
    void cancelKeepsTheTypedText();
    void escapePressesCancel();
    void enterPressesOnlyAFocusedPanelButton_data();
    void enterPressesOnlyAFocusedPanelButton();
    void okStoresTheSettings();
    void okThatTheStoreRefusesIsReported();
    void savedSettingsReachALaterRun();
    void trustNewKeyForgetsTheTypedHostsKey();
};

// Works on the dialog without showing it, since captions, fonts and alignment do not depend on
// visibility.
void TestConfigPanel::captions()
{
    PostOfficeRun t;
    prepare(t);
    FraFTPHost& panel = *frmASFdelete(*t).fraFTPHost();
    QCOMPARE(panel.title(), QStringLiteral("FTP Host:"));
    QCOMPARE(panel.font().family(), QStringLiteral("Arial"));
    QVERIFY(panel.font().bold());
    // The first of each pair is the Qt object name that findChild looks up, the second the caption
    // with its & mnemonic.
    const QList<std::pair<const char*, const char*>> labels { { "Label4", "&Host Name:" },
        { "Label3", "&Login Name:" }, { "Label1", "Pass&word:" }, { "Label5", "&Mail Host:" } };
    for (const auto& [name, caption] : labels) {
        auto* label = panel.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY(label);
        QCOMPARE(label->text(), QString::fromLatin1(caption));
        // Tests just the horizontal flag, so the vertical alignment may be anything.
        QVERIFY(label->alignment() & Qt::AlignRight);
        // Child widgets inherit the panel's bold font unless they set their own weight, so each
        // label has to switch bold off for itself.
        QVERIFY(!label->font().bold());
    }
    QCOMPARE(panel.cmd(0)->text(), QStringLiteral("&OK"));
    QCOMPARE(panel.cmd(1)->text(), QStringLiteral("&Cancel"));
    QLineEdit* password = panel.txtFTPPassword();
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // The masking character comes from the style and not from the line edit, so the style is asked
    // with the widget passed in; a style that masks with a dot would fail here.
    QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
        int('*'));
}

void TestConfigPanel::rightPasswordOpensThePanel()
{
    PostOfficeRun t;
    prepare(t);
    // The answer must be queued before the double-click, because the scripted prompt takes it
    // while the event is being handled.
    t.dialogs->inputAnswers.push_back(Access);
    Shown shown(t);
    doubleClickHiden(shown.dialog);
    // Comparing the whole list proves both the wording and that the question was asked once.
    QCOMPARE(t.dialogs->prompts,
        QStringList { QStringLiteral(
            "Please enter the Password to gain access to the FTP Host Information") });
    QVERIFY(editable(shown.panel));
    QTRY_VERIFY(shown.panel.txtFTPHost()->hasFocus());
    QVERIFY(t.dialogs->messages.isEmpty());
}

// The click that begins the double-click closes the panel, so it is the right password that has it
// open at the end, not the earlier openForEditing.
void TestConfigPanel::doubleClickOnAnOpenPanelLeavesItOpen()
{
    PostOfficeRun t;
    prepare(t);
    t.dialogs->inputAnswers.push_back(Access);
    Shown shown(t);
    shown.panel.openForEditing();
    doubleClickHiden(shown.dialog);
    // openForEditing asks nothing, so the single prompt belongs to the double-click.
    QCOMPARE(t.dialogs->prompts.size(), 1);
    QVERIFY(editable(shown.panel));
}

void TestConfigPanel::wrongPasswordClosesSilently_data()
{
    // The rows pin an exact comparison: another letter case is refused, and so is the right
    // password with a trailing blank, which shows that the entry is not trimmed.
    QTest::addColumn<QString>("entry");
    QTest::newRow("wrong") << "nothing like it";
    QTest::newRow("other letter case") << "access42";
    QTest::newRow("cancelled") << "";
    QTest::newRow("with a blank") << "ACCESS42 ";
}

void TestConfigPanel::wrongPasswordClosesSilently()
{
    QFETCH(QString, entry);
    PostOfficeRun t;
    prepare(t);
    t.dialogs->inputAnswers.push_back(entry);
    Shown shown(t);
    doubleClickHiden(shown.dialog);
    QCOMPARE(t.dialogs->prompts.size(), 1);
    QVERIFY(closed(shown.panel));
    // Silence is the point: a refused entry gives neither a message nor a sound, and the only
    // trace is the focus moving to the first option.
    QVERIFY(t.dialogs->messages.isEmpty());
    QVERIFY(t.sound->played.isEmpty());
    QTRY_VERIFY(shown.dialog.optSelect(0)->hasFocus());
}

void TestConfigPanel::clickOnHidenClosesThePanel()
{
    PostOfficeRun t;
    prepare(t);
    Shown shown(t);
    // Opening the panel directly keeps the prompt list empty, so the check below proves that
    // closing by a click never asks for the password.
    shown.panel.openForEditing();
    QTest::mouseClick(shown.dialog.hiden(), Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(closed(shown.panel));
    QVERIFY(t.dialogs->prompts.isEmpty());
    QTRY_VERIFY(shown.dialog.optSelect(0)->hasFocus());
}

// Walks the Tab order Host, Login, Password, OK and checks that a box locks when the focus leaves
// it and not before.
void TestConfigPanel::leftBoxLocks()
{
    PostOfficeRun t;
    prepare(t);
    Shown shown(t);
    shown.panel.openForEditing();
    // The keys below go to whichever widget has the focus, so typing before the Host box has it
    // would reach the wrong one.
    QTRY_VERIFY(shown.panel.txtFTPHost()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(":2121"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The message's HOSTNAME filled the box and the caret stood at its end, so typing \":2121\"
    // extends \"po.example\" instead of replacing it.
    QCOMPARE(shown.panel.txtFTPHost()->text(), QStringLiteral("po.example:2121"));
    QVERIFY(!shown.panel.txtFTPHost()->isEnabled());
    QVERIFY(shown.panel.txtFTPLogin()->hasFocus());
    // The password box has not been visited yet, so it must still be open to the user.
    QVERIFY(shown.panel.txtFTPPassword()->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(!shown.panel.txtFTPLogin()->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The mail host box is passed by: it can never take the focus.
    QVERIFY(shown.panel.cmd(0)->hasFocus());
    QVERIFY(!shown.panel.txtFTPPassword()->isEnabled());
    // With its boxes locked the panel still stays up, because OK and Cancel have to remain
    // reachable.
    QVERIFY(shown.panel.isVisible());
}

void TestConfigPanel::cancelKeepsTheTypedText()
{
    PostOfficeRun t;
    prepare(t);
    // Meant for the double-click further down; openForEditing does not use it up.
    t.dialogs->inputAnswers.push_back(Access);
    Shown shown(t);
    // A copy taken before editing, to compare with the dialog's configuration after Cancel.
    const FtpConfig loaded = shown.dialog.ftpConfig();
    shown.panel.openForEditing();
    shown.panel.txtFTPLogin()->setText(QStringLiteral("typed login"));
    shown.panel.cmd(1)->click();
    QVERIFY(closed(shown.panel));
    QCOMPARE(shown.dialog.ftpConfig(), loaded);
    // The store's log names each kind of access, so the absence of \"write\" proves that Cancel
    // saved nothing.
    QVERIFY(!t.registry->log.contains(QStringLiteral("write")));

    doubleClickHiden(shown.dialog);
    QVERIFY(editable(shown.panel));
    // Opening the panel again does not reload the boxes from the configuration, so text typed
    // before a Cancel comes back and a later OK saves it.
    QCOMPARE(shown.panel.txtFTPLogin()->text(), QStringLiteral("typed login"));
    shown.panel.cmd(0)->click();
    QCOMPARE(t.registry->values.value(settings::FtpLogin), QStringLiteral("typed login"));
}

void TestConfigPanel::escapePressesCancel()
{
    PostOfficeRun t;
    prepare(t);
    Shown shown(t);
    shown.panel.openForEditing();
    QTRY_VERIFY(shown.panel.txtFTPHost()->hasFocus());
    QTest::keyClick(shown.panel.txtFTPHost(), Qt::Key_Escape);
    QVERIFY(closed(shown.panel));
    // Escape has to stop at the panel: it closes that alone and leaves the dialog up.
    QVERIFY(shown.dialog.isVisible());
    QVERIFY(!t.registry->log.contains(QStringLiteral("write")));
}

// What Enter does, with the focus on each control it can reach: never the dialog's action.
enum class AfterEnter { Nothing, PanelSaved, PanelCancelled };
// Lets the enum travel through addColumn and QFETCH. It needs the complete enum and has to stand
// before the first use as a column type.
Q_DECLARE_METATYPE(AfterEnter)

void TestConfigPanel::enterPressesOnlyAFocusedPanelButton_data()
{
    // Holds Qt object names, which the test resolves with findChild; renaming a control breaks its
    // row at the QVERIFY there.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("panelOpen");
    QTest::addColumn<int>("key");
    QTest::addColumn<AfterEnter>("after");
    for (const char* option : { "optSelect(0)", "optSelect(1)", "optSelect(2)" })
        QTest::newRow(option) << option << false << int(Qt::Key_Return) << AfterEnter::Nothing;
    // Qt reports the keypad's Enter as Key_Enter and the main key as Key_Return, so a handler that
    // knows just one of them would fail one of these rows.
    QTest::newRow("keypad Enter on an option")
        << "optSelect(1)" << false << int(Qt::Key_Enter) << AfterEnter::Nothing;
    for (const char* box : { "txtFTPHost", "txtFTPLogin", "txtFTPPassword" })
        QTest::newRow(box) << box << true << int(Qt::Key_Return) << AfterEnter::Nothing;
    QTest::newRow("keypad Enter in a box")
        << "txtFTPLogin" << true << int(Qt::Key_Enter) << AfterEnter::Nothing;
    // Even the dialog's own OK button ignores Enter while it has the focus.
    QTest::newRow("OK under the open panel")
        << "cmdOK" << true << int(Qt::Key_Return) << AfterEnter::Nothing;
    QTest::newRow("panel OK") << "cmd(0)" << true << int(Qt::Key_Return) << AfterEnter::PanelSaved;
    QTest::newRow("panel Cancel") << "cmd(1)" << true << int(Qt::Key_Return)
                                  << AfterEnter::PanelCancelled;
}

void TestConfigPanel::enterPressesOnlyAFocusedPanelButton()
{
    QFETCH(QString, focus);
    QFETCH(bool, panelOpen);
    QFETCH(int, key);
    QFETCH(AfterEnter, after);
    PostOfficeRun t;
    // Mail is const and shared by the tests, so the extra record goes onto a copy.
    auto records = Mail;
    records.append(std::pair<QByteArray, QByteArray>("CANDOWNLOAD", "True"));
    t.openMessage(records);
    Shown shown(t);
    if (panelOpen)
        shown.panel.openForEditing();
    // Counts presses of the dialog's OK, which would start the transfer or delete the message.
    QSignalSpy action(shown.dialog.cmdOK(), &QPushButton::clicked);
    auto* control = shown.dialog.findChild<QWidget*>(focus);
    QVERIFY(control);
    control->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(control->hasFocus());
    // Cleared after the panel was opened, so a \"write\" found later can only come from the key
    // press.
    t.registry->log.clear();
    QTest::keyClick(control, Qt::Key(key));

    QCOMPARE(action.count(), 0);
    QVERIFY(t.process->starts.isEmpty());
    // The message file still being there shows that no action has consumed the message.
    QVERIFY(QFile::exists(t->message.gMailPath));
    QVERIFY(shown.dialog.isVisible());
    QCOMPARE(t.registry->log.contains(QStringLiteral("write")), after == AfterEnter::PanelSaved);
    // Saving and cancelling both close the panel, so it stays visible only in rows that opened it
    // and expect nothing; the option rows start with it closed and end so.
    QCOMPARE(shown.panel.isVisible(), after == AfterEnter::Nothing && panelOpen);
}

void TestConfigPanel::okStoresTheSettings()
{
    PostOfficeRun t;
    prepare(t);
    Shown shown(t);
    shown.panel.openForEditing();
    shown.panel.txtFTPHost()->setText(QStringLiteral("new.example"));
    // An emptied login is a legal value and must be stored like the others, not refused.
    shown.panel.txtFTPLogin()->setText(QString());
    shown.panel.txtFTPPassword()->setText(QStringLiteral("new pass"));
    t.registry->log.clear();
    shown.panel.cmd(0)->click();

    // The access password expected is the build's default, not the one prepare stored: OK writes
    // the dialog's whole configuration, including the two values that cannot be edited here.
    const FtpConfig expected { QStringLiteral("new.example"), QString(), QStringLiteral("new pass"),
        QString::fromUtf8(build::DefaultAccessPassword), QStringLiteral("mh") };
    QCOMPARE(shown.dialog.ftpConfig(), expected);
    QCOMPARE(t.registry->values.value(settings::FtpHost), expected.Host);
    QCOMPARE(t.registry->values.value(settings::FtpLogin), QString());
    QCOMPARE(t.registry->values.value(settings::FtpPassword), expected.Password);
    QCOMPARE(t.registry->values.value(settings::FtpHostAccessPassword), expected.AccessPassword);
    QCOMPARE(t.registry->values.value(settings::FtpMailHost), QStringLiteral("mh"));
    // One write for each of the five settings, changed or not. This also proves that the empty
    // login was written, since value() gives the same text for a missing entry.
    QCOMPARE(t.registry->log.count(QStringLiteral("write")), 5);
    QVERIFY(closed(shown.panel));
}

void TestConfigPanel::okThatTheStoreRefusesIsReported()
{
    PostOfficeRun t;
    prepare(t);
    // Just one of the five names is refused, so writes of the others may succeed first and have to
    // be undone for the comparison at the end to hold.
    t.registry->refusedName = settings::FtpPassword;
    const QMap<QString, QString> before = t.registry->values;
    Shown shown(t);
    const FtpConfig loaded = shown.dialog.ftpConfig();
    shown.panel.openForEditing();
    shown.panel.txtFTPHost()->setText(QStringLiteral("typed.example"));
    shown.panel.cmd(0)->click();
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(t.sound->played, (QList<QPair<QString, SoundFlags>> { { t->gErrorSound, SND_ASYNC } }));
    QCOMPARE(t.dialogs->messages.size(), 1);
    QVERIFY(t.dialogs->messages[0].text.contains(QStringLiteral("The keyring is locked.")));
    // Nothing changed: neither the store nor the run's settings; the typed text stays.
    QVERIFY(shown.panel.isVisible());
    QCOMPARE(shown.panel.txtFTPHost()->text(), QStringLiteral("typed.example"));
    QCOMPARE(shown.dialog.ftpConfig(), loaded);
    // (A value put back as missing reads as the empty text, as one never written does.)
    for (const QString& name : { settings::FtpHost, settings::FtpLogin, settings::FtpPassword,
             settings::FtpHostAccessPassword, settings::FtpMailHost })
        QCOMPARE(t.registry->values.value(name), before.value(name));
}

// The key of the Post Office that the Host box names (its port included) is forgotten; the
// other settings and another server's key stay.
void TestConfigPanel::trustNewKeyForgetsTheTypedHostsKey()
{
    PostOfficeRun t;
    prepare(t);
    // A server's key is stored under \"FtpKey \" followed by the host in lower case, a colon and
    // the port.
    t.registry->values[QStringLiteral("FtpKey post.example:2121")] = QStringLiteral("sha256//old=");
    // The same host on another port counts as another server, so this entry must survive.
    t.registry->values[QStringLiteral("FtpKey post.example:21")] = QStringLiteral("sha256//other=");
    const QMap<QString, QString> before = t.registry->values;
    Shown shown(t);
    shown.panel.openForEditing();
    QVERIFY(shown.panel.cmdTrustKey()->isVisible());
    // Lower-cased and joined with a colon this becomes post.example:2121, the first entry above.
    // The button works from the box's present text, without an OK before it.
    shown.panel.txtFTPHost()->setText(QStringLiteral("Post.Example 2121"));
    shown.panel.cmdTrustKey()->click();

    QCOMPARE(t.registry->values.value(QStringLiteral("FtpKey post.example:2121")), QString());
    // Removing the key from both maps lets the rest be compared whole, whether the entry was
    // deleted or blanked. It also shows that the typed host was not saved.
    QMap<QString, QString> others = t.registry->values;
    others.remove(QStringLiteral("FtpKey post.example:2121"));
    QMap<QString, QString> othersBefore = before;
    othersBefore.remove(QStringLiteral("FtpKey post.example:2121"));
    QCOMPARE(others, othersBefore);
    // value(0) gives an empty message when none was shown, so the comparison fails instead of
    // reading past the list.
    QCOMPARE(t.dialogs->messages.value(0).text,
        FraFTPHost::KeyForgottenText(QStringLiteral("post.example:2121")));
    QVERIFY(shown.panel.isVisible());
}

void TestConfigPanel::savedSettingsReachALaterRun()
{
    // No session bus: the settings file holds everything.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // These changes last for the rest of the process, so tests that run after this one see them
    // too.
    qunsetenv("DISPLAY");
    PostOfficeRun first;
    // The file-backed store has to be in place before the message is opened.
    first.useSettingsFile();
    first.openMessage({ { "ASR", "clip.asf" } });
    {
        Shown shown(first);
        // The message brings no FTP settings and the store has none, so the panel opens on its
        // own, without a double-click or openForEditing.
        QTRY_VERIFY(shown.panel.isVisible());
        shown.panel.txtFTPHost()->setText(QStringLiteral("127.0.0.1 2121"));
        shown.panel.txtFTPLogin()->setText(QStringLiteral("postman"));
        shown.panel.txtFTPPassword()->setText(QStringLiteral("s3cr3t"));
        shown.panel.cmd(0)->click();
    }

    PostOfficeRun later;
    // A fresh store object on the first run's file shares no memory with it, so whatever it
    // returns was really written out. The first run stays alive until the end, so its file is
    // still there.
    later->services().registry = std::make_unique<SettingsRegistry>(
        settings::KeyPath, settings::secretNames(), first.settingsFile());
    later.openMessage({ { "ASR", "clip.asf" } });
    const FtpConfig expected { QStringLiteral("127.0.0.1 2121"), QStringLiteral("postman"),
        QStringLiteral("s3cr3t"), QString::fromUtf8(build::DefaultAccessPassword), QString() };
    QCOMPARE(frmASFdelete(*later).ftpConfig(), expected);
}

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestConfigPanel)
#include "tst_config_panel.moc"
