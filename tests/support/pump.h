#pragma once

#include <functional>

namespace kestova::test {

// Keeps window events flowing until the condition holds or the time is up; false on time-out.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs);

// The same with a step of the caller's own between two looks at the condition.
bool stepUntil(
    const std::function<bool()>& condition, int timeoutMs, const std::function<void()>& step);

} // namespace kestova::test
