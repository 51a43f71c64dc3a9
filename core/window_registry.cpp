#include "core/window_registry.h"

#include <QWidget>

#include <algorithm>

namespace kestova {

WindowRegistry::WindowRegistry() = default;

WindowRegistry::~WindowRegistry()
{
    release(WindowRelease::WithWindows);
    release(WindowRelease::AfterServices);
}

QWidget* WindowRegistry::find(std::type_index type) const
{
    const auto slot = std::find_if(
        m_slots.begin(), m_slots.end(), [type](const Slot& s) { return s.type == type; });
    return slot == m_slots.end() ? nullptr : slot->window.get();
}

void WindowRegistry::add(std::type_index type, std::unique_ptr<QWidget> window, WindowRelease when)
{
    m_slots.push_back({ type, std::move(window), when });
}

void WindowRegistry::unload(std::type_index type)
{
    QWidget* window = find(type);
    if (!window)
        return;
    window->hide();
    // Its hide handlers may have let it go already.
    const auto slot = std::find_if(m_slots.begin(), m_slots.end(),
        [window](const Slot& s) { return s.window.get() == window; });
    if (slot == m_slots.end())
        return;
    slot->window.release()->deleteLater();
    m_slots.erase(slot);
}

void WindowRegistry::release(WindowRelease stage)
{
    // One at a time from the back, each taken out before it is deleted: a window's destructor
    // may still look another one up.
    for (;;) {
        const auto last = std::find_if(m_slots.rbegin(), m_slots.rend(),
            [stage](const Slot& s) { return s.release == stage; });
        if (last == m_slots.rend())
            return;
        std::unique_ptr<QWidget> window = std::move(last->window);
        m_slots.erase(std::next(last).base());
        window.reset();
    }
}

} // namespace kestova
