#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestova {

// The program's name in its help, its version and its messages on standard error, whatever the
// path it was started by.
inline constexpr char ProgramCommandName[] = "kestova-mail-player";

// What the player's command line asks for. `--help` and `--version` print to standard output;
// anything else names the file to open, whole: the words left once the options are taken,
// joined by blanks. A name that begins with "-" follows "--".
struct PlayerCommandLine {
    enum class Action { Open, Help, Version, Usage };
    Action action = Action::Open;
    QString path; // Open: the argument text
    QString output; // Help, Version: what goes to standard output; Usage: the error for stderr
};

// Reads the arguments, program name first. Needs a QCoreApplication for the program's name.
PlayerCommandLine parsePlayerCommandLine(const QStringList& arguments, const QString& version);

// On a Wayland session a client cannot place its own windows nor keep one above the others:
// where an X server is at hand as well (XWayland), the program runs on it. Gives the platform
// to set before the application starts, or nothing where the user chose one or there is no
// choice to make.
std::optional<QByteArray> preferredPlatform(const QProcessEnvironment& environment);

} // namespace kestova
