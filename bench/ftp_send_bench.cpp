// Times FtpSend of the control file, as the Transport Complete dialog sends it, against a Post
// Office given on the command line:
//
//     kestova-bench-ftp-send PROGRAM_DIR HOST LOGIN PASSWORD MAILHOST
//
// Each line "send" on standard input runs one FtpSend and answers "ok SECONDS" or "failed
// SECONDS" on standard output; the benchmark interleaves these runs with its reference runs.
// The sound player is warmed up first, as the program's start sound has done before any
// transfer; a message box that would wait for a user is printed instead.
#include "config/settings_store.h"
#include "core/run.h"
#include "mail/mail_file.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/process_runner.h"
#include "platform/process_setup.h"
#include "platform/registry_store.h"
#include "platform/sound_system.h"
#include "postoffice/control_file.h"
#include "postoffice/ftp_transfer.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <iostream>
#include <string>

using namespace kestova;

namespace {

class PrintedDialogs final : public Dialogs {
public:
    void msgBox(const QString& text, MessageBoxStyle, const QString& title) override
    {
        std::fprintf(stderr, "message box %s: %s\n", qPrintable(title), qPrintable(text));
    }
    QString inputBox(const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> openFile(const QString&) override { return std::nullopt; }
    std::optional<QString> saveFile(const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QAction* popupMenu(QMenu*, const QPoint&) override { return nullptr; }
};

void addRecord(MailRecordTable& records, int position, const char* name, const char* value)
{
    records[position] = { name, value };
}

// The records a message gives the control file: the clip, the sender and the sequence number.
void prepareMessage(Run& run)
{
    run.message.gMailRecords.resize(3);
    addRecord(run.message.gMailRecords, 1, "ASR", "ftp://postoffice/mail/clip.asf");
    addRecord(run.message.gMailRecords, 2, "WHO", "bench/1");
    addRecord(run.message.gMailRecords, 3, "SEQ", "7");
    run.message.mailIndex = indexOf(run.message.gMailRecords);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // As main() does.
    setUpProcess();
    const QStringList args = QApplication::arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: %s PROGRAM_DIR HOST LOGIN PASSWORD MAILHOST\n", argv[0]);
        return 2;
    }
    Services services;
    services.sound = std::make_unique<SystemSoundPlayer>();
    services.dialogs = std::make_unique<PrintedDialogs>();
    services.clock = std::make_unique<SystemClock>();
    services.process = std::make_unique<QtProcessRunner>();
    // As in the program: the transfer reads its TLS mode from the settings.
    services.registry
        = std::make_unique<SettingsRegistry>(settings::KeyPath, settings::secretNames());
    Run run(std::move(services), args[1]);
    run.gErrorSound = run.programDir() + QStringLiteral("/ding.wav");
    run.gDoneSound = run.programDir() + QStringLiteral("/Exit.wav");
    run.sound().sndPlaySound(run.gDoneSound, SND_SYNC);
    prepareMessage(run);
    const FtpConfig config { args[2], args[3], args[4], QString(), args[5] };

    for (std::string line; std::getline(std::cin, line) && line == "send";) {
        WriteControlFile(run, run.message, true);
        const QString remote = MakeRemoteName(run.clock());
        QElapsedTimer elapsed;
        elapsed.start();
        const bool sent = FtpSend(run, config, ControlFilePath(run), remote).succeeded();
        const double seconds = elapsed.nsecsElapsed() / 1e9;
        std::printf("%s %.6f\n", sent ? "ok" : "failed", seconds);
        std::fflush(stdout);
    }
    return 0;
}
