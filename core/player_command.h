#pragma once

#include <cstdint>
#include <optional>

namespace kestova {

// The commands of the player window: each button's command carries the index n of its button
// gp(n), so that this is the one place where the buttons are numbered.
enum class PlayerCommand : std::int16_t {
    PlayFromStart = 0,
    PlayOn = 1, // from the current position
    Pause = 2,
    SizeMenu = 3,
    Quit = 4,
    About = 5,
    // Not a button: Space and the media keys. A stopped clip plays from the start, a playing
    // one pauses, a paused one plays on.
    PlayPause = 6,
};

inline constexpr int PlayerButtonCount = 6;

constexpr int buttonIndex(PlayerCommand command)
{
    return static_cast<int>(command);
}

// The command of button gp(index), or nothing for an index that is no button's.
constexpr std::optional<PlayerCommand> commandOfButton(int index)
{
    if (index < 0 || index >= PlayerButtonCount)
        return std::nullopt;
    return static_cast<PlayerCommand>(index);
}

} // namespace kestova
