#pragma once

#include "core/run.h"

namespace kestova {

// The program's own services: libmpv, Qt dialogs, the system clock, processes, the settings file.
Services makeRealServices(const QString& lockPath);

} // namespace kestova
