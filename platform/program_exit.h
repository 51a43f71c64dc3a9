#pragma once

#include <functional>

namespace kestova {

// "End the program at once, from wherever it was called."
class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    [[noreturn]] virtual void endProgram(int code) = 0;
};

// The program's own: runs the release step (the media engine), then leaves the process.
class ProcessExit final : public ProgramExit {
public:
    explicit ProcessExit(std::function<void()> release);
    [[noreturn]] void endProgram(int code) override;

private:
    std::function<void()> m_release;
};

// Thrown by the tests' stand-in for ProgramExit, so that a test can observe the end of the
// program. It is no std::exception on purpose: routines that skip failing steps let it pass.
struct ProgramEnded {
    int code;
};

} // namespace kestova
