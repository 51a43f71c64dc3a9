#include "startup/startup.h"

#include "core/mail_index.h"
#include "core/run.h"
#include "core/texts.h"
#include "mail/input_kind.h"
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
#include "startup/command_line.h"
#include "ui/frm_event_loop.h"
#include "ui/frm_res.h"
#include "ui/frm_splash.h"
#include "ui/frm_zorvel.h"

#include <QFile>

#include <cstdio>

namespace kestova {

QString ChooseMailFile(Run& run)
{
    try {
        for (;;) {
            const std::optional<QString> chosen = run.dialogs().openFile(FrmRes::cmdialogFilter());
            if (!chosen)
                return {};
            if (Exist(*chosen) == -1) {
                doEvents();
                return *chosen;
            }
            run.errors().show(FileDoesNotExistMessage(), MB_EXCLAMATION, ProgramTitle());
        }
    } catch (const std::exception&) {
        return {};
    }
}

void ShutDown(Run& run)
{
    skipFailure([&] { run.oNSP().stop(); });
    skipFailure([&] { run.oNSP().setMedia(QString()); });
    skipFailure([&] { HideVideoWindow(run.windows(), run.oNSP()); });
    skipFailure([&] { unloadPlayerWindow(run); });
    skipFailure([&] {
        if (run.media.gMediaOpened && run.message.gIsMail)
            frmASFdelete(run).exec();
    });
    run.endProgram(run.end().endsOnError() ? 1 : 0);
}

void ConnectShutDown(Run& run)
{
    QObject::connect(&run.end(), &RunEnd::requested, &run.end(), [&run] { ShutDown(run); });
}

namespace {

    // The last-resort report: the error sound, then the failure's description.
    void reportFailure(Run& run, const std::exception& failure)
    {
        run.end().noteError();
        skipFailure([&] {
            run.errors().show(ApplicationErrorMessage(describe(failure)), MB_QUESTION, ProgramTitle());
        });
    }

    // A named file that is not there is said on standard error before the Open dialog asks.
    void logMissingFile(const QString& name)
    {
        std::fprintf(stderr, "%s: %s: no such file\n", ProgramCommandName,
            QFile::encodeName(name).constData());
        std::fflush(stderr);
    }

    [[noreturn]] void reportAndShutDown(Run& run, const std::exception& failure)
    {
        reportFailure(run, failure);
        ShutDown(run);
    }

    // A clip that the command line names is opened while the start sound plays, so that it
    // plays soon after; what the open says waits for its turn. A message file is read at its own
    // step, after the sound.
    EarlyOpen openDuringSound(Run& run, const QString& commandLine, bool named)
    {
        if (!named || KindOf(commandLine) != InputKind::Stream)
            return {};
        return OpenEarly(run, commandLine);
    }

    // What start-up settled to open, and what was opened of it while the start sound played.
    struct Chosen {
        QString media;
        EarlyOpen early;
    };

    // Loads the windows, plays the start sound and settles which file to open. Nothing is open
    // yet that a failure could leave half done, so any failure ends the run with the last-resort
    // report.
    Chosen prepare(Run& run, const QString& commandLine)
    {
        EarlyOpen early;
        try {
            frmRes(run.windows());
            run.gErrorSound = run.programDir() + QStringLiteral("/ding.wav");
            run.gDoneSound = run.programDir() + QStringLiteral("/Exit.wav");
            frmSplash(run.windows());
            // Loaded now, the video window lets the engine set up its video output while the
            // start sound plays.
            frmEventLoop(run.windows(), run.oNSP());
            // The command line names an existing file, looked at once.
            const bool named = Exist(commandLine) != 0;
            run.sound().sndPlaySoundDuring(
                run.gDoneSound, [&] { early = openDuringSound(run, commandLine, named); });
            if (named)
                return { commandLine, early };
            if (!commandLine.isEmpty())
                logMissingFile(commandLine);
        } catch (const std::exception& failure) {
            reportAndShutDown(run, failure);
        }
        Chosen chosen { ChooseMailFile(run), early };
        if (chosen.media.isEmpty())
            ShutDown(run);
        return chosen;
    }

    // Runs start-up's steps. A failing step is skipped while start-up still catches failures;
    // once the redirector file is being written it no longer does, and the failure goes out of
    // start-up.
    class Steps {
    public:
        template <class Body> void operator()(Body&& body)
        {
            try {
                body();
            } catch (const std::exception&) {
                if (!catchesFailures)
                    throw;
            }
        }
        bool catchesFailures = true;
    };

    bool readMessage(Run& run, const QString& path)
    {
        try {
            return ReadMailFile(path, run.message.gMailRecords);
        } catch (const std::exception&) {
            return false;
        }
    }

    bool openMedia(Run& run, Steps& step, const Chosen& chosen)
    {
        bool opened = false;
        step([&] { opened = OpenMedia(run, chosen.media, chosen.early); });
        return opened;
    }

    // Opens what the command line or the Open dialog named and plays it; every path ends the
    // program.
    [[noreturn]] void openAndPlay(Run& run, Chosen chosen)
    {
        Steps step;
        run.message.gIsMail = false;
        switch (KindOf(chosen.media)) {
        case InputKind::Unsupported:
            run.end().noteError();
            step([&] {
                run.dialogs().msgBox(UnsupportedFileMessage(), MB_EXCLAMATION, ProgramTitle());
            });
            ShutDown(run);
        case InputKind::Message:
            if (!readMessage(run, chosen.media)) {
                run.end().noteError();
                step([&] {
                    run.errors().show(CorruptFileMessage(), MB_QUESTION, ProgramTitle());
                });
                ShutDown(run);
            }
            run.message.gIsMail = true;
            run.message.mailIndex = {};
            step([&] {
                chosen.media = IndexMailRecords(run, chosen.media, step.catchesFailures);
            });
            break;
        case InputKind::Stream:
            break;
        }
        step([&] { ShowVideoWindow(run.windows(), run.oNSP()); });
        if (!openMedia(run, step, chosen)) {
            run.end().noteError();
            step([&] { run.windows().unload<FrmSplash>(); });
            ShutDown(run);
        }
        step([&] { BindPlayerWindow(run); });
        step([&] { PreparePlayerWindow(run); });
        step([&] { run.windows().unload<FrmSplash>(); });
        step([&] { PlayFrom(run, 0, true); });
        // The monitor loop carries the run and never gives control back; should it ever, the
        // program ends as Quit ends it.
        ShutDown(run);
    }

    // A run that was killed (SIGKILL, a crash, the machine's end) may have left working files:
    // the scripts hold the password, the redirector an old run's location. Transcripts of failed
    // transfers stay for the user to attach to a report. Only the one running copy does this.
    void removeLeftWorkingFiles(const Run& run)
    {
        skipFailure([&] {
            for (const char* name : { "Zorvel.s", "Zorvel.s1", "zorvel.asr", "zorvel.tmp" })
                QFile::remove(run.workFile(QLatin1String(name)));
        });
    }

    // A failure that start-up no longer catches is reported and ends the program.
    [[noreturn]] void endAfterUncaughtFailure(Run& run, const std::exception& failure)
    {
        reportFailure(run, failure);
        run.endProgram(1);
    }

} // namespace

void StartUp(Run& run, const QString& commandLine)
{
    ConnectShutDown(run);
    bool another = false;
    try {
        another = run.instance().anotherInstanceRunning();
    } catch (const std::exception& failure) {
        endAfterUncaughtFailure(run, failure);
    }
    if (another)
        run.endProgram(0);
    removeLeftWorkingFiles(run);
    Chosen chosen = prepare(run, commandLine);
    try {
        openAndPlay(run, std::move(chosen));
    } catch (const std::exception& failure) {
        endAfterUncaughtFailure(run, failure);
    }
}

} // namespace kestova
