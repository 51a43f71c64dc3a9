#include "config/ftp_config_panel.h"

#include "build_settings.h"
#include "config/settings_store.h"
#include "core/texts.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/naming.h"
#include "platform/sound.h"
#include "platform/twips.h"
#include "ui/dialog_window.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace kestova {

namespace {

const QColor LightGrey(0xC0, 0xC0, 0xC0);
// A disabled box shows its text in dark grey, as a read-only box does: the mail host box is
// disabled for good, and the others once left, and their texts must stay legible.
const QColor DisabledText(0x40, 0x40, 0x40);

QFont arial(bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    // Set even when false: the panel's own font is bold and would otherwise pass its weight on to
    // the controls inside it.
    font.setBold(bold);
    return font;
}

QLineEdit* makeTextBox(QWidget* parent, const QString& name, double top)
{
    auto* box = new QLineEdit(parent);
    nameControl(box, name);
    // Rows are 360 apart and boxes 315 high, which leaves 45 between them: the box at 300 ends at
    // 615 and the next starts at 660.
    setTwGeometry(box, 1560, top, 3495, 315);
    box->setFont(arial());
    QPalette palette = box->palette();
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::Base, LightGrey);
    palette.setColor(QPalette::Disabled, QPalette::Text, DisabledText);
    box->setPalette(palette);
    box->setEnabled(false);
    return box;
}

void makeLabel(QWidget* parent, const QString& name, const QString& caption, double left,
    double top, double width, QLineEdit* buddy)
{
    auto* label = new QLabel(caption, parent);
    nameControl(label, name);
    // The callers choose left and width so that the captions end at 1455, which is 105 short of
    // the boxes at 1560: 360 + 1095, 120 + 1335 and 420 + 1035.
    setTwGeometry(label, left, top, width, 255);
    label->setFont(arial());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
}

QPushButton* makePanelButton(QWidget* parent, int index, const QString& caption, double left)
{
    QPushButton* button = makeCommandButton(
        parent, arrayName(QStringLiteral("cmd"), index), caption, left, 1830, 975, 315);
    button->setFont(arial());
    // Neither is the dialog's default button: Enter in the panel presses only a focused button.
    button->setAutoDefault(false);
    return button;
}

// Carries out a change of the store. When the store refuses it (a locked keyring, an unwritable
// file) and changes nothing, the user is told, and the answer is false.
bool stored(const ErrorReport& errors, const std::function<void()>& change)
{
    try {
        change();
        return true;
    } catch (const std::exception& failure) {
        errors.show(ApplicationErrorMessage(describe(failure)), MB_EXCLAMATION, ProgramTitle());
        return false;
    }
}

} // namespace

ClickBox::ClickBox(const QString& name, QWidget* parent)
    : QWidget(parent)
{
    nameControl(this, name);
}

void ClickBox::mousePressEvent(QMouseEvent* event)
{
    m_swallowRelease = false;
    event->accept();
}

void ClickBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // The mark is cleared whichever way the test goes. A release outside the box, after the
    // pointer was dragged off it, is no click.
    if (std::exchange(m_swallowRelease, false) || event->button() != Qt::LeftButton
        || !rect().contains(event->position().toPoint()))
        return;
    if (onClick)
        onClick();
}

void ClickBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends press, release, double click, release, so onClick has already run once and this
    // keeps the second release from running it again. It is set before the callback, which may
    // open a dialog and let that release in early.
    m_swallowRelease = true;
    if (onDoubleClick)
        onDoubleClick();
}

FraFTPHost::FraFTPHost(RegistryObject& registry, Dialogs& dialogs, ErrorReport errors,
    FtpConfig& config, QWidget* dialog)
    : QGroupBox(tr("FTP Host:"), dialog)
    , m_registry(registry)
    , m_dialogs(dialogs)
    , m_errors(std::move(errors))
    , m_config(config)
    , m_host(makeTextBox(this, QStringLiteral("txtFTPHost"), 300))
    , m_login(makeTextBox(this, QStringLiteral("txtFTPLogin"), 660))
    , m_password(makeTextBox(this, QStringLiteral("txtFTPPassword"), 1020))
    , m_mailHost(makeTextBox(this, QStringLiteral("txtFTPMailHost"), 1380))
    , m_ok(makePanelButton(this, 0, tr("&OK"), 2085))
    , m_cancel(makePanelButton(this, 1, tr("&Cancel"), 3570))
    // Beside them: forget the Post Office's recorded key, so that its next contact records the
    // key it shows then.
    , m_trustKey(makeCommandButton(
          this, QStringLiteral("cmdTrustKey"), tr("Trust New &Key"), 120, 1830, 1860, 315))
{
    nameControl(this, QStringLiteral("fraFTPHost"));
    setFont(arial(true));
    setTwGeometry(this, 195, 3000, 5430, 2670);
    // The panel covers the option buttons and OK while it is shown.
    setAutoFillBackground(true);
    makeLabel(this, QStringLiteral("Label4"), tr("&Host Name:"), 360, 360, 1095, m_host);
    makeLabel(this, QStringLiteral("Label3"), tr("&Login Name:"), 120, 720, 1335, m_login);
    makeLabel(this, QStringLiteral("Label1"), tr("Pass&word:"), 420, 1080, 1035, m_password);
    makeLabel(this, QStringLiteral("Label5"), tr("&Mail Host:"), 420, 1440, 1035, m_mailHost);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: %1; lineedit-password-character: 42; }"
                       "QLineEdit:disabled { color: %2; }")
            .arg(LightGrey.name(), DisabledText.name()));
    for (QLineEdit* box : { m_host, m_login, m_password })
        box->installEventFilter(this);
    setTabOrder(m_host, m_login);
    setTabOrder(m_login, m_password);
    setTabOrder(m_password, m_ok);
    setTabOrder(m_ok, m_cancel);
    setTabOrder(m_cancel, m_trustKey);
    m_trustKey->setFont(arial());
    m_trustKey->setAutoDefault(false);
    connect(m_trustKey, &QPushButton::clicked, this, &FraFTPHost::trustNewKey);
    connect(m_ok, &QPushButton::clicked, this, &FraFTPHost::ok);
    connect(m_cancel, &QPushButton::clicked, this, &FraFTPHost::closePanel);
    hide();
}

QString FraFTPHost::AccessPrompt()
{
    return tr("Please enter the Password to gain access to the FTP Host Information");
}

void FraFTPHost::showConfig()
{
    m_host->setText(m_config.Host);
    m_login->setText(m_config.Login);
    m_password->setText(m_config.Password);
    m_mailHost->setText(m_config.MailHost);
}

void FraFTPHost::openForEditing()
{
    show();
    // Enabled before the focus is set, since Qt gives no focus to a disabled widget. Boxes that
    // the event filter disabled in an earlier edit become editable again here.
    for (QLineEdit* box : { m_host, m_login, m_password })
        box->setEnabled(true);
    m_host->setFocus(Qt::OtherFocusReason);
}

void FraFTPHost::closePanel()
{
    hide();
    for (QLineEdit* box : { m_host, m_login, m_password })
        box->setEnabled(false);
}

void FraFTPHost::closeAndReturnFocus()
{
    closePanel();
    if (m_returnFocus)
        m_returnFocus->setFocus(Qt::OtherFocusReason);
}

void FraFTPHost::hidenClick()
{
    closeAndReturnFocus();
}

void FraFTPHost::hidenDblClick()
{
    const QString entry = m_dialogs.inputBox(AccessPrompt(), ProgramTitle(), true);
    if (entry == m_config.AccessPassword)
        openForEditing();
    else
        closeAndReturnFocus();
}

void FraFTPHost::ok()
{
    FtpConfig typed = m_config;
    typed.Host = m_host->text();
    typed.Login = m_login->text();
    typed.Password = m_password->text();
    typed.AccessPassword = QString::fromUtf8(build::DefaultAccessPassword);
    // A refusal leaves the panel open with the typed texts, so that the settings can be saved
    // again or left.
    if (!stored(m_errors, [&] { SaveFtpConfig(m_registry, typed); }))
        return;
    m_config = typed;
    closePanel();
}

QString FraFTPHost::KeyForgottenText(const QString& server)
{
    return tr("The key recorded for the Post Office %1 is forgotten.  The key it "
              "shows at the next contact will be recorded and trusted.")
        .arg(server);
}

void FraFTPHost::trustNewKey()
{
    const QString server = tlsServerOfHost(m_host->text());
    if (stored(m_errors, [&] { SaveRegValue(m_registry, tlsKeySetting(server), QString()); }))
        m_dialogs.msgBox(KeyForgottenText(server), MB_INFORMATION, ProgramTitle());
}

// A box can be edited only until the focus leaves it for another control; switching to another
// window or opening a popup does not count.
bool FraFTPHost::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Tab from the host box to the login box disables the host box, while switching to another
        // program gives ActiveWindowFocusReason and leaves it enabled. The cast holds because the
        // constructor installs this filter on line edits only.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            static_cast<QWidget*>(watched)->setEnabled(false);
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace kestova
