/*
 * Carries the program from the command line to playback and out again. StartUp first ends a second
 * instance, then prepare leaves a path in run.gMediaPath, and openAndPlay picks the branch for
 * that path, opens the media, binds the player window and starts playing. Normal endings and
 * failures caught in prepare go through ShutDown with code 0. Failures that leave openAndPlay or
 * the instance check are reported and end the program with code 1.
 */
#include "app/startup.h"

#include "app/run.h"
#include "build_settings.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/nsoplay.h"
#include "platform/program_exit.h"
#include "platform/qpro32.h"
#include "platform/single_instance.h"
#include "platform/sound.h"
#include "playback/commands.h"
#include "playback/open_media.h"
#include "postoffice/frm_asf_delete.h"
#include "ui/frm_event_loop.h"
#include "ui/frm_res.h"
#include "ui/frm_splash.h"
#include "ui/frm_zorvel.h"

namespace kestova {

QString ProgramTitle()
{
    return QStringLiteral("Kestova Mail Player");
}

QString UnsupportedFileMessage()
{
    return QStringLiteral("You have tried to view a file type that \r\n"
                          "is not supported by Kestova Mail Player.\r\n\r\n"
                          "To upgrade to Kestova Viewer, \r\n"
                          "the all-in-one video viewer for the Internet,\r\n"
                          "go to Halcyra Software's web site at \r\n"
                          "http://")
        + QString::fromUtf8(build::WebSiteAddress);
}

QString CorruptFileMessage()
{
    return QStringLiteral("The Kestova Mail file is corrupt and cannot be played.\r\n"
                          "Please have the sender resend the Kestova Mail.");
}

QString FileDoesNotExistMessage()
{
    return QStringLiteral("The filename you selected does not exist.  Please select another file.");
}

QString ApplicationErrorMessage(const QString& description)
{
    return QStringLiteral("An error has occurred in the application -- \r\n\r\n") + description;
}

QString LastThreeUpper(const QString& path)
{
    return path.right(3).toUpper();
}

InputKind KindOf(const QString& path)
{
    // Only the ending counts, without regard to case or a dot: "clip.Asf" gives "ASF" and so
    // Stream, "note.ktw" gives Message, and an empty path is Unsupported.
    const QString last = LastThreeUpper(path);
    if (last == QLatin1String("ASF"))
        return InputKind::Stream;
    if (last == QLatin1String("KTW"))
        return InputKind::Message;
    return InputKind::Unsupported;
}

void ShowVideoWindow(Run& run)
{
    doEvents();
    run.frmEventLoop().show();
}

void HideVideoWindow(Run& run)
{
    run.frmEventLoop().hide();
    doEvents();
}

QString ChooseMailFile(Run& run)
{
    try {
        for (;;) {
            const std::optional<QString> chosen = run.dialogs().openFile(FrmRes::cmdialogFilter());
            if (!chosen)
                return {};
            // Only an answer of -1 accepts the file; otherwise the user hears the error sound,
            // reads the message and gets the dialog again.
            if (Exist(*chosen) == -1) {
                doEvents();
                return *chosen;
            }
            run.sound().sndPlaySound(run.gErrorSound, SND_ASYNC);
            run.dialogs().msgBox(FileDoesNotExistMessage(), MB_EXCLAMATION, ProgramTitle());
        }
    } catch (const std::exception&) {
        // A failing dialog or sound looks like a cancel to prepare, which shuts down on an empty
        // path.
        return {};
    }
}

void ShutDown(Run& run)
{
    // Each step is wrapped by itself, so that a failing control does not keep the windows from
    // closing or the program from ending.
    skipFailure([&] { run.oNSP().stop(); });
    skipFailure([&] { run.oNSP().setMedia(QString()); });
    skipFailure([&] { HideVideoWindow(run); });
    skipFailure([&] { run.unloadPlayerWindow(); });
    skipFailure([&] {
        // Both flags are needed: openAndPlay sets gIsMail only once a message has been read, so a
        // plain stream or a corrupt message ends without this dialog.
        if (run.gMediaOpened && run.gIsMail)
            run.frmASFdelete().exec();
    });
    run.endProgram(0);
}

namespace {

    // The last-resort report: the error sound, then the failure's description.
    void reportFailure(Run& run, const std::exception& failure)
    {
        skipFailure([&] { run.sound().sndPlaySound(run.gErrorSound, SND_ASYNC); });
        skipFailure([&] {
            run.dialogs().msgBox(ApplicationErrorMessage(describe(failure)), MB_QUESTION,
                ProgramTitle());
        });
    }

    [[noreturn]] void reportAndShutDown(Run& run, const std::exception& failure)
    {
        reportFailure(run, failure);
        ShutDown(run);
    }

    // Steps 3 to 7: any failure goes to the last-resort report.
    void prepare(Run& run, const QString& commandLine)
    {
        try {
            run.frmRes();
            run.gErrorSound = run.programDir() + QStringLiteral("/ding.wav");
            run.gDoneSound = run.programDir() + QStringLiteral("/Exit.wav");
            run.frmSplash();
            // Loaded now, the video window lets the engine set up its video output while the
            // start sound plays.
            run.frmEventLoop();
            run.sound().sndPlaySound(run.gDoneSound, SND_SYNC);
            // A path from the command line is taken whatever its kind, since openAndPlay judges
            // that later; an answer of 0 leads to the Open dialog instead.
            if (Exist(commandLine) != 0) {
                run.gMediaPath = commandLine;
                return;
            }
        } catch (const std::exception& failure) {
            // Does not return, so the Open dialog below is reached only when the try block ended
            // without a path.
            reportAndShutDown(run, failure);
        }
        run.gMediaPath = ChooseMailFile(run);
        if (run.gMediaPath.isEmpty())
            ShutDown(run);
    }

    // A failing step is skipped while start-up still catches failures; once the redirector file
    // is being written it no longer does, and the failure goes out of start-up.
    template <class Step> void step(Run& run, Step&& body)
    {
        try {
            body();
        } catch (const std::exception&) {
            // The flag is read after the failure, so a step that clears it and then fails already
            // has its own exception passed on.
            if (!run.startupCatchesFailures)
                throw;
        }
    }

    bool readMessage(Run& run)
    {
        // An exception counts as a corrupt message just as a false answer does, whatever
        // startupCatchesFailures says.
        try {
            return ReadMailFile(run.gMediaPath, run.gMailRecords);
        } catch (const std::exception&) {
            return false;
        }
    }

    bool openMedia(Run& run)
    {
        // Stays false when a skipped exception cuts OpenMedia short, so the caller shuts down
        // instead of playing.
        bool opened = false;
        step(run, [&] { opened = OpenMedia(run); });
        return opened;
    }

    // Steps 9 to 17.
    [[noreturn]] void openAndPlay(Run& run)
    {
        run.gIsMail = false;
        switch (KindOf(run.gMediaPath)) {
        case InputKind::Unsupported:
            step(run, [&] {
                run.dialogs().msgBox(UnsupportedFileMessage(), MB_EXCLAMATION, ProgramTitle());
            });
            ShutDown(run);
        case InputKind::Message:
            if (!readMessage(run)) {
                step(run, [&] { run.sound().sndPlaySound(run.gErrorSound, SND_ASYNC); });
                step(run, [&] {
                    run.dialogs().msgBox(CorruptFileMessage(), MB_QUESTION, ProgramTitle());
                });
                ShutDown(run);
            }
            run.gIsMail = true;
            run.mailIndex = {};
            step(run, [&] { IndexMailRecords(run); });
            break;
        case InputKind::Stream:
            break;
        }
        step(run, [&] { ShowVideoWindow(run); });
        if (!openMedia(run)) {
            step(run, [&] { run.unloadSplash(); });
            ShutDown(run);
        }
        // The accessor builds the window on its first use; if that fails and is skipped,
        // gPlayerWindow stays null.
        step(run, [&] { run.gPlayerWindow = &run.frmZorvel(); });
        step(run, [&] { PreparePlayerWindow(run); });
        step(run, [&] { run.unloadSplash(); });
        step(run, [&] { PlayFrom(run, 0, true); });
        // The monitor loop carries the run and never gives control back; should it ever, the
        // program ends as Quit ends it.
        ShutDown(run);
    }

    // A failure that start-up no longer catches is reported and ends the program.
    [[noreturn]] void endAfterUncaughtFailure(Run& run, const std::exception& failure)
    {
        // Goes straight to the program's end with code 1, without ShutDown's closing steps.
        reportFailure(run, failure);
        run.endProgram(1);
    }

} // namespace

void StartUp(Run& run, const QString& commandLine)
{
    // Asked before any window is loaded or sound played, so a second instance ends with code 0
    // without showing itself.
    bool another = false;
    try {
        another = run.instance().anotherInstanceRunning();
    } catch (const std::exception& failure) {
        endAfterUncaughtFailure(run, failure);
    }
    if (another)
        run.endProgram(0);
    prepare(run, commandLine);
    try {
        openAndPlay(run);
    } catch (const std::exception& failure) {
        endAfterUncaughtFailure(run, failure);
    }
}

} // namespace kestova
