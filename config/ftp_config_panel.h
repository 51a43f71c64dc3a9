#pragma once

#include "platform/error_report.h"

#include <QGroupBox>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace kestova {

class Dialogs;
class RegistryObject;
struct FtpConfig;

// A borderless box that tells its clicks and double-clicks, as the dialog's `hiden` does.
class ClickBox final : public QWidget {
    Q_OBJECT
public:
    ClickBox(const QString& name, QWidget* parent);
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The release that ends a double-click is no further click.
    bool m_swallowRelease = false;
};

// The FTP configuration panel `fraFTPHost`: shows and edits the dialog's access settings behind
// the access password and saves them to the settings store. MailHost is shown, never edited.
class FraFTPHost final : public QGroupBox {
    Q_OBJECT
public:
    // Asks through `dialogs`, keeps the settings in `registry`, and tells through `errors` when
    // the store refuses them.
    FraFTPHost(RegistryObject& registry, Dialogs& dialogs, ErrorReport errors, FtpConfig& config,
        QWidget* dialog);

    // Where the focus goes when a click on `hiden` or a wrong password closes the panel.
    void setReturnFocus(QWidget* widget) { m_returnFocus = widget; }

    // Puts Host, Login, Password and MailHost of the settings into the four boxes.
    void showConfig();
    void openForEditing();
    void closePanel();

    // The events of the dialog's `hiden` box.
    void hidenClick();
    void hidenDblClick();

    QLineEdit* txtFTPHost() const { return m_host; }
    QLineEdit* txtFTPLogin() const { return m_login; }
    QLineEdit* txtFTPPassword() const { return m_password; }
    QLineEdit* txtFTPMailHost() const { return m_mailHost; }
    QPushButton* cmd(int index) const { return index == 0 ? m_ok : m_cancel; }
    QPushButton* cmdTrustKey() const { return m_trustKey; }

    // The text told once the recorded key of `server` is forgotten.
    static QString KeyForgottenText(const QString& server);

    // The text of the access password prompt.
    static QString AccessPrompt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ok();
    void trustNewKey();
    void closeAndReturnFocus();

    RegistryObject& m_registry;
    Dialogs& m_dialogs;
    ErrorReport m_errors;
    FtpConfig& m_config;
    QWidget* m_returnFocus = nullptr;
    QLineEdit* m_host;
    QLineEdit* m_login;
    QLineEdit* m_password;
    QLineEdit* m_mailHost;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_trustKey;
};

} // namespace kestova
