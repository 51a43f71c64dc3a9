#include "platform/nsoplay_mpv.h"

#include "platform/errors.h"

namespace kestova {

static constexpr std::uint32_t NotReady = 0x80004005;

MpvPlayerControl::MpvPlayerControl() = default;
MpvPlayerControl::~MpvPlayerControl() = default;

QVariant MpvPlayerControl::get(int) { throw PlatformError(NotReady, QStringLiteral("no media")); }
void MpvPlayerControl::set(int, const QVariant&) { throw PlatformError(NotReady, QStringLiteral("no media")); }
void MpvPlayerControl::call(int) { throw PlatformError(NotReady, QStringLiteral("no media")); }
double MpvPlayerControl::width() { return 0; }
double MpvPlayerControl::height() { return 0; }
void MpvPlayerControl::attachView(QWidget*) { }

} // namespace kestova
