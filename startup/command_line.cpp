/*
 * Reads the command line into a single action with its text, and advises on the window platform.
 * Neither function prints, exits or changes the environment: the caller acts on what they return.
 */
#include "startup/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace kestova {

namespace {

// Qt's help starts "Usage: " (in the user's language) with the path the program was started by.
QString withProgramName(QString help)
{
    const QStringList arguments = QCoreApplication::arguments();
    const auto usage = [](const QString& program) {
        return QCoreApplication::translate("QCommandLineParser", "Usage: %1").arg(program);
    };
    const QString called = usage(arguments.value(0));
    // Only the start is replaced, so "Usage: /opt/k/kestova-mail-player [options]" loses its
    // folder and the rest stays. Without the isEmpty test, an empty list would make `called` a
    // bare "Usage: ", which matches the start of any such help.
    if (!arguments.isEmpty() && help.startsWith(called))
        help.replace(0, called.size(), usage(QLatin1String(ProgramCommandName)));
    return help;
}

} // namespace

PlayerCommandLine parsePlayerCommandLine(const QStringList& arguments, const QString& version)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("kestova::CommandLine",
        "Plays a Kestova Mail message (.ktw) or a stream file (.asf). Without a file, asks "
        "for a message in an Open dialog."));
    // Qt's own help option would also offer Qt's options, which the player does not take.
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
        QCoreApplication::translate("kestova::CommandLine", "Displays this help."));
    parser.addOption(help);
    const QCommandLineOption showVersion = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
        QCoreApplication::translate("kestova::CommandLine",
            "The message or stream file to play; after \"--\" when its name begins "
            "with \"-\"."),
        QStringLiteral("[--] [file]"));

    PlayerCommandLine result;
    // parse, unlike process, reports an error instead of ending the program. It is tested first,
    // so an unknown option beside --help gives the usage error; help in turn wins over version.
    if (!parser.parse(arguments)) {
        result.action = PlayerCommandLine::Action::Usage;
        result.output = parser.errorText()
            + QCoreApplication::translate("kestova::CommandLine", "\nTry \"%1 --help\".\n")
                  .arg(QLatin1String(ProgramCommandName));
    } else if (parser.isSet(help)) {
        result.action = PlayerCommandLine::Action::Help;
        result.output = withProgramName(parser.helpText());
    } else if (parser.isSet(showVersion)) {
        result.action = PlayerCommandLine::Action::Version;
        result.output
            = QStringLiteral("%1 %2\n").arg(QLatin1String(ProgramCommandName), version);
    } else {
        // A name with a blank typed without quotation marks arrives as two words, my and clip.ktw,
        // and becomes "my clip.ktw" again. With no words the path is empty and the action stays
        // Open.
        result.path = parser.positionalArguments().join(u' ');
    }
    return result;
}

std::optional<QByteArray> preferredPlatform(const QProcessEnvironment& environment)
{
    // A variable that is set but empty counts as not set.
    const auto isSet
        = [&](const char* name) { return !environment.value(QString::fromLatin1(name)).isEmpty(); };
    if (isSet("QT_QPA_PLATFORM"))
        return std::nullopt;
    const bool wayland = isSet("WAYLAND_DISPLAY")
        || environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    // Both displays are needed: WAYLAND_DISPLAY=wayland-0 with DISPLAY=:0 gives "xcb", while a
    // Wayland session without DISPLAY gives nothing, as xcb would have no server to reach.
    if (wayland && isSet("DISPLAY"))
        return QByteArrayLiteral("xcb");
    return std::nullopt;
}

} // namespace kestova
