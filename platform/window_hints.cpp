/*
 * Writes window properties and attributes to the X server over the connection Qt already has open.
 * Both public functions do nothing when Qt runs on a platform other than xcb. Motif hints and
 * window states are read first and written back merged, because the write replaces the whole
 * property. Both functions end with a flush, since xcb otherwise keeps requests in its buffer.
 */
#include "platform/window_hints.h"

#include <QColor>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kestova {

namespace {

// The Motif window-manager hints: flags, functions, decorations, input mode, status.
constexpr std::uint32_t MwmHintsFunctions = 1u << 0;
constexpr std::uint32_t MwmHintsDecorations = 1u << 1;
constexpr std::uint32_t MwmFuncMove = 1u << 2;

// The connection is Qt's, so callers must not close it.
xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer, and creates the atom if it does not exist yet. Gives
// XCB_ATOM_NONE when no reply comes.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

std::vector<xcb_atom_t> readAtoms(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::vector<xcb_atom_t> atoms;
    // A property that is not set comes back with format 0, and so gives an empty list.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes are 3 atoms.
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return atoms;
}

// Keeps the decorations Qt chose and allows only the functions the window offers.
void writeMotifFunctions(xcb_connection_t* connection, xcb_window_t window, bool movable)
{
    const xcb_atom_t hints = atom(connection, "_MOTIF_WM_HINTS");
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(connection, 0, window, hints, hints, 0, 5);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::array<std::uint32_t, 5> values {};
    // Five 32-bit values take 20 bytes; with a shorter or missing property the values stay zero.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 20) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::copy(data, data + 5, values.begin());
    }
    free(reply);
    // Flags of 2 become 3, and flags without the decorations bit become 1. The bits for input mode
    // and status are cleared, so those values no longer count.
    values[0] = (values[0] & MwmHintsDecorations) | MwmHintsFunctions;
    // Resizing, minimising, maximising and closing have bits of their own, which stay clear
    // whether the window is movable or not.
    values[1] = movable ? MwmFuncMove : 0;
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, window, hints, hints, 32, 5, values.data());
}

void addStates(
    xcb_connection_t* connection, xcb_window_t window, std::initializer_list<const char*> names)
{
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms = readAtoms(connection, window, state);
    for (const char* name : names) {
        const xcb_atom_t added = atom(connection, name);
        // A state already listed is not added twice, so a repeated call leaves the list as it is.
        if (std::find(atoms.begin(), atoms.end(), added) == atoms.end())
            atoms.push_back(added);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
        static_cast<std::uint32_t>(atoms.size()), atoms.data());
}

} // namespace

void applyWindowHints(QWidget* window, const WindowHints& hints)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    // winId creates the native window if there is none yet.
    const auto id = static_cast<xcb_window_t>(window->winId());
    writeMotifFunctions(connection, id, hints.movable);
    if (hints.skipTaskbar)
        addStates(connection, id, { "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" });
    xcb_flush(connection);
}

void setUncoveredColour(QWidget* window, const QColor& colour)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    // Drops the alpha byte: 0xFF102030 becomes 0x102030.
    const std::uint32_t pixel = colour.rgb() & 0xFFFFFFu;
    xcb_change_window_attributes(
        connection, static_cast<xcb_window_t>(window->winId()), XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(connection);
}

} // namespace kestova
