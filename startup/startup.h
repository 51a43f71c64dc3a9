#pragma once

#include <QString>

namespace kestova {

class Run;

// The program's start: never returns; the run ends in ShutDown or another end of the program.
// It connects ShutDown to the end of the run.
[[noreturn]] void StartUp(Run& run, const QString& commandLine);

// The one way out: stops the control, closes the windows, settles a message's clip with the
// Post Office and ends the program.
[[noreturn]] void ShutDown(Run& run);

// Ends the run in ShutDown when the run's end is asked for.
void ConnectShutDown(Run& run);

// The full path of an existing message file chosen in the Open dialog, or "" when cancelled.
QString ChooseMailFile(Run& run);

} // namespace kestova
