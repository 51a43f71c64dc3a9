#pragma once

#include <QLoggingCategory>

#include <exception>

namespace kestova {

// One log category per subsystem, off below info unless QT_LOGGING_RULES turns them on
// ("kestova.*.debug=true"); the engine's own messages come at warning and above.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcMail)
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcPostOffice)
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
Q_DECLARE_LOGGING_CATEGORY(lcEngine)

// The category of the subsystem a source file belongs to, by the folder it lies in.
const QLoggingCategory& categoryOfSource(const char* file);

// Where in the source a call was made.
struct SourcePlace {
    const char* file;
    int line;
    const char* function;
};

// Notes, at debug level, a failure that a routine skips on purpose, where it was skipped.
void logSkippedFailure(const std::exception& failure, const SourcePlace& where);

} // namespace kestova
