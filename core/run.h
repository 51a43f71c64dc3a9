#pragma once

#include "core/run_values.h"
#include "core/services.h"
#include "core/window_registry.h"
#include "platform/error_report.h"

namespace kestova {

// One run of the program: its run-wide values, its services and its windows. The program makes
// one; every test makes its own, so each starts fresh.
class Run : public RunValues, public RunServices {
public:
    Run(Services services, const QString& programDir);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    WindowRegistry& windows() { return m_windows; }
    // The error sound and message box of the run's services.
    ErrorReport errors() { return { sound(), dialogs(), gErrorSound }; }

    // The one way out of the run, which start-up installs: the layers below it end the run
    // through shutDown().
    using ShutDownHook = void (*)(Run&);
    void setShutDown(ShutDownHook hook) { m_shutDown = hook; }
    [[noreturn]] void shutDown();

    // Releases the media engine and the windows before the program ends.
    void release();

private:
    WindowRegistry m_windows;
    ShutDownHook m_shutDown = nullptr;
};

} // namespace kestova
