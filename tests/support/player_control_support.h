#pragma once

// The real player control as the integration tests use it: short limits, and opens that tell
// their failure's number.

#include "media/nsoplay_mpv.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace kestova::test {

// `trust` gives the FtpTls rule and the recorded keys; the CAs are those SSL_CERT_FILE names.
std::unique_ptr<MpvPlayerControl> makeControl(
    double openTimeout = 20, bool video = true, std::shared_ptr<TlsTrust> trust = {});

// 0 when the open succeeds, else the failure's number.
std::uint32_t openError(NSOPlay& control, const QString& media);

} // namespace kestova::test
