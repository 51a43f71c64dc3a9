#include "tests/support/scripted.h"

#include "build_settings.h"
#include "platform/errors.h"
#include "platform/qpro32.h"
#include "platform/single_instance.h"
#include "platform/twips.h"

#include <QFile>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace kestova::test {

void ScriptedDialogs::msgBox(const QString& text, int style, const QString& title)
{
    messages.append({ text, style, title });
    if (onMessage)
        onMessage(messages.constLast());
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString&, bool)
{
    prompts.append(prompt);
    if (inputAnswers.empty())
        return {};
    QString answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

template <class T> static std::optional<QString> take(std::deque<T>& answers)
{
    if (answers.empty())
        return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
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
    return take(saveAnswers);
}

QAction* ScriptedDialogs::popupMenu(QMenu* menu, const QPoint&)
{
    const std::optional<QString> choice = take(menuAnswers);
    if (!choice || choice->isEmpty())
        return nullptr;
    return menu->findChild<QAction*>(*choice);
}

static void failIfScripted(const QSet<int>& failing, int dispId)
{
    if (failing.contains(dispId))
        throw PlatformError(
            0x80020009, QStringLiteral("scripted failure of member %1").arg(dispId));
}

QVariant ScriptedControl::get(int dispId)
{
    failIfScripted(failing, dispId);
    switch (dispId) {
    case dispid::OpenCheckNumber:
        return 0;
    case dispid::Length:
        return length;
    case dispid::OpenCheckText:
        return QStringLiteral(" scripted ");
    case dispid::PictureMeasure1:
        return pictureHeight;
    case dispid::PictureMeasure2:
        return pictureWidth;
    case dispid::Position:
        return position;
    case dispid::PlayState:
        return state;
    default:
        throw PlatformError(0x80020003, QStringLiteral("no member %1").arg(dispId));
    }
}

void ScriptedControl::set(int dispId, const QVariant& value)
{
    failIfScripted(failing, dispId);
    sets.append({ dispId, value });
    switch (dispId) {
    case dispid::Media:
        media = value.toString();
        if (missing.contains(media))
            throw PlatformError(MediaNotFoundError, QStringLiteral("not found"));
        if (unplayable.contains(media))
            throw PlatformError(0xC00D1197, QStringLiteral("cannot play"));
        position = 0;
        state = 0;
        return;
    case dispid::Position:
        position = std::clamp(value.toDouble(), 0.0, length);
        return;
    case dispid::DisplaySize:
        if (value.toInt() < 0 || value.toInt() > 2)
            throw PlatformError(0x80070057, QStringLiteral("display size %1").arg(value.toInt()));
        displaySize = value.toInt();
        return;
    default:
        throw PlatformError(0x80020003, QStringLiteral("no member %1").arg(dispId));
    }
}

void ScriptedControl::call(int dispId)
{
    failIfScripted(failing, dispId);
    calls.append(dispId);
    switch (dispId) {
    case dispid::Play:
        state = 2;
        return;
    case dispid::Pause:
        state = 1;
        return;
    case dispid::Stop:
        state = 0;
        position = 0;
        return;
    default:
        throw PlatformError(0x80020003, QStringLiteral("no member %1").arg(dispId));
    }
}

static double scaled(int pixels, int displaySize)
{
    const double factor = displaySize == 1 ? 0.5 : displaySize == 2 ? 2.0 : 1.0;
    return std::round(pixels * factor) * TwipsPerPixel;
}

double ScriptedControl::width()
{
    return scaled(pictureWidth, displaySize);
}
double ScriptedControl::height()
{
    return scaled(pictureHeight, displaySize);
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
    dialogs = dialogsOwned.get();
    sound = soundOwned.get();
    control = controlOwned.get();
    clock = clockOwned.get();
    services.dialogs = std::move(dialogsOwned);
    services.sound = std::move(soundOwned);
    services.player = std::move(controlOwned);
    services.clock = std::move(clockOwned);
    services.programExit = std::make_unique<ThrowingExit>();
    services.instance
        = std::make_unique<InstanceGuard>(programDir.filePath(QStringLiteral(".lock")));
    run = std::make_unique<Run>(std::move(services), programDir.path());
}

QString TestRun::writeMessage(const QString& name, const QByteArray& recordText) const
{
    const QString path = programDir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(Encrypt2(recordText, QByteArray(build::MailFileKey)));
    return path;
}

} // namespace kestova::test
