/*
 * Parses a subcommand's options and reports errors, using the exit statuses in Exit. A caller adds
 * its own options to the parser first, then calls parseCommand, and goes on only if that gives -1.
 */
#include "tools/ktwtool/cli.h"

#include <QCoreApplication>

#include <cstdio>

namespace kestova::ktwtool {

int fail(const QString& text, int status)
{
    std::fprintf(stderr, "ktwtool: %s\n", qPrintable(text));
    return status;
}

int parseCommand(QCommandLineParser& parser, const QStringList& arguments, const QString& usage)
{
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
        QCoreApplication::translate("ktwtool", "This command's help."));
    parser.addOption(help);
    // The parser skips arguments[0], here the subcommand's name. parse() hands an error back,
    // where process() would end the program.
    if (!parser.parse(arguments))
        return fail(parser.errorText() + QStringLiteral("\n") + usage, Usage);
    if (parser.isSet(help)) {
        // Qt's text starts with "Usage: " and the program as it was called; name the command.
        QString text = parser.helpText();
        const QString called = QCoreApplication::translate("QCommandLineParser", "Usage: %1")
                                   .arg(QCoreApplication::arguments().value(0));
        if (text.startsWith(called))
            text.replace(0, called.size(),
                QCoreApplication::translate("QCommandLineParser", "Usage: %1")
                    .arg(QStringLiteral("ktwtool ") + arguments.value(0)));
        std::fputs(qPrintable(text), stdout);
        return Ok;
    }
    return -1;
}

} // namespace kestova::ktwtool
