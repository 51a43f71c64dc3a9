#pragma once

#include <memory>

namespace kestova {

class NSOPlay;
class SoundPlayer;
class Dialogs;
class Clock;
class ProcessRunner;
class RegistryObject;
class ProgramExit;
class InstanceGuard;

// What the platform gives the program, each behind a small interface. The program makes the
// real ones; tests replace the control, the dialogs and the exit.
struct Services {
    Services();
    Services(Services&&) noexcept;
    Services& operator=(Services&&) noexcept;
    ~Services();

    std::unique_ptr<NSOPlay> player;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<ProcessRunner> process;
    std::unique_ptr<RegistryObject> registry;
    std::unique_ptr<ProgramExit> programExit;
    std::unique_ptr<InstanceGuard> instance;
};

// The services of one run; each accessor fails when its service is missing.
class RunServices {
public:
    explicit RunServices(Services services);

    NSOPlay& oNSP();
    SoundPlayer& sound();
    Dialogs& dialogs();
    Clock& clock();
    ProcessRunner& process();
    RegistryObject& registry();
    ProgramExit& programExit();
    InstanceGuard& instance();
    Services& services() { return m_services; }

    // Ends the program at once, through the ProgramExit service.
    [[noreturn]] void endProgram(int code);

private:
    Services m_services;
};

} // namespace kestova
