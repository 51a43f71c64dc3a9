#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace kestova::ktwtool {

// Exit statuses of every subcommand.
enum Exit : int { Ok = 0, Failed = 1, Usage = 2 };

// One subcommand: its name, a line for the overview, and what runs it on its own arguments
// (the first of them the subcommand's name).
struct Command {
    const char* name;
    const char* summary;
    int (*run)(const QStringList& arguments);
};

// Parses a subcommand's arguments. `--help` prints the subcommand's help to standard output;
// a usage error is told on standard error. Gives the status to exit with, or -1 to go on.
int parseCommand(QCommandLineParser& parser, const QStringList& arguments, const QString& usage);

// Prints "ktwtool: TEXT" on standard error and gives `status`.
int fail(const QString& text, int status = Failed);

int pack(const QStringList& arguments);
int show(const QStringList& arguments);
int scramble(const QStringList& arguments);
int post(const QStringList& arguments);

} // namespace kestova::ktwtool
