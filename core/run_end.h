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

Q_SIGNALS:
    void requested();
};

} // namespace kestova
