#pragma once

#include "mail/mail_file.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kestova {

class NSOPlay;
class SoundPlayer;
class Dialogs;
class Clock;
class ProcessRunner;
class RegistryObject;
class ProgramExit;
class InstanceGuard;

class FrmRes;
class FrmSplash;
class FrmAbout;
class FrmAboutKTW;
class FrmEventLoop;
class FrmZorvel;
class FrmAudioStream;
class FrmASFdelete;
class PlayerView;

// What the platform gives the program, each behind a small interface. The program makes the
// real ones (app/real_services.h); tests replace the control, the dialogs and the exit.
struct Services {
    Services();
    Services(Services&&) noexcept;
    Services& operator=(Services&&) noexcept;
    ~Services();

    std::unique_ptr<NSOPlay> player;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<ProcessRunner> process;
    std::unique_ptr<RegistryObject> registry;
    std::unique_ptr<ProgramExit> programExit;
    std::unique_ptr<InstanceGuard> instance;
};

// The run-wide values and the windows of one run of the program. The program makes one; every
// test makes its own, so each starts fresh.
class Run {
public:
    // `programDir` holds the program and its sounds and batch file; working files go there when
    // it belongs to the user and no one else may write there, else into the per-user data folder.
    Run(Services services, const QString& programDir);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Run-wide values.
    MailRecordTable gMailRecords;
    MailIndex mailIndex;
    QString gMediaPath;
    QString gMailPath;
    QString gErrorSound;
    QString gDoneSound;
    bool gIsMail = false;
    bool gMediaOpened = false;
    bool gHasVideo = false;
    bool gIsStream = false;
    bool gBannerMode = false;
    bool monitorRunning = false;
    FrmZorvel* gPlayerWindow = nullptr;

    // Cleared once the redirector file is being written: from then on start-up no longer skips
    // its failing steps.
    bool startupCatchesFailures = true;

    QString programDir() const { return m_programDir; }
    // The folder of the working files; throws PlatformError when no private one could be had.
    QString workDir() const;
    QString workFile(const QString& name) const;

    // Files that a transfer ended by a signal would leave behind (a script with the password, a
    // partial download); they are removed before the program ends. See RemoveOnInterrupt.
    QStringList interruptFiles;
    // Removes the files above and ends the program as the signal `signalNumber` ends it.
    [[noreturn]] void endInterrupted(int signalNumber);

    // The services.
    NSOPlay& oNSP();
    SoundPlayer& sound();
    Dialogs& dialogs();
    Clock& clock();
    ProcessRunner& process();
    RegistryObject& registry();
    ProgramExit& programExit();
    InstanceGuard& instance();
    Services& services() { return m_services; }

    // The windows; each is loaded on its first use.
    FrmRes& frmRes();
    FrmSplash& frmSplash();
    FrmAbout& frmAbout();
    FrmAboutKTW& frmAboutKTW();
    FrmEventLoop& frmEventLoop();
    FrmZorvel& frmZorvel();
    FrmAudioStream& frmAudioStream();
    FrmASFdelete& frmASFdelete();
    // The bound player window as playback sees it; a failure when start-up has not bound it.
    PlayerView& playerView();

    bool isSplashLoaded() const { return bool(m_splash); }
    bool isAboutLoaded() const { return bool(m_about); }
    bool isAboutKTWLoaded() const { return bool(m_aboutKTW); }
    bool isAudioStreamLoaded() const { return bool(m_audioStream); }
    bool isPlayerWindowLoaded() const { return bool(m_zorvel); }
    FrmAudioStream* audioStreamIfLoaded() { return m_audioStream.get(); }

    void unloadSplash();
    void unloadAbout();
    void unloadAboutKTW();
    // Runs the player window's unload (its close animation) and lets it go.
    void unloadPlayerWindow();
    void unloadASFdelete();

    // Ends the program at once, through the ProgramExit service.
    [[noreturn]] void endProgram(int code);

    // Releases the media engine and the windows before the program ends.
    void release();

private:
    Services m_services;
    QString m_programDir;
    // Why no private working folder could be had; made before m_workDir, which sets it.
    QString m_workDirProblem;
    QString m_workDir;

    std::unique_ptr<FrmRes> m_res;
    std::unique_ptr<FrmSplash> m_splash;
    std::unique_ptr<FrmAbout> m_about;
    std::unique_ptr<FrmAboutKTW> m_aboutKTW;
    std::unique_ptr<FrmEventLoop> m_eventLoop;
    std::unique_ptr<FrmZorvel> m_zorvel;
    std::unique_ptr<FrmAudioStream> m_audioStream;
    std::unique_ptr<FrmASFdelete> m_asfDelete;
};

// Names a file for removal should a signal end the program while this object lives.
class RemoveOnInterrupt {
public:
    RemoveOnInterrupt(Run& run, const QString& path);
    ~RemoveOnInterrupt();
    RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
    RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;

private:
    Run& m_run;
    QString m_path;
};

} // namespace kestova
