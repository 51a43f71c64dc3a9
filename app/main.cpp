#include "app/real_services.h"
#include "app/run_player_session.h"
#include "core/run.h"
#include "desktop/desktop_services.h"
#include "platform/nsoplay.h"
#include "platform/process_runner.h"
#include "platform/process_setup.h"
#include "platform/program_exit.h"
#include "platform/single_instance.h"
#include "platform/translations.h"
#include "startup/command_line.h"
#include "startup/startup.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>

#include <cstdio>

using namespace kestova;

namespace {

// The command line is read before the window system is reached, so --help and --version work
// without a display.
PlayerCommandLine readCommandLine(int argc, char* argv[])
{
    QCoreApplication reader(argc, argv);
    installTranslations(reader, QLocale(), QtTexts::With);
    return parsePlayerCommandLine(QCoreApplication::arguments(), QStringLiteral(KESTOVA_VERSION));
}

int print(std::FILE* stream, const QString& text, int code)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    const PlayerCommandLine commandLine = readCommandLine(argc, argv);
    switch (commandLine.action) {
    case PlayerCommandLine::Action::Help:
    case PlayerCommandLine::Action::Version:
        return print(stdout, commandLine.output, 0);
    case PlayerCommandLine::Action::Usage:
        return print(stderr, commandLine.output, 2);
    case PlayerCommandLine::Action::Open:
        break;
    }
    if (const auto platform = preferredPlatform(QProcessEnvironment::systemEnvironment()))
        qputenv("QT_QPA_PLATFORM", *platform);

    // Qt sees the program's name alone: no word of a file name is ever taken as one of its
    // options.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setOrganizationName(QStringLiteral("Halcyra"));
    QApplication::setApplicationName(QStringLiteral("Kestova Mail"));
    QApplication::setApplicationVersion(QStringLiteral(KESTOVA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.halcyra.KestovaMailPlayer"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/com.halcyra.KestovaMailPlayer.svg")));
    QApplication::setQuitOnLastWindowClosed(false);
    // The user's language for the program's texts and Qt's dialogs and buttons.
    installTranslations(app, QLocale(), QtTexts::With);
    // After QApplication, which has just set the user's locale.
    setUpProcess();

    Run run(makeRealServices(InstanceGuard::defaultLockPath()), QApplication::applicationDirPath());
    RunPlayerSession session(run);
    DesktopServices desktop(session);
    QObject::connect(&run.oNSP(), &NSOPlay::playStateChanged, &desktop,
        &DesktopServices::playStateChanged);
    run.progressListener
        = [&desktop](std::optional<double> fraction) { desktop.transferProgress(fraction); };
    run.services().programExit = std::make_unique<ProcessExit>([&run, &desktop] {
        desktop.release();
        run.services().player.reset();
    });
    run.services().process = std::make_unique<QtProcessRunner>(
        [&run](int signalNumber) { run.endInterrupted(signalNumber); });
    StartUp(run, commandLine.path);
}
