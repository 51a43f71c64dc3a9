/*
 * Starts the error sound asynchronously, so the message box opens without waiting for it to end.
 */
#include "platform/error_report.h"

#include "platform/errors.h"

namespace kestova {

void ErrorReport::show(const QString& text, MessageBoxStyle style, const QString& title) const
{
    skipFailure([&] { m_sound.sndPlaySound(m_errorSound, SND_ASYNC); });
    m_dialogs.msgBox(text, style, title);
}

} // namespace kestova
