#pragma once

#include "core/player_command.h"

#include <QByteArray>
#include <QString>

namespace kestova {

class NSOPlay;

// What the desktop's services see of the player: the media and how it opened, the control, and
// the player window's commands once start-up has shown the window.
class PlayerSession {
public:
    virtual ~PlayerSession() = default;
    virtual bool isMail() const = 0;
    virtual QString mediaPath() const = 0;
    // The message's WHO record, in its code page.
    virtual QByteArray sender() const = 0;
    virtual bool mediaOpened() const = 0;
    virtual bool hasVideo() const = 0;
    virtual NSOPlay& control() = 0;
    virtual bool windowShown() const = 0;
    // Runs a command as the player window's button or key does.
    virtual void runCommand(PlayerCommand command) = 0;
};

} // namespace kestova
