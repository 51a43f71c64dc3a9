#include "platform/clock.h"

#include <QRandomGenerator>

namespace kestova {

QDateTime SystemClock::now()
{
    return QDateTime::currentDateTime();
}

// Seeded by the system so that two recipients closing a message in the same second do not
// draw the same letter for their control files.
double SystemClock::random()
{
    return QRandomGenerator::global()->generateDouble();
}

} // namespace kestova
