#pragma once

#include <QDateTime>

namespace kestova {

// The local date and time and the run's pseudo-random generator, replaceable in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() = 0;
    // Uniform in [0, 1).
    virtual double random() = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() override;
    double random() override;
};

} // namespace kestova
