#pragma once

#include <QString>

namespace kestova {

// The program's own texts that more than one part shows, as the user sees them.
QString ProgramTitle();
QString ApplicationErrorMessage(const QString& description);

// The texts of start-up's refusals.
QString UnsupportedFileMessage();
QString CorruptFileMessage();
QString FileDoesNotExistMessage();

} // namespace kestova
