#pragma once
// The completion sound: a wave file of the program folder played through Qt Multimedia. The
// player is made only when a file plays, and a missing file or a machine without sound is
// silent, never an error.
#include <string>

namespace core {

// Plays the wave file at path; false (and no player made) when there is no such file or the
// machine has no audio output. The player goes away by itself once the sound has played or
// could not be played.
bool PlayWaveFileAt(const std::string& path);
// The players not yet gone.
int PlayersAlive();

} // namespace core
