/*
 * Declares the libmpv form of NSOPlay, final and driven through that interface: a numeric dispId
 * selects the property or method, and values travel as QVariant.
 */
#pragma once

#include "platform/nsoplay.h"

namespace kestova {

// The player control on libmpv.
class MpvPlayerControl final : public NSOPlay {
public:
    MpvPlayerControl();
    ~MpvPlayerControl() override;

    QVariant get(int dispId) override;
    void set(int dispId, const QVariant& value) override;
    void call(int dispId) override;
    double width() override;
    double height() override;
    void attachView(QWidget* host) override;
};

} // namespace kestova
