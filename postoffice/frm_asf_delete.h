#pragma once

#include "config/settings_store.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;

namespace kestova {

class Run;
class CaptionBar;
class ClickBox;
class FraFTPHost;
class PictureBox;

// The Transport Complete dialog: what the Post Office shall do with the message's clip (delete
// it, keep it, or download it and then delete it), carried out as one transaction when OK is
// pressed. It holds the run's access settings and the configuration panel.
class FrmASFdelete : public QDialog {
    Q_OBJECT
public:
    explicit FrmASFdelete(Run& run);

    FtpConfig& ftpConfig() { return m_config; }
    std::int16_t selectedOption() const { return m_selectedOption; }

    QRadioButton* optSelect(int index) const { return m_optSelect[index]; }
    QPushButton* cmdOK() const { return m_cmdOK; }
    QWidget* form() const { return m_form; }
    ClickBox* hiden() const { return m_hiden; }
    FraFTPHost* fraFTPHost() const { return m_fraFTPHost; }

    // The check when the dialog becomes active: an incomplete configuration opens the panel.
    void activate();

    // The texts of the dialog, as the user sees them.
    static QString InvalidConfigurationMessage();
    static QString SaveCaption(const QString& days);
    static QString UnreadableSettingsMessage(const QString& reason);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    void pressFocusedButton();
    void cmdOKClick();
    // Carries out the chosen action; false when the user cancelled before anything was done.
    bool carryOut();
    void deleteMail();
    void saveMail();
    bool downloadThenDelete();
    std::optional<QString> askTarget(const QString& proposal);
    void sendControlFile(bool deleteClip, const QString& banner, const QString& failure,
        const QString& failureTitle);
    bool download(const QString& target, const QString& clip);
    void reportFailure(const QString& text, const QString& title);
    void closingSteps();

    Run& m_run;
    FtpConfig m_config;
    std::int16_t m_selectedOption = 0;
    bool m_activated = false;
    // Why the stored settings could not be read at load; nothing when they were.
    std::optional<QString> m_settingsProblem;

    CaptionBar* m_caption;
    // The dialog's face, inside its border and below its caption: the controls' positions are
    // relative to it.
    QWidget* m_form;
    PictureBox* m_image1;
    ClickBox* m_hiden;
    QLabel* m_label2;
    QRadioButton* m_optSelect[3];
    QPushButton* m_cmdOK;
    FraFTPHost* m_fraFTPHost;
};

// The run's Transport Complete dialog, loaded on its first use.
FrmASFdelete& frmASFdelete(Run& run);

} // namespace kestova
