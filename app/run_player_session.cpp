/*
 * Answers the desktop by reading the Run afresh at each call, so no copy here can go stale, and
 * passes commands on to the player window.
 */
#include "app/run_player_session.h"

#include "core/run.h"
#include "mail/mail_file.h"
#include "playback/commands.h"
#include "ui/frm_zorvel.h"

namespace kestova {

bool RunPlayerSession::isMail() const
{
    return m_run.message.gIsMail;
}

QString RunPlayerSession::mediaPath() const
{
    return m_run.media.gMediaPath;
}

QByteArray RunPlayerSession::sender() const
{
    // mailIndex.WHO is a position in gMailRecords, so both must come from the same message.
    return recordValue(m_run.message.gMailRecords, m_run.message.mailIndex.WHO);
}

bool RunPlayerSession::mediaOpened() const
{
    return m_run.media.gMediaOpened;
}

bool RunPlayerSession::hasVideo() const
{
    return m_run.media.gHasVideo;
}

NSOPlay& RunPlayerSession::control()
{
    return m_run.oNSP();
}

bool RunPlayerSession::windowShown() const
{
    // Tells whether a player window is bound, not whether it is visible.
    return m_run.gPlayerWindow != nullptr;
}

void RunPlayerSession::runCommand(PlayerCommand command)
{
    playerWindow(m_run).runCommand(command);
}

} // namespace kestova
