/*
 * Owns the platform services of a run and hands them out by reference. Every accessor goes through
 * require(), so a service that was not supplied shows up as a logic_error at its first use and not
 * as a null pointer.
 */
#include "core/services.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/nsoplay.h"
#include "platform/process.h"
#include "platform/program_exit.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "platform/sound.h"

#include <cstdlib>
#include <stdexcept>

namespace kestova {

// These are defined here because unique_ptr needs the complete service types to delete them, and
// the header only declares those types.
Services::Services() = default;
Services::Services(Services&&) noexcept = default;
Services& Services::operator=(Services&&) noexcept = default;
Services::~Services() = default;

RunServices::RunServices(Services services)
    : m_services(std::move(services))
{
}

template <class T> static T& require(const std::unique_ptr<T>& service)
{
    if (!service)
        throw std::logic_error("a service of the run is missing");
    return *service;
}

NSOPlay& RunServices::oNSP() { return require(m_services.player); }
SoundPlayer& RunServices::sound() { return require(m_services.sound); }
Dialogs& RunServices::dialogs() { return require(m_services.dialogs); }
Clock& RunServices::clock() { return require(m_services.clock); }
ProcessRunner& RunServices::process() { return require(m_services.process); }
RegistryObject& RunServices::registry() { return require(m_services.registry); }
ProgramExit& RunServices::programExit() { return require(m_services.programExit); }
InstanceGuard& RunServices::instance() { return require(m_services.instance); }

void RunServices::endProgram(int code)
{
    programExit().endProgram(code);
    // Reached only if the service returns; a [[noreturn]] function must not go back to its caller.
    std::abort();
}

} // namespace kestova
