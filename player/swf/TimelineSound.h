#pragma once

// A movie's defined sound started on the process mixer: by a timeline's
// StartSound or StartSound2 tag or by a button's state change.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class ScriptObject;
class ScriptPlayer;
class ScriptThread;
class SwfStream;
struct SCharacter;
struct SoundXform;

// The sound record with the SOUNDINFO record at the stream's position;
// nothing when the record is no sound or the info is cut short. timeline:
// the timeline that starts it, whose display object's sound transforms
// apply, or null. transform: a mix of its own, or null.
void startSoundCharacter(CorePlayer& player, ScriptPlayer* movie, SCharacter* sound, SwfStream& stream,
                         ScriptThread* timeline, int32_t version, const SoundXform* transform);
// The sound from inPoint (in 44.1 kHz samples), played loops times, as an
// older-engine Sound starts it, which hears of the sound's end; nothing for
// a record that is no sound.
void startSoundCharacterAt(CorePlayer& player, ScriptPlayer* movie, SCharacter* sound, ScriptThread* timeline,
                           int32_t version, int32_t inPoint, int32_t loops, ScriptObject& scriptSound);
// The same for the sound of the id in the movie.
void startDefinedSound(CorePlayer& player, ScriptPlayer* movie, uint16_t id, SwfStream& stream, ScriptThread* timeline,
                       int32_t version, const SoundXform* transform);
// A timeline's StartSound tag (byClass false: the sound's id) or
// StartSound2 tag (a class name, script movies only) at the stream's
// position; nothing while the movie's sounds are disabled.
void startTimelineSound(ScriptThread& thread, SwfStream& stream, bool byClass);

} // namespace coreplayer
