#pragma once

namespace kestova {

// Processes pending window events once, as the forms toolkit's "process pending events" does,
// and carries out deferred deletes, which a pump made of processEvents would otherwise never run.
void doEvents();

// Like doEvents, but first waits for at least one event; a short repeating timer (see
// EventWaitBound) bounds the wait so that polling loops stay live without spinning.
void waitEvents();

// Keeps a repeating timer alive that wakes waitEvents() every few milliseconds.
class EventWaitBound {
public:
    explicit EventWaitBound(int intervalMs = 20);
    ~EventWaitBound();
    EventWaitBound(const EventWaitBound&) = delete;
    EventWaitBound& operator=(const EventWaitBound&) = delete;

private:
    int m_timerId;
};

// Waits the given time without processing window events.
void sleepWithoutEvents(double seconds);

} // namespace kestova
