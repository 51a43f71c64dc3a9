#include "tests/support/pump.h"

#include "platform/events.h"

#include <QElapsedTimer>
#include <QThread>

namespace kestova::test {

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        doEvents();
        QThread::msleep(5);
    }
    return true;
}

} // namespace kestova::test
