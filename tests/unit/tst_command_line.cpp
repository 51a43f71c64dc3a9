// The player's command line: its options, the file's name as the words left once the options
// are taken, "--" before a name with a dash; and the platform chosen on a Wayland session.
#include "startup/command_line.h"

#include <QtTest>

using namespace kestova;

// Lets QtTest keep an Action in a data column and fetch it again by type; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(PlayerCommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest pairs the slots by name: parse_data() fills the table, then parse() runs once for
    // each row. platform_data() and platform() work likewise.
    void parse_data();
    void parse();
    void helpAndVersionText();
    void platform_data();
    void platform();
};

void TestCommandLine::parse_data()
{
    using Action = PlayerCommandLine::Action;
    // The names and types of the columns must agree with the QFETCH and QTEST uses in parse(),
    // which look them up at run time.
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("path");
    QTest::newRow("no file") << QStringList() << Action::Open << "";
    QTest::newRow("a file") << QStringList { "/mail/hello.ktw" } << Action::Open
                            << "/mail/hello.ktw";
    // The words of an unquoted name with blanks are joined again, as the whole argument text.
    QTest::newRow("words joined") << QStringList { "my", "clip.asf" } << Action::Open
                                  << "my clip.asf";
    // The quotation marks are part of the word itself here, and the parser leaves them in the
    // path.
    QTest::newRow("quotes kept") << QStringList { "\"clip.asf\"" } << Action::Open
                                 << "\"clip.asf\"";
    QTest::newRow("dash after --")
        << QStringList { "--", "-clip.asf" } << Action::Open << "-clip.asf";
    // After "--" nothing is taken as an option, so "--help" becomes the first word of the name and
    // is joined to "x.asf" with a blank.
    QTest::newRow("option-like words after --")
        << QStringList { "--", "--help", "x.asf" } << Action::Open << "--help x.asf";
    QTest::newRow("--help") << QStringList { "--help" } << Action::Help << "";
    // An option counts after a file name too, and the path is then left empty.
    QTest::newRow("-h with a file") << QStringList { "clip.asf", "-h" } << Action::Help << "";
    QTest::newRow("--version") << QStringList { "--version" } << Action::Version << "";
    QTest::newRow("-v") << QStringList { "-v" } << Action::Version << "";
    QTest::newRow("unknown option") << QStringList { "--frobnicate" } << Action::Usage << "";
    // Without "--" the leading dash makes the word an option, and an unknown one.
    QTest::newRow("a dash name without --") << QStringList { "-clip.asf" } << Action::Usage << "";
    // Qt's own options are not the player's: Qt is never given the command line.
    QTest::newRow("Qt's option") << QStringList { "-platform", "xcb" } << Action::Usage << "";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, words);
    // The first word stands for the program's own path, as in argv, and must not turn up in the
    // parsed file name; the words of the row follow it.
    const PlayerCommandLine line = parsePlayerCommandLine(
        QStringList { "/usr/lib/kestova-mail/kestova-mail-player" } + words, "1.2.3");
    QTEST(line.action, "action");
    QTEST(line.path, "path");
}

void TestCommandLine::helpAndVersionText()
{
    const QString program = QStringLiteral("/opt/kestova-mail-player");
    const PlayerCommandLine version = parsePlayerCommandLine({ program, "--version" }, "1.2.3");
    QCOMPARE(version.output, "kestova-mail-player 1.2.3\n");
    const PlayerCommandLine help = parsePlayerCommandLine({ program, "--help" }, "1.2.3");
    // Named by its command, not by the path this process was started by.
    QVERIFY2(help.output.startsWith(QStringLiteral("Usage: kestova-mail-player [options] [--] [file]")),
        qPrintable(help.output));
    QVERIFY(help.output.contains(QStringLiteral("--version")));
    // Only the player's own options are offered.
    QVERIFY(!help.output.contains(QStringLiteral("--help-all")));
    // The text for a wrong option has to name that option and point to --help.
    const PlayerCommandLine usage = parsePlayerCommandLine({ program, "--bogus" }, "1.2.3");
    QVERIFY(usage.output.contains(QStringLiteral("bogus")));
    QVERIFY(usage.output.contains(QStringLiteral("kestova-mail-player --help")));
}

void TestCommandLine::platform_data()
{
    // Each setting is written as NAME=value. An empty platform means that none is preferred and
    // the choice is left to Qt.
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("platform");
    QTest::newRow("X11 session") << QStringList { "DISPLAY=:0", "XDG_SESSION_TYPE=x11" } << "";
    QTest::newRow("Wayland with XWayland")
        << QStringList { "DISPLAY=:1", "WAYLAND_DISPLAY=wayland-0" } << "xcb";
    // Either sign of a Wayland session is enough, the display variable or the session type, as
    // long as DISPLAY tells of an X server.
    QTest::newRow("Wayland session type with XWayland")
        << QStringList { "DISPLAY=:1", "XDG_SESSION_TYPE=wayland" } << "xcb";
    // Without DISPLAY there is no X server for xcb to connect to, so it must not be chosen.
    QTest::newRow("Wayland without an X server")
        << QStringList { "WAYLAND_DISPLAY=wayland-0" } << "";
    // A platform set in the environment wins, though the other two variables alone would give xcb.
    QTest::newRow("the user's choice") << QStringList { "DISPLAY=:1", "WAYLAND_DISPLAY=wayland-0",
        "QT_QPA_PLATFORM=wayland" } << "";
    QTest::newRow("no display at all") << QStringList() << "";
}

void TestCommandLine::platform()
{
    QFETCH(QStringList, environment);
    // Starts empty and not from the system's environment, so the session the tests run in has no
    // influence.
    QProcessEnvironment env;
    // Split at the first "=" only: "DISPLAY=:1" gives the name "DISPLAY" and the value ":1", and a
    // later "=" would stay in the value.
    for (const QString& setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    // A missing preference is turned into an empty text, to be compared with the column.
    QTEST(QString::fromLatin1(preferredPlatform(env).value_or(QByteArray())), "platform");
}

QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
