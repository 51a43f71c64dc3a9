#pragma once

#include "core/run_end.h"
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

    // The one way out of the run: start-up ends the run on its signal; the layers below it ask
    // for the end through shutDown().
    RunEnd& end() { return m_end; }
    [[noreturn]] void shutDown() { m_end.request(); }

    // Releases the media engine and the windows before the program ends.
    void release();

private:
    WindowRegistry m_windows;
    RunEnd m_end;
};

} // namespace kestova
