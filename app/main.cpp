#include "app/real_services.h"
#include "app/run.h"
#include "app/startup.h"
#include "platform/nsoplay.h"
#include "platform/process_runner.h"
#include "platform/program_exit.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QIcon>

#include <clocale>

using namespace kestova;

// The command line's argument text, everything after the program's name, is the path to open.
static QString argumentText(const QStringList& arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Halcyra"));
    QApplication::setApplicationName(QStringLiteral("Kestova Mail"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.halcyra.KestovaMailPlayer"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/com.halcyra.KestovaMailPlayer.svg")));
    QApplication::setQuitOnLastWindowClosed(false);
    // libmpv needs the C numeric locale, which QApplication has just replaced.
    std::setlocale(LC_NUMERIC, "C");

    Run run(makeRealServices(InstanceGuard::defaultLockPath()), QApplication::applicationDirPath());
    run.services().programExit
        = std::make_unique<ProcessExit>([&run] { run.services().player.reset(); });
    run.services().process = std::make_unique<QtProcessRunner>(
        [&run](int signalNumber) { run.endInterrupted(signalNumber); });
    StartUp(run, argumentText(QApplication::arguments()));
}
