/*
 * Defines the log categories and sends a skipped failure to one of them, chosen by the folders in
 * its source path. skipFailure() passes the place of its call, categoryOfSource() picks the
 * category from the file name, and the text is built only when that category has debug output on.
 */
#include "platform/log.h"

#include "platform/errors.h"

#include <QByteArrayView>

namespace kestova {

Q_LOGGING_CATEGORY(lcApp, "kestova.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStartup, "kestova.startup", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCore, "kestova.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMail, "kestova.mail", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlayback, "kestova.playback", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "kestova.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPostOffice, "kestova.postoffice", QtInfoMsg)
Q_LOGGING_CATEGORY(lcConfig, "kestova.config", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "kestova.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDesktop, "kestova.desktop", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEngine, "kestova.engine", QtWarningMsg)

const QLoggingCategory& categoryOfSource(const char* file)
{
    struct Folder {
        const char* name;
        const QLoggingCategory& (*category)();
    };
    static constexpr Folder folders[] = { { "app", lcApp }, { "startup", lcStartup },
        { "core", lcCore }, { "mail", lcMail }, { "playback", lcPlayback }, { "ui", lcUi },
        { "postoffice", lcPostOffice }, { "config", lcConfig }, { "platform", lcPlatform },
        { "desktop", lcDesktop } };
    // The file's own folder, or its parent's: ui/controls/ belongs to ui.
    const QByteArrayView path(file);
    qsizetype end = path.lastIndexOf('/');
    // For "src/ui/controls/a.cpp" the first pass tries "controls" and the second finds "ui". A
    // bare file name has no slash, so end is -1 and the loop is skipped.
    for (int level = 0; level < 2 && end > 0; ++level) {
        const QByteArrayView parent = path.first(end);
        end = parent.lastIndexOf('/');
        // With no slash left end is -1, so sliced(0) takes the whole remainder: "ui/a.cpp" gives
        // "ui".
        const QByteArrayView folder = parent.sliced(end + 1);
        for (const Folder& known : folders) {
            if (folder == QByteArrayView(known.name))
                return known.category();
        }
    }
    return lcApp();
}

void logSkippedFailure(const std::exception& failure, const SourcePlace& where)
{
    const QLoggingCategory& category = categoryOfSource(where.file);
    // The logger is built by hand because qCDebug would record this line instead of the place of
    // the skipped step.
    if (category.isDebugEnabled())
        QMessageLogger(where.file, where.line, where.function, category.categoryName()).debug()
            << "skipped a failing step:" << describe(failure);
}

} // namespace kestova
