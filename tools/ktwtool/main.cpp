// ktwtool: the sender's side of a message file.
#include "tools/ktwtool/cli.h"

#include <QCoreApplication>

#include <array>
#include <cstdio>

using namespace kestova::ktwtool;

namespace {

// Both the help text and the lookup in main go through this table, so a new command needs one row
// here, and the rows' order is the order users see.
constexpr std::array commands {
    Command { "pack", "write a scrambled message from NAME=VALUE records", pack },
    Command { "show", "list a message's records as the player reads them", show },
    Command { "scramble", "pass raw bytes through the scramble (either way)", scramble },
    Command { "post", "leave a clip on a Post Office and write its message", post },
};

QString overview()
{
    QString text = QStringLiteral("Usage: ktwtool COMMAND [OPTIONS] ...\n"
                                  "The sender's tool for Kestova Mail message files.\n\n"
                                  "Commands:\n");
    // The width of -10 pads on the right: "pack" gets six spaces, so the summaries line up as long
    // as a name stays under ten letters.
    for (const Command& command : commands)
        text += QStringLiteral("  %1%2\n")
                    .arg(QLatin1String(command.name), -10)
                    .arg(QLatin1String(command.summary));
    text += QStringLiteral("\nOptions:\n  -h, --help     this help\n  -v, --version  the version\n"
                           "\n`ktwtool COMMAND --help` tells a command's own options.\n");
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ktwtool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTOVA_VERSION));
    // Without the program's own name the subcommand's name comes first, as Command promises to
    // run.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // With no arguments value(0) gives an empty string, which matches no command and ends at the
    // bottom of main.
    const QString first = arguments.value(0);
    // Just the first argument is looked at, so "ktwtool show --help" reaches show and prints its
    // own help.
    if (first == QLatin1String("-h") || first == QLatin1String("--help")) {
        std::fputs(qPrintable(overview()), stdout);
        return Ok;
    }
    if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
        std::printf("ktwtool %s\n", KESTOVA_VERSION);
        return Ok;
    }
    for (const Command& command : commands) {
        if (first == QLatin1String(command.name))
            return command.run(arguments);
    }
    // Help that was asked for goes to standard output with Ok; here the same text answers a
    // mistake, so it goes to standard error with Usage.
    std::fputs(qPrintable(first.isEmpty() ? overview()
                                          : QStringLiteral("ktwtool: unknown command '%1'\n%2")
                                                .arg(first, overview())),
        stderr);
    return Usage;
}
