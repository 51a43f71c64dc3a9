#pragma once

#include <QObject>

namespace kestova {

// The end of the run as a signal: the layers below start-up ask for it, and start-up, which
// alone can close the windows and settle the message with the Post Office, ends the run on it.
// The receiver is connected directly, so the end of the program runs inside the emission; where
// a test makes that end an exception, it passes back through QtCore, which is built for it.
class RunEnd : public QObject {
    Q_OBJECT
public:
    // Emits `requested`; its receiver ends the program and never returns. A failure when nothing
    // receives it.
    [[noreturn]] void request();

    // Noted when an error message has been shown on the way to the end: the program then ends
    // with status 1, so that scripts and file managers can tell. Start-up and the Transport
    // Complete dialog note it; shut-down reads it.
    void noteError() { m_endsOnError = true; }
    bool endsOnError() const { return m_endsOnError; }

Q_SIGNALS:
    void requested();

private:
    bool m_endsOnError = false;
};

} // namespace kestova
