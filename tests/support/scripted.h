#pragma once

// Scripted stand-ins for the platform services, for unit tests of the logic above them.

#include "core/run.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/nsoplay.h"
#include "platform/program_exit.h"
#include "platform/sound.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace kestova {

// The control's historical member ids, by which the scripted control keeps its record of calls
// and names the members that are to fail.
namespace dispid {
inline constexpr int Media = 1026;
inline constexpr int OpenCheckNumber = 1037;
inline constexpr int Length = 1003;
inline constexpr int OpenCheckText = 1009;
inline constexpr int PictureMeasure1 = 1002;
inline constexpr int PictureMeasure2 = 1001;
inline constexpr int Position = 1027;
inline constexpr int PlayState = 1031;
inline constexpr int DisplaySize = 1032;
inline constexpr int Play = 2001;
inline constexpr int Pause = 2002;
inline constexpr int Stop = 2003;
} // namespace dispid

} // namespace kestova

namespace kestova::test {

struct ShownMessage {
    QString text;
    MessageBoxStyle style;
    QString title;
};

// Answers every dialog from queues, and records what was shown. An unanswered Open or Save As
// dialog is cancelled; an unanswered prompt gives "".
class ScriptedDialogs final : public Dialogs {
public:
    void msgBox(const QString& text, MessageBoxStyle style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, bool masked) override;
    std::optional<QString> openFile(const QString& filter) override;
    std::optional<QString> saveFile(const QString& initialDir, const QString& fileName) override;
    QAction* popupMenu(QMenu* menu, const QPoint& globalPos) override;

    QList<ShownMessage> messages;
    QStringList prompts;
    QStringList openFilters;
    QList<QPair<QString, QString>> saveRequests;
    std::deque<QString> inputAnswers;
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    // When set, a Save As dialog without a queued answer is accepted as a user who takes what
    // is proposed would: the proposed name (or "typed.asf" for none) in this folder.
    QString acceptSavesIn;
    // The object name of the menu item to choose, or "" to dismiss the menu.
    std::deque<QString> menuAnswers;
    // Where each menu was popped up, in screen coordinates.
    QList<QPoint> menuPlaces;
    // Runs while a message box "waits", e.g. to record the state of the run at that moment.
    std::function<void(const ShownMessage&)> onMessage;
};

class RecordingSound final : public SoundPlayer {
public:
    void sndPlaySound(const QString& path, SoundFlags flags) override { played.append({ path, flags }); }
    QList<QPair<QString, SoundFlags>> played;
};

class ThrowingExit final : public ProgramExit {
public:
    [[noreturn]] void endProgram(int code) override { throw ProgramEnded { code }; }
};

class FixedClock final : public Clock {
public:
    QDateTime now() override { return time; }
    double random() override { return randoms.empty() ? 0.0 : takeRandom(); }
    QDateTime time = QDateTime(QDate(2026, 12, 20), QTime(6, 5, 9));
    std::deque<double> randoms;

private:
    double takeRandom()
    {
        const double r = randoms.front();
        randoms.pop_front();
        return r;
    }
};

// The player control as a script: a clip of `clipLength` seconds whose position advances only when
// the test says so. Members whose ids are listed in `failing` throw; the calls and sets are
// kept by member id, in their order.
class ScriptedControl final : public NSOPlay {
public:
    void setMedia(const QString& location) override;
    int trackCount() override;
    QString mediaTitle() override;
    double length() override;
    double position() override;
    void setPosition(double seconds) override;
    PlayState playState() override;
    void play() override;
    void pause() override;
    void stop() override;
    int pictureHeight() override;
    int pictureWidth() override;
    void setDisplaySize(DisplaySize size) override;
    double width() override;
    double height() override;
    void attachView(QWidget* host) override;

    // What the media opens to; an open of a path in `missing` fails with MediaNotFoundError,
    // one in `unplayable` with another number.
    double clipLength = 5.0;
    int clipPictureWidth = 320;
    int clipPictureHeight = 240;
    QSet<QString> missing;
    QSet<QString> unplayable;

    QSet<int> failing;
    QString media;
    double clipPosition = 0;
    int state = 0;
    int displaySize = 0;
    QList<int> calls;
    QList<QPair<int, QVariant>> sets;
    // The video window the picture area was placed on.
    QPointer<QWidget> host;

private:
    // Throws when the member is listed in `failing`.
    void failIfScripted(int dispId) const;
    void called(int dispId);
    void setTo(int dispId, const QVariant& value);
};

// A run with scripted services and a temporary program folder.
class TestRun {
public:
    TestRun();
    Run& operator*() { return *run; }
    Run* operator->() { return run.get(); }

    QString dir() const { return programDir.path(); }
    // Writes a scrambled message file into the program folder from a record text.
    QString writeMessage(const QString& name, const QByteArray& recordText) const;

    QTemporaryDir programDir;
    ScriptedDialogs* dialogs;
    RecordingSound* sound;
    ScriptedControl* control;
    FixedClock* clock;
    std::unique_ptr<Run> run;
};

// Opens a clip of 95 s with a picture in `run` and binds the player window; the monitor loop
// counts as running, so that PlayFrom returns.
void OpenClipWithPicture(TestRun& run);

// Runs `action`; gives the exit code when it ended the program, else -1.
template <class Action> int exitCodeOf(Action&& action)
{
    try {
        action();
    } catch (const ProgramEnded& end) {
        return end.code;
    }
    return -1;
}

} // namespace kestova::test
