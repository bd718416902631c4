#pragma once

// A movie's defined sound started on the process mixer: by a timeline's
// StartSound tag or by a button's state change.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class ScriptPlayer;
class ScriptThread;
class SwfStream;
struct SoundXform;

// The sound of the id in the movie, with the SOUNDINFO record at the
// stream's position; nothing when the id names no sound or the record is
// cut short. timeline: the timeline that starts it, whose display object's
// sound transforms apply, or null. transform: a mix of its own, or null.
void startDefinedSound(CorePlayer& player, ScriptPlayer* movie, uint16_t id, SwfStream& stream, ScriptThread* timeline,
                       int32_t version, const SoundXform* transform);

} // namespace coreplayer
