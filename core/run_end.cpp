#include "core/run_end.h"

#include <QMetaMethod>

#include <cstdlib>
#include <stdexcept>

namespace kestova {

void RunEnd::request()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&RunEnd::requested)))
        throw std::logic_error("the run has no shut-down");
    Q_EMIT requested();
    std::abort();
}

} // namespace kestova
