#pragma once

#include <functional>

namespace kestova::test {

// Keeps window events flowing until the condition holds or the time is up; false on time-out.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs);

} // namespace kestova::test
