#pragma once

#include "core/media_state.h"
#include "core/message.h"
#include "core/working_folders.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kestova {

class PlayerView;

// The run-wide values of one run of the program: what start-up learns of the media and the
// message, the folders, and the files a signal must not leave behind.
class RunValues : public WorkingFolders {
public:
    explicit RunValues(const QString& programDir);

    Message message;
    MediaState media;
    QString gErrorSound;
    QString gDoneSound;
    // Whether the monitor loop has been entered; only the loop sets it. It stays the run's: from
    // its first call to the end of the program the loop is the run's one event pump, and every
    // command path (the player window's buttons and keys, the desktop's controls) reaches it
    // through PlayFrom, with or without a bound player window.
    bool monitorRunning = false;
    // Told how far a transfer has got (0 to 1), and nothing once none runs: the desktop's
    // launcher entry, which the program sets.
    std::function<void(std::optional<double>)> progressListener;
    // The player window once start-up has bound it, as playback sees it.
    PlayerView* gPlayerWindow = nullptr;

    // Files that a transfer ended by a signal would leave behind (a script with the password, a
    // partial download); they are removed before the program ends. See RemoveOnInterrupt.
    QStringList interruptFiles;
    // Removes the files above and ends the program as the signal `signalNumber` ends it.
    [[noreturn]] void endInterrupted(int signalNumber);

    // The bound player window as playback sees it; a failure when start-up has not bound it.
    PlayerView& playerView();
};

// Names a file for removal should a signal end the program while this object lives.
class RemoveOnInterrupt {
public:
    RemoveOnInterrupt(RunValues& run, const QString& path);
    ~RemoveOnInterrupt();
    RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
    RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;

private:
    RunValues& m_run;
    QString m_path;
};

} // namespace kestova
