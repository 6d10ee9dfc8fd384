#pragma once

#include <functional>
#include <string>
#include <string_view>

// The system's event sounds ("SYSTEMSTART" at the end of a long calculation). Silent
// unless the graphical program installs a player; the call never waits for the sound.
namespace qv::platform {

using SoundPlayer = std::function<void(std::string_view alias)>;

// Installs the player (empty: silent) and returns the previous one.
SoundPlayer SetSoundPlayer(SoundPlayer player);
// Plays the system sound of that alias asynchronously, or nothing without a player.
void PlaySystemSound(std::string_view alias);

}  // namespace qv::platform
