/*
 * Pumps Qt events for code that waits in loops of its own, running deferred deletes after each
 * round. waitEvents blocks until an event comes, so an EventWaitBound should be alive around it.
 */
#include "platform/events.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace kestova {

void doEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void waitEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

EventWaitBound::EventWaitBound(int intervalMs)
    : m_timerId(QCoreApplication::instance()->startTimer(intervalMs, Qt::PreciseTimer))
{
}

EventWaitBound::~EventWaitBound()
{
    // startTimer gives 0 when it fails, and then there is no timer to kill.
    if (m_timerId)
        QCoreApplication::instance()->killTimer(m_timerId);
}

void sleepWithoutEvents(double seconds)
{
    QThread::usleep(static_cast<unsigned long>(seconds * 1e6));
}

} // namespace kestova
