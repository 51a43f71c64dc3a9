/*
 * Builds the platform services that main() hands to Run, except programExit, which stays null
 * until main() sets it with a callback that needs the finished Run.
 */
#include "app/real_services.h"

#include "config/settings_store.h"
#include "media/nsoplay_mpv.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/process_runner.h"
#include "platform/program_exit.h"
#include "platform/registry_store.h"
#include "platform/single_instance.h"
#include "platform/sound_system.h"

namespace kestova {

Services makeRealServices(const QString& lockPath)
{
    Services services;
    services.sound = std::make_unique<SystemSoundPlayer>();
    services.dialogs = std::make_unique<QtDialogs>();
    services.clock = std::make_unique<SystemClock>();
    // main() later replaces this runner with one whose callback calls run.endInterrupted().
    services.process = std::make_unique<QtProcessRunner>();
    services.registry
        = std::make_unique<SettingsRegistry>(settings::KeyPath, settings::secretNames());
    // ftp:// clips are streamed under the FtpTls rule, with the keys that the settings record.
    MpvControlSettings player = MpvControlSettings::fromEnvironment();
    // The registry must exist by now, because it is dereferenced here; its heap address stays the
    // same when services is moved.
    player.trust = std::make_shared<StoredTlsTrust>(*services.registry);
    services.player = std::make_unique<MpvPlayerControl>(player);
    services.instance = std::make_unique<InstanceGuard>(lockPath);
    return services;
}

} // namespace kestova
