/*
 * Replaces the dialogs and the player control with objects that a test scripts and then inspects.
 * Dialogs note each request and answer from queues; the control keeps a small model of a clip,
 * made of state, position and sizes, and notes calls and property changes by member number. A
 * member listed as failing throws before anything is noted or changed. The run built here owns
 * these objects, and the test reaches them through raw pointers.
 */
#include "tests/support/scripted.h"

#include "build_settings.h"
#include "platform/errors.h"
#include "platform/qpro32.h"
#include "platform/single_instance.h"
#include "platform/twips.h"
#include "playback/commands.h"
#include "startup/startup.h"

#include <QFile>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace kestova::test {

void ScriptedDialogs::msgBox(const QString& text, MessageBoxStyle style, const QString& title)
{
    // The message is stored before the callback runs, so the callback already finds it in the
    // list.
    messages.append({ text, style, title });
    if (onMessage)
        onMessage(messages.constLast());
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString&, bool)
{
    prompts.append(prompt);
    // With no answer left the result is a null string, and the prompt is still noted.
    if (inputAnswers.empty())
        return {};
    QString answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

// T lets a queue hold plain strings or optional ones. In an optional queue a queued nullopt gives
// the same result as a queue that has run out.
template <class T> static std::optional<QString> take(std::deque<T>& answers)
{
    std::optional<QString> answer;
    if (!answers.empty()) {
        answer = std::move(answers.front());
        answers.pop_front();
    }
    return answer;
}

std::optional<QString> ScriptedDialogs::openFile(const QString& filter)
{
    openFilters.append(filter);
    return take(openAnswers);
}

std::optional<QString> ScriptedDialogs::saveFile(const QString& initialDir, const QString& fileName)
{
    saveRequests.append({ initialDir, fileName });
    // Queued answers come first; the folder is used only once they have run out. A request without
    // a file name then gets typed.asf in that folder.
    if (saveAnswers.empty() && !acceptSavesIn.isEmpty())
        return acceptSavesIn + QLatin1Char('/')
            + (fileName.isEmpty() ? QStringLiteral("typed.asf") : fileName);
    return take(saveAnswers);
}

QAction* ScriptedDialogs::popupMenu(QMenu* menu, const QPoint& globalPos)
{
    menuPlaces.append(globalPos);
    const std::optional<QString> choice = take(menuAnswers);
    if (!choice || choice->isEmpty())
        return nullptr;
    // Answers are object names of actions, and the search includes nested children. The action is
    // returned, not triggered; an unknown name gives null, like no choice.
    return menu->findChild<QAction*>(*choice);
}

void ScriptedControl::failIfScripted(int dispId) const
{
    if (failing.contains(dispId))
        throw PlatformError(
            0x80020009, QStringLiteral("scripted failure of member %1").arg(dispId));
}

void ScriptedControl::called(int dispId)
{
    // The check comes first, so a failing call leaves no entry in `calls`.
    failIfScripted(dispId);
    calls.append(dispId);
}

void ScriptedControl::setTo(int dispId, const QVariant& value)
{
    failIfScripted(dispId);
    sets.append({ dispId, value });
}

void ScriptedControl::setMedia(const QString& location)
{
    // The attempt and the location are kept even when the open then fails, while position and
    // state stay those of the clip before.
    setTo(dispid::Media, location);
    media = location;
    if (missing.contains(media))
        throw PlatformError(MediaNotFoundError, QStringLiteral("not found"));
    if (unplayable.contains(media))
        throw PlatformError(0xC00D1197, QStringLiteral("cannot play"));
    clipPosition = 0;
    state = 0;
}

int ScriptedControl::trackCount()
{
    failIfScripted(dispid::OpenCheckNumber);
    return 0;
}

QString ScriptedControl::mediaTitle()
{
    failIfScripted(dispid::OpenCheckText);
    return QStringLiteral(" scripted ");
}

double ScriptedControl::length()
{
    failIfScripted(dispid::Length);
    return clipLength;
}

double ScriptedControl::position()
{
    failIfScripted(dispid::Position);
    return clipPosition;
}

void ScriptedControl::setPosition(double seconds)
{
    // The log keeps the value as asked and the position is limited to the clip: with a length of
    // 95, setting 120 logs 120 and moves to 95. The length must not be negative, as std::clamp
    // needs ordered bounds.
    setTo(dispid::Position, seconds);
    clipPosition = std::clamp(seconds, 0.0, clipLength);
}

PlayState ScriptedControl::playState()
{
    failIfScripted(dispid::PlayState);
    return static_cast<PlayState>(state);
}

// Play, pause and stop set the state to 2, 1 and 0 whatever it was before; only stop also rewinds.
void ScriptedControl::play()
{
    called(dispid::Play);
    state = 2;
}

void ScriptedControl::pause()
{
    called(dispid::Pause);
    state = 1;
}

void ScriptedControl::stop()
{
    called(dispid::Stop);
    state = 0;
    clipPosition = 0;
}

int ScriptedControl::pictureHeight()
{
    failIfScripted(dispid::PictureMeasure1);
    return clipPictureHeight;
}

int ScriptedControl::pictureWidth()
{
    failIfScripted(dispid::PictureMeasure2);
    return clipPictureWidth;
}

void ScriptedControl::setDisplaySize(DisplaySize size)
{
    const int code = static_cast<int>(size);
    // A size outside 0 to 2 is logged before it is refused, and the old size stays in force.
    setTo(dispid::DisplaySize, code);
    if (code < 0 || code > 2)
        throw PlatformError(0x80070057, QStringLiteral("display size %1").arg(code));
    displaySize = code;
}

// Rounds to whole pixels before converting to twips: at a factor of 0.5, 321 pixels count as 161,
// not 160.5.
static double scaled(int pixels, int displaySize)
{
    return std::round(pixels * DisplayFactor(static_cast<DisplaySize>(displaySize)))
        * TwipsPerPixel;
}

double ScriptedControl::width()
{
    return scaled(clipPictureWidth, displaySize);
}
double ScriptedControl::height()
{
    return scaled(clipPictureHeight, displaySize);
}
void ScriptedControl::attachView(QWidget* view)
{
    host = view;
}

TestRun::TestRun()
{
    Services services;
    auto dialogsOwned = std::make_unique<ScriptedDialogs>();
    auto soundOwned = std::make_unique<RecordingSound>();
    auto controlOwned = std::make_unique<ScriptedControl>();
    auto clockOwned = std::make_unique<FixedClock>();
    // Taken before the owners are moved away; the pointers are valid as long as the run keeps
    // these services.
    dialogs = dialogsOwned.get();
    sound = soundOwned.get();
    control = controlOwned.get();
    clock = clockOwned.get();
    services.dialogs = std::move(dialogsOwned);
    services.sound = std::move(soundOwned);
    services.player = std::move(controlOwned);
    services.clock = std::move(clockOwned);
    services.programExit = std::make_unique<ThrowingExit>();
    // The lock file lies in this run's own temporary folder, so test runs do not lock each other
    // out.
    services.instance
        = std::make_unique<InstanceGuard>(programDir.filePath(QStringLiteral(".lock")));
    run = std::make_unique<Run>(std::move(services), programDir.path());
    // The way out that start-up installs: Quit and a close request end the run through it.
    ConnectShutDown(*run);
}

// Encrypts the records with the mail file key, as openMessage in the Post Office fixture does. The
// path is returned even if the file could not be opened.
QString TestRun::writeMessage(const QString& name, const QByteArray& recordText) const
{
    const QString path = programDir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(Encrypt2(recordText, QByteArray(build::MailFileKey)));
    return path;
}

// Sets the media state by hand instead of opening a clip through the control, so `media` on the
// control is not filled in here. The length of 95 gives position changes a range to move in.
void OpenClipWithPicture(TestRun& run)
{
    run->monitorRunning = true;
    run->media.gMediaOpened = true;
    run->media.gHasVideo = true;
    run->media.gMediaPath = QStringLiteral("clip.asf");
    BindPlayerWindow(*run);
    run.control->clipLength = 95;
}

} // namespace kestova::test
