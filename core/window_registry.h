#pragma once

#include <memory>
#include <typeindex>
#include <vector>

class QWidget;

namespace kestova {

// When a window goes as the run is released: with the others, or after the services, for a
// window that holds a part of a service (the video window holds the control's picture).
enum class WindowRelease { WithWindows, AfterServices };

// The windows of one run, one of each type, each loaded on its first use. It knows no window
// type: each window offers its own accessor beside its class.
class WindowRegistry {
public:
    WindowRegistry();
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;
    ~WindowRegistry();

    // The window of type `Window`, made from `args` when it is not loaded.
    template <class Window, WindowRelease when = WindowRelease::WithWindows, class... Args>
    Window& load(Args&&... args)
    {
        if (Window* loaded = find<Window>())
            return *loaded;
        auto made = std::make_unique<Window>(std::forward<Args>(args)...);
        Window& window = *made;
        add(typeid(Window), std::move(made), when);
        return window;
    }

    template <class Window> Window* find() const
    {
        return static_cast<Window*>(find(typeid(Window)));
    }
    template <class Window> bool isLoaded() const { return find(typeid(Window)) != nullptr; }

    // Hides the window and lets it go; it may be unloaded from inside one of its own handlers,
    // so it is deleted later.
    template <class Window> void unload() { unload(typeid(Window)); }

    // Deletes the windows of `stage` at once, the last loaded first.
    void release(WindowRelease stage);

private:
    struct Slot {
        std::type_index type;
        std::unique_ptr<QWidget> window;
        WindowRelease release;
    };

    QWidget* find(std::type_index type) const;
    void add(std::type_index type, std::unique_ptr<QWidget> window, WindowRelease when);
    void unload(std::type_index type);

    // In the order of loading.
    std::vector<Slot> m_slots;
};

} // namespace kestova
