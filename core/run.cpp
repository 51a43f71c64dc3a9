#include "core/run.h"

#include "platform/nsoplay.h"

namespace kestova {

Run::Run(Services services, const QString& programDir)
    : RunValues(programDir)
    , RunServices(std::move(services))
{
}

Run::~Run()
{
    release();
}

void Run::release()
{
    gPlayerWindow = nullptr;
    m_windows.release(WindowRelease::WithWindows);
    // The control goes before its video window, which holds its picture area.
    services().player.reset();
    m_windows.release(WindowRelease::AfterServices);
}

} // namespace kestova
