#pragma once

#include <QPoint>
#include <QString>

#include <optional>

class QMenu;
class QAction;
class QWidget;

namespace kestova {

// Message box styles: one OK button and an icon.
enum class MessageBoxStyle { MB_QUESTION = 32, MB_EXCLAMATION = 48, MB_INFORMATION = 64 };
using enum MessageBoxStyle;

// Message boxes, the input prompt, the Open and Save As dialogs and popup menus: everything that
// waits for the user. The program uses real Qt dialogs; unit tests answer them from a script.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A modal message box with one OK button; returns when the user closes it.
    virtual void msgBox(const QString& text, MessageBoxStyle style, const QString& title) = 0;

    // A modal input prompt; cancelling gives the empty text.
    virtual QString inputBox(const QString& prompt, const QString& title, bool masked) = 0;

    // The Open dialog: the chosen full path, or nothing when the user cancelled.
    virtual std::optional<QString> openFile(const QString& filter) = 0;

    // The Save As dialog: the chosen full path, or nothing when the user cancelled.
    virtual std::optional<QString> saveFile(const QString& initialDir, const QString& fileName) = 0;

    // Pops up a menu at a screen position and waits; gives the chosen action or nullptr.
    virtual QAction* popupMenu(QMenu* menu, const QPoint& globalPos) = 0;
};

class QtDialogs final : public Dialogs {
public:
    void msgBox(const QString& text, MessageBoxStyle style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, bool masked) override;
    std::optional<QString> openFile(const QString& filter) override;
    std::optional<QString> saveFile(const QString& initialDir, const QString& fileName) override;
    QAction* popupMenu(QMenu* menu, const QPoint& globalPos) override;
};

// Turns a filter of the form "Description|pattern|Description|pattern" into Qt's form.
QString qtFilter(const QString& filter);

} // namespace kestova
