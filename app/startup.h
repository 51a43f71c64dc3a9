#pragma once

#include <QString>

namespace kestova {

class Run;

enum class InputKind { Stream, Message, Unsupported };

// The kind of input, by the last three characters of the path, upper-cased.
InputKind KindOf(const QString& path);

// The last three characters of a path, upper-cased; a shorter path whole.
QString LastThreeUpper(const QString& path);

// The program's start: never returns; the run ends in ShutDown or another end of the program.
[[noreturn]] void StartUp(Run& run, const QString& commandLine);

// The one way out: stops the control, closes the windows, settles a message's clip with the
// Post Office and ends the program.
[[noreturn]] void ShutDown(Run& run);

// The full path of an existing message file chosen in the Open dialog, or "" when cancelled.
QString ChooseMailFile(Run& run);

void ShowVideoWindow(Run& run);
void HideVideoWindow(Run& run);

// The texts of this part, as the user sees them.
QString UnsupportedFileMessage();
QString CorruptFileMessage();
QString FileDoesNotExistMessage();
QString ApplicationErrorMessage(const QString& description);
QString ProgramTitle();

} // namespace kestova
