#pragma once

#include <sys/types.h>

#include <vector>

namespace kestova {

// Every process that `root` started, and those they started, that still runs, as /proc shows
// them; `root` itself is not among them.
std::vector<pid_t> descendants(pid_t root);

} // namespace kestova
