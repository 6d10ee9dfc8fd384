/*
 * Passes sound requests to one player shared by the whole process; with an empty player a request
 * does nothing.
 */
#include "platform/system_sound.h"

#include <utility>

namespace qv::platform {

namespace {
SoundPlayer& Player() {
  static SoundPlayer player;
  return player;
}
}  // namespace

SoundPlayer SetSoundPlayer(SoundPlayer player) {
  return std::exchange(Player(), std::move(player));
}

void PlaySystemSound(std::string_view alias) {
  if (Player()) Player()(alias);
}

}  // namespace qv::platform
