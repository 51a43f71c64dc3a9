#include "platform/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QWindow>

#include <algorithm>

namespace kestova {

static QMessageBox::Icon iconForStyle(MessageBoxStyle style)
{
    switch (style) {
    case MB_QUESTION:
        return QMessageBox::Question;
    case MB_EXCLAMATION:
        return QMessageBox::Warning;
    case MB_INFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Whether one of the program's windows stands in the always-on-top layer (the transfer banner,
// the player window after a size change).
static bool anyWindowOnTop()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && window->windowHandle()
            && window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

// The width a window needs for the window manager to show `title` whole in its title bar: the
// title in the bold face that title bars use, beside the room of the frame's icon and buttons.
// Title bars commonly use a smaller face than the application's, so the measure errs wide.
static int titleBarWidth(const QString& title, const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    constexpr int FrameButtons = 5; // the window's icon, minimise, maximise, close and a margin
    return metrics.horizontalAdvance(title) + FrameButtons * (metrics.height() + 8);
}

// A message box is laid out for its text alone; a spacer across its grid keeps it as wide as
// its title needs.
static void widenForTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int width = titleBarWidth(box.windowTitle(), box.font());
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0,
                      QSizePolicy::Minimum, QSizePolicy::Fixed),
        grid->rowCount(), 0, 1, grid->columnCount());
}

void QtDialogs::msgBox(const QString& text, MessageBoxStyle style, const QString& title)
{
    QMessageBox box(iconForStyle(style), title, text, QMessageBox::Ok);
    widenForTitle(box);
    box.setObjectName(QStringLiteral("msgBox"));
    box.setAccessibleDescription(QStringLiteral("msgBox"));
    // A message waits for its OK: no window of the program may cover it.
    if (anyWindowOnTop())
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title, bool masked)
{
    QInputDialog dialog;
    dialog.setObjectName(QStringLiteral("inputBox"));
    dialog.setAccessibleDescription(QStringLiteral("inputBox"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<QString> QtDialogs::openFile(const QString& filter)
{
    QFileDialog dialog;
    dialog.setObjectName(QStringLiteral("cmdialog"));
    dialog.setAccessibleDescription(QStringLiteral("cmdialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that does not exist comes back as typed: the caller checks it and says so.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The filter shows its description only, as it is written, not Qt's added pattern.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(qtFilter(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::saveFile(const QString& initialDir, const QString& fileName)
{
    QFileDialog dialog;
    dialog.setObjectName(QStringLiteral("cmdlgASFdelete"));
    dialog.setAccessibleDescription(QStringLiteral("cmdlgASFdelete"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(initialDir);
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QAction* QtDialogs::popupMenu(QMenu* menu, const QPoint& globalPos)
{
    return menu->exec(globalPos);
}

} // namespace kestova
