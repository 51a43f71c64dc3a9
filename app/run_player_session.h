/*
 * Adapts a Run to the PlayerSession interface, through which DesktopServices reaches the program's
 * state.
 */
#pragma once

#include "desktop/player_session.h"

namespace kestova {

class Run;

// The desktop's view of the run.
class RunPlayerSession final : public PlayerSession {
public:
    explicit RunPlayerSession(Run& run)
        : m_run(run)
    {
    }
    bool isMail() const override;
    QString mediaPath() const override;
    QByteArray sender() const override;
    bool mediaOpened() const override;
    bool hasVideo() const override;
    NSOPlay& control() override;
    bool windowShown() const override;
    void runCommand(PlayerCommand command) override;

private:
    // Not owned: the Run must outlive this object, as in main(), which declares it first.
    Run& m_run;
};

} // namespace kestova
