/*
 * Runs the release step, if one was given, then flushes the C streams and calls std::exit.
 */
#include "platform/program_exit.h"

#include <cstdio>
#include <cstdlib>

namespace kestova {

ProcessExit::ProcessExit(std::function<void()> release)
    : m_release(std::move(release))
{
}

void ProcessExit::endProgram(int code)
{
    if (m_release)
        m_release();
    std::fflush(nullptr);
    std::exit(code);
}

} // namespace kestova
