/*
 * Polls a condition against a time limit; pumpUntil is stepUntil with event handling and a 5 ms
 * sleep as its step.
 */
#include "tests/support/pump.h"

#include "platform/events.h"

#include <QElapsedTimer>
#include <QThread>

namespace kestova::test {

bool stepUntil(
    const std::function<bool()>& condition, int timeoutMs, const std::function<void()>& step)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Tested before the clock, so a condition that already holds succeeds even with a time-out of
    // 0.
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        step();
    }
    return true;
}

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return stepUntil(condition, timeoutMs, [] {
        doEvents();
        QThread::msleep(5);
    });
}

} // namespace kestova::test
