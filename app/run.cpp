/*
 * Holds one run together: the services it was given, the windows it builds on first use and the
 * folder for its working files. Callers reach a service through an accessor that throws when the
 * slot is empty, and a window through one that creates it when absent. Windows go either singly
 * through the unload methods, which defer deletion, or together in release, which deletes at once
 * in a fixed order. RemoveOnInterrupt and endInterrupted share the interruptFiles list.
 */
#include "app/run.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/nsoplay.h"
#include "platform/private_files.h"
#include "platform/process.h"
#include "platform/program_exit.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "platform/sound.h"
#include "platform/termination_signals.h"
#include "postoffice/frm_asf_delete.h"
#include "ui/frm_about.h"
#include "ui/frm_about_ktw.h"
#include "ui/frm_audio_stream.h"
#include "ui/frm_event_loop.h"
#include "ui/frm_res.h"
#include "ui/frm_splash.h"
#include "ui/frm_zorvel.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>

namespace kestova {

// Defaulted here rather than in the header because std::unique_ptr needs the complete service
// types to destroy them, and the header only declares those classes.
Services::Services() = default;
Services::Services(Services&&) noexcept = default;
Services& Services::operator=(Services&&) noexcept = default;
Services::~Services() = default;

// Working files hold passwords and are written at fixed names: a folder someone else may write
// to could plant links there, so only a private folder will do.
static QString chooseWorkDir(const QString& programDir, QString& problem)
{
    if (isPrivateFolder(programDir))
        return programDir;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    try {
        makePrivateFolder(data);
        return data;
    } catch (const PlatformError& failure) {
        // The failure is kept rather than thrown, so that a Run can still be built; workDir throws
        // it when the folder is asked for.
        problem = failure.description();
        return {};
    }
}

Run::Run(Services services, const QString& programDir)
    : m_services(std::move(services))
    , m_programDir(QDir::cleanPath(programDir))
    , m_workDir(chooseWorkDir(m_programDir, m_workDirProblem))
{
}

Run::~Run()
{
    release();
}

QString Run::workDir() const
{
    if (m_workDir.isEmpty())
        throw PlatformError(PathFileAccessError, m_workDirProblem);
    return m_workDir;
}

QString Run::workFile(const QString& name) const
{
    return workDir() + QLatin1Char('/') + name;
}

void Run::endInterrupted(int signalNumber)
{
    for (const QString& path : interruptFiles)
        QFile::remove(path);
    endBySignal(signalNumber);
}

RemoveOnInterrupt::RemoveOnInterrupt(Run& run, const QString& path)
    : m_run(run)
    , m_path(path)
{
    m_run.interruptFiles << m_path;
}

RemoveOnInterrupt::~RemoveOnInterrupt()
{
    // Takes out one entry only: if two objects name the same path, the list holds it twice and the
    // path stays listed until the second is gone.
    m_run.interruptFiles.removeOne(m_path);
}

template <class T> static T& require(const std::unique_ptr<T>& service)
{
    if (!service)
        throw std::logic_error("a service of the run is missing");
    return *service;
}

NSOPlay& Run::oNSP() { return require(m_services.player); }
SoundPlayer& Run::sound() { return require(m_services.sound); }
Dialogs& Run::dialogs() { return require(m_services.dialogs); }
Clock& Run::clock() { return require(m_services.clock); }
ProcessRunner& Run::process() { return require(m_services.process); }
RegistryObject& Run::registry() { return require(m_services.registry); }
ProgramExit& Run::programExit() { return require(m_services.programExit); }
InstanceGuard& Run::instance() { return require(m_services.instance); }

template <class Form> static Form& load(Run& run, std::unique_ptr<Form>& slot)
{
    if (!slot)
        slot = std::make_unique<Form>(run);
    return *slot;
}

FrmRes& Run::frmRes() { return load(*this, m_res); }
FrmSplash& Run::frmSplash() { return load(*this, m_splash); }
FrmAbout& Run::frmAbout() { return load(*this, m_about); }
FrmAboutKTW& Run::frmAboutKTW() { return load(*this, m_aboutKTW); }
FrmEventLoop& Run::frmEventLoop() { return load(*this, m_eventLoop); }
FrmZorvel& Run::frmZorvel() { return load(*this, m_zorvel); }
FrmAudioStream& Run::frmAudioStream() { return load(*this, m_audioStream); }
FrmASFdelete& Run::frmASFdelete() { return load(*this, m_asfDelete); }
PlayerView& Run::playerView()
{
    return playerWindow(*this);
}

// A window may be unloaded from inside one of its own handlers, so it goes by deleteLater.
template <class Form> static void unload(std::unique_ptr<Form>& slot)
{
    if (!slot)
        return;
    slot->hide();
    // The slot is empty at once while the old window waits for the event loop, so calling the
    // accessor again builds a new window even before the old one is deleted.
    slot.release()->deleteLater();
}

void Run::unloadSplash() { unload(m_splash); }
void Run::unloadAbout() { unload(m_about); }
void Run::unloadAboutKTW() { unload(m_aboutKTW); }
void Run::unloadASFdelete() { unload(m_asfDelete); }

void Run::unloadPlayerWindow()
{
    if (!m_zorvel)
        return;
    // The animation runs while the slot still owns the window. gPlayerWindow does not own it, so
    // it is cleared before the window is let go.
    m_zorvel->unloadAnimated();
    if (gPlayerWindow == m_zorvel.get())
        gPlayerWindow = nullptr;
    unload(m_zorvel);
}

void Run::endProgram(int code)
{
    programExit().endProgram(code);
    // Reached only if the service returns, which would otherwise break the [[noreturn]] promise.
    std::abort();
}

void Run::release()
{
    // Each reset accepts an empty slot, so the destructor can call this again after an earlier
    // release.
    m_asfDelete.reset();
    m_audioStream.reset();
    m_zorvel.reset();
    gPlayerWindow = nullptr;
    m_aboutKTW.reset();
    m_about.reset();
    m_splash.reset();
    m_res.reset();
    // The control goes before its video window, which holds its picture area.
    m_services.player.reset();
    m_eventLoop.reset();
}

} // namespace kestova
