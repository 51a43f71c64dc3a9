#include "postoffice/frm_asf_delete.h"

#include "config/ftp_config_panel.h"
#include "core/run.h"
#include "core/texts.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/naming.h"
#include "platform/private_files.h"
#include "platform/sound.h"
#include "platform/twips.h"
#include "platform/window_hints.h"
#include "postoffice/control_file.h"
#include "postoffice/ftp_transfer.h"
#include "postoffice/own_files.h"
#include "ui/caption_bar.h"
#include "ui/dialog_window.h"
#include "ui/frm_audio_stream.h"
#include "ui/picture.h"
#include "ui/window_effects.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kestova {

namespace {

enum Option : std::int16_t { Delete = 0, Save = 1, Download = 2 };

const char* const TwoSpaceTitle
    = QT_TRANSLATE_NOOP("kestova::FrmASFdelete", "Kestova  Mail Player");

// Only blanks count as empty space, as in the check of the configuration.
bool blank(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' '); });
}

// The clip's name as the Save As dialog proposes it: a name for a file in the folder the dialog
// opens. A message may name its clip with control characters (line breaks included), or as "."
// or ".."; those characters are left out, and such a name proposes nothing.
QString proposedName(QString clip)
{
    clip.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    if (clip == QLatin1String(".") || clip == QLatin1String(".."))
        return {};
    return clip;
}

void removeOrFail(const QString& path)
{
    QFile file(path);
    if (!file.remove())
        throw PlatformError(
            FileNotFoundError, QStringLiteral("%1: %2").arg(path, file.errorString()));
}

} // namespace

FrmASFdelete::FrmASFdelete(Run& run)
    : m_run(run)
    , m_caption(new CaptionBar(this))
    , m_form(new QWidget(this))
    , m_image1(new PictureBox(QStringLiteral("Image1"), m_form))
    , m_hiden(new ClickBox(QStringLiteral("hiden"), m_form))
    , m_label2(new QLabel(tr("You have viewed a Kestova Mail message.  Please select "
                             "one of the following:"),
          m_form))
    , m_optSelect { new QRadioButton(tr("&Delete Mail."), m_form), new QRadioButton(m_form),
        new QRadioButton(tr("&Download then delete."), m_form) }
    , m_cmdOK(makeCommandButton(m_form, QStringLiteral("cmdOK"), tr("&OK"), 2400, 1965, 975, 315))
    , m_fraFTPHost(new FraFTPHost(run.registry(), run.dialogs(), run.errors(), m_config, m_form))
{
    nameControl(this, QStringLiteral("frmASFdelete"));
    setWindowTitle(tr("Kestova Mail Transport Complete"));
    // A fixed dialog border with a title and no buttons in it: no close, minimise or maximise.
    // The dialog draws both itself, as window managers may add buttons to a frame of theirs.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setTwGeometry(m_form, 0, 0, 5865, 2610);
    const int captionHeight = m_caption->sizeHint().height();
    m_caption->setGeometry(DialogBorder, DialogBorder, m_form->width(), captionHeight);
    m_form->move(DialogBorder, DialogBorder + captionHeight);
    setFixedSize(
        m_form->width() + 2 * DialogBorder, m_form->height() + captionHeight + 2 * DialogBorder);

    setTwGeometry(m_image1, 270, 75, 480, 480);
    m_image1->setPicture(artwork(QStringLiteral("question"), QSize(32, 32)));
    setTwGeometry(m_hiden, 795, 0, 135, 165);
    // `hiden` paints nothing of its own: it is there to be clicked, not seen, on the dialog's
    // face and over the caption of the open panel alike.
    m_hiden->onClick = [this] { m_fraFTPHost->hidenClick(); };
    m_hiden->onDoubleClick = [this] { m_fraFTPHost->hidenDblClick(); };
    nameControl(m_label2, QStringLiteral("Label2"));
    setTwGeometry(m_label2, 900, 150, 3795, 420);
    m_label2->setWordWrap(true);
    for (int i = 0; i < 3; ++i) {
        nameControl(m_optSelect[i], arrayName(QStringLiteral("optSelect"), i));
        setTwGeometry(m_optSelect[i], 900, 630 + 450 * i, 3795, 450);
        connect(m_optSelect[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                m_selectedOption = static_cast<std::int16_t>(i);
        });
    }
    m_fraFTPHost->setReturnFocus(m_optSelect[0]);
    // `hiden` stays clickable above the open panel, whose top edge it overlaps.
    m_hiden->raise();
    // The dialog has no default button: Enter presses only the button that has the focus.
    m_cmdOK->setAutoDefault(false);
    connect(m_cmdOK, &QPushButton::clicked, this, &FrmASFdelete::cmdOKClick);
    load();
}

QString FrmASFdelete::InvalidConfigurationMessage()
{
    return tr("Your Configuration is invalid.  Click OK to update the Configuration.");
}

QString FrmASFdelete::SaveCaption(const QString& days)
{
    return tr("&Save the Kestova Mail for %1 days.").arg(days);
}

void FrmASFdelete::load()
{
    CenterForm(this);
    // Settings that cannot be read (a keyring that hangs or refuses, a damaged settings file)
    // must not keep the dialog away: the message would never be settled. The message's own
    // access records still serve where it carries them.
    try {
        m_config = LoadFtpConfig(m_run.registry(), m_run.message);
    } catch (const std::exception& failure) {
        m_config = MessageFtpConfig(m_run.message).value_or(FtpConfig {});
        m_settingsProblem = describe(failure);
    }
    setTwTop(m_fraFTPHost, 0);
    m_fraFTPHost->showConfig();
    m_fraFTPHost->closePanel();
    m_fraFTPHost->txtFTPMailHost()->setEnabled(false);
    m_selectedOption = Delete;
    m_optSelect[Delete]->setChecked(true);
    const MailIndex& index = m_run.message.mailIndex;
    m_optSelect[Download]->setVisible(
        index.CANDOWNLOAD && recordValue(m_run.message.gMailRecords, index.CANDOWNLOAD) == "True");
    m_optSelect[Save]->setText(SaveCaption(index.DAYSTOKEEP
            ? fromCodePage(recordValue(m_run.message.gMailRecords, index.DAYSTOKEEP))
            : QStringLiteral("3")));
}

// Activate comes once the dialog is on the screen.
void FrmASFdelete::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    applyWindowHints(this, { .movable = true, .skipTaskbar = true });
    if (!std::exchange(m_activated, true))
        QTimer::singleShot(0, this, &FrmASFdelete::activate);
}

void FrmASFdelete::paintEvent(QPaintEvent*)
{
    paintDialogBorder(this);
}

QString FrmASFdelete::UnreadableSettingsMessage(const QString& reason)
{
    return tr("The stored Post Office settings could not be read.  Click OK to update "
              "the Configuration.\r\n\r\n")
        + reason;
}

void FrmASFdelete::activate()
{
    const bool unreadable = m_settingsProblem.has_value();
    if (!unreadable && !blank(m_config.Host) && !blank(m_config.Login) && !blank(m_config.Password))
        return;
    m_run.errors().show(
        unreadable ? UnreadableSettingsMessage(*m_settingsProblem) : InvalidConfigurationMessage(),
        MB_EXCLAMATION, ProgramTitle());
    m_fraFTPHost->openForEditing();
}

// Esc presses the panel's Cancel while the panel is shown, and does nothing otherwise: the
// dialog has no way to close but its OK.
void FrmASFdelete::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        if (m_fraFTPHost->isVisible())
            m_fraFTPHost->cmd(1)->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        pressFocusedButton();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Enter in a text box or on an option button does nothing; on a button it presses that button,
// and while the panel is open only the panel's own buttons, never the OK it covers.
void FrmASFdelete::pressFocusedButton()
{
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (!button || !button->isVisible() || !button->isEnabled())
        return;
    if (m_fraFTPHost->isVisible() && !m_fraFTPHost->isAncestorOf(button))
        return;
    button->click();
}

void FrmASFdelete::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void FrmASFdelete::cmdOKClick()
{
    hide();
    bool closing = true;
    try {
        closing = carryOut();
    } catch (const std::exception& failure) {
        // A step that failed ends the action there; the program ends after the dialog.
        m_run.end().noteError();
        skipFailure([&] {
            m_run.errors().show(
                ApplicationErrorMessage(describe(failure)), MB_EXCLAMATION, ProgramTitle());
        });
    }
    if (closing)
        closingSteps();
}

bool FrmASFdelete::carryOut()
{
    switch (m_selectedOption) {
    case Delete:
        deleteMail();
        return true;
    case Save:
        saveMail();
        return true;
    default:
        return downloadThenDelete();
    }
}

void FrmASFdelete::reportFailure(const QString& text, const QString& title)
{
    m_run.errors().show(text, MB_EXCLAMATION, title);
}

// Writes the control file, uploads it under a new remote name and tells how that went.
void FrmASFdelete::sendControlFile(
    bool deleteClip, const QString& banner, const QString& failure, const QString& failureTitle)
{
    WriteControlFile(m_run, m_run.message, deleteClip);
    const QString remoteName = MakeRemoteName(m_run.clock());
    ShowTransferWindow(m_run.windows());
    SetStatusText(m_run.windows(), banner);
    const FtpOutcome sent = FtpSend(m_run, m_config, ControlFilePath(m_run), remoteName);
    ReportTransfer(m_run, sent);
    if (sent) {
        m_run.sound().sndPlaySound(m_run.gDoneSound, SND_ASYNC);
    } else {
        m_run.end().noteError();
        reportFailure(failure, failureTitle);
    }
}

void FrmASFdelete::deleteMail()
{
    QFile::remove(m_run.message.gMailPath);
    QFile::remove(ControlFilePath(m_run));
    sendControlFile(true, tr("Deleting file"), tr("Failed to delete mail file"), tr(TwoSpaceTitle));
}

void FrmASFdelete::saveMail()
{
    QFile::remove(ControlFilePath(m_run));
    sendControlFile(false, tr("Saving file"), tr("Failed to Save mail file"), tr(TwoSpaceTitle));
}

bool FrmASFdelete::downloadThenDelete()
{
    const QString clip = fromCodePage(
        AfterLastSlash(recordValue(m_run.message.gMailRecords, m_run.message.mailIndex.ASR)));
    const std::optional<QString> target = askTarget(proposedName(clip));
    if (!target)
        return false;
    ShowTransferWindow(m_run.windows());
    SetStatusText(m_run.windows(), tr("Downloading file"));
    if (!download(*target, clip)) {
        // Nothing is sent and nothing deleted: the message and the clip stay as they were.
        m_run.end().noteError();
        reportFailure(tr("Failed to download file"), ProgramTitle());
        return true;
    }
    doEvents();
    removeOrFail(m_run.message.gMailPath);
    sendControlFile(true, tr("Deleting file"), tr("Failed to delete mail file"), ProgramTitle());
    removeOrFail(ControlFilePath(m_run));
    return true;
}

// The Save As answer, asked again for as long as it names one of the program's own files;
// nothing when the user cancelled.
std::optional<QString> FrmASFdelete::askTarget(const QString& proposal)
{
    for (;;) {
        const std::optional<QString> target = m_run.dialogs().saveFile(DownloadFolder(), proposal);
        if (!target || QFileInfo(*target).fileName().isEmpty())
            return std::nullopt;
        if (!IsProgramOwnFile(m_run, m_run.message, *target))
            return target;
        reportFailure(OwnFileRefusal(*target), ProgramTitle());
    }
}

// The clip arrives under a temporary name beside the target and replaces the target only once
// the download has succeeded, so a failed download leaves the user's file as it was.
bool FrmASFdelete::download(const QString& target, const QString& clip)
{
    QTemporaryFile part(QFileInfo(target).absolutePath() + QStringLiteral("/.kestova-XXXXXX"));
    if (!part.open())
        throw PlatformError(
            PathFileAccessError, QStringLiteral("%1: %2").arg(target, part.errorString()));
    part.close();
    const RemoveOnInterrupt partial(m_run, part.fileName());
    const FtpOutcome received = FtpReceive(m_run, m_config, part.fileName(), clip);
    ReportTransfer(m_run, received);
    if (!received)
        return false;
    // The clip becomes a file like any the user makes.
    part.setPermissions(newFilePermissions());
    if (std::rename(
            QFile::encodeName(part.fileName()).constData(), QFile::encodeName(target).constData())
        != 0)
        throw PlatformError(PathFileAccessError, tr("%1 cannot be replaced.").arg(target));
    part.setAutoRemove(false);
    return true;
}

void FrmASFdelete::closingSteps()
{
    skipFailure([&] { frmAudioStream(m_run.windows()).timer1()->stop(); });
    skipFailure([&] { MakeNotTopmost(&frmAudioStream(m_run.windows())); });
    m_run.windows().unload<FrmASFdelete>();
}

FrmASFdelete& frmASFdelete(Run& run)
{
    return run.windows().load<FrmASFdelete>(run);
}

} // namespace kestova
