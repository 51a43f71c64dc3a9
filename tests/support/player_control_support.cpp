/*
 * Builds an mpv player control for the integration tests and turns a failed open into a number
 * that a test can compare.
 */
#include "tests/support/player_control_support.h"

#include "platform/errors.h"

namespace kestova::test {

std::unique_ptr<MpvPlayerControl> makeControl(
    double openTimeout, bool video, std::shared_ptr<TlsTrust> trust)
{
    MpvControlSettings settings;
    settings.openTimeout = openTimeout;
    settings.networkTimeout = 5;
    settings.video = video;
    settings.trust = std::move(trust);
    return std::make_unique<MpvPlayerControl>(settings);
}

// Only a PlatformError becomes a number; an exception of another type passes on to the test.
std::uint32_t openError(NSOPlay& control, const QString& media)
{
    try {
        control.setMedia(media);
        return 0;
    } catch (const PlatformError& failure) {
        return failure.number();
    }
}

} // namespace kestova::test
