#pragma once

#include "platform/dialogs.h"
#include "platform/sound.h"

#include <QString>

namespace kestova {

// How the program tells the user of a failure: the error sound, then a message box. The sound
// never stops the report; a failing box goes to the caller.
class ErrorReport {
public:
    ErrorReport(SoundPlayer& sound, Dialogs& dialogs, QString errorSound)
        : m_sound(sound)
        , m_dialogs(dialogs)
        , m_errorSound(std::move(errorSound))
    {
    }

    void show(const QString& text, MessageBoxStyle style, const QString& title) const;

private:
    SoundPlayer& m_sound;
    Dialogs& m_dialogs;
    QString m_errorSound;
};

} // namespace kestova
