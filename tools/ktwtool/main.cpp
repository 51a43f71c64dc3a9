// ktwtool: the sender's side of a message file.
#include "platform/translations.h"
#include "tools/ktwtool/cli.h"

#include <QCoreApplication>
#include <QLocale>

#include <array>
#include <cstdio>

using namespace kestova::ktwtool;

namespace {

// The order here is the order in the overview. main finds a command by its name and passes it the
// arguments with that name still in front. The summaries are only marked for translation;
// overview() translates them, since no translation is loaded yet when this table is made.
constexpr std::array commands {
    Command { "pack",
        QT_TRANSLATE_NOOP("ktwtool", "write a scrambled message from NAME=VALUE records"), pack },
    Command { "show",
        QT_TRANSLATE_NOOP("ktwtool", "list a message's records as the player reads them"), show },
    Command { "scramble",
        QT_TRANSLATE_NOOP("ktwtool", "pass raw bytes through the scramble (either way)"),
        scramble },
    Command { "post",
        QT_TRANSLATE_NOOP("ktwtool", "leave a clip on a Post Office and write its message"), post },
};

QString overview()
{
    QString text = QCoreApplication::translate("ktwtool",
        "Usage: ktwtool COMMAND [OPTIONS] ...\n"
        "The sender's tool for Kestova Mail message files.\n\n"
        "Commands:\n");
    // A width of -10 pads the name on the right: pack gets six spaces. A name of ten characters or
    // more would run into its summary.
    for (const Command& command : commands)
        text += QStringLiteral("  %1%2\n")
                    .arg(QLatin1String(command.name), -10)
                    .arg(QCoreApplication::translate("ktwtool", command.summary));
    text += QCoreApplication::translate("ktwtool",
        "\nOptions:\n  -h, --help     this help\n  -v, --version  the version\n"
        "\n`ktwtool COMMAND --help` tells a command's own options.\n");
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ktwtool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTOVA_VERSION));
    // The texts are translated as they are built, so this has to come before overview() or a
    // command runs.
    kestova::installTranslations(app, QLocale(), kestova::QtTexts::With);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // value(0) gives an empty string when there are no arguments, where [0] would be out of range.
    // That empty string matches no command and ends in the overview on standard error with status
    // 2.
    const QString first = arguments.value(0);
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
    std::fputs(qPrintable(first.isEmpty()
                       ? overview()
                       : QCoreApplication::translate("ktwtool", "ktwtool: unknown command '%1'\n%2")
                             .arg(first, overview())),
        stderr);
    return Usage;
}
