#include "platform/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

namespace kestova {

static QMessageBox::Icon iconForStyle(int style)
{
    switch (style & 0x70) {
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

void QtDialogs::msgBox(const QString& text, int style, const QString& title)
{
    QMessageBox box(iconForStyle(style), title, text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("msgBox"));
    box.setAccessibleDescription(QStringLiteral("msgBox"));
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
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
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
