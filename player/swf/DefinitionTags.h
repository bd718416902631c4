#pragma once

// The handlers of the definition tags: they add characters to the movie's
// dictionary, attach data to characters already there, or change the
// player's settings, on every pass of a timeline. A character id already in
// the dictionary makes its tag a no-op.

#include <cstdint>

#include "player/display/SCharacter.h"

namespace coreplayer {

class ScriptThread;
class SwfStream;

class DefinitionTags {
public:
    // False for a code that is not a definition tag: the caller passes it on.
    static bool handle(ScriptThread& thread, int32_t code);
    // DefineSound read from a stream of the timeline's data other than its
    // own (a streaming sound's pump reading ahead).
    static void defineSound(ScriptThread& thread, SwfStream& stream);

private:
    // The tag's character id read and its record made; null when the id is taken.
    static SCharacter* newCharacter(ScriptThread& thread, SCharacter::Kind kind, bool storeTagCode);
    static SCharacter* newCharacter(ScriptThread& thread, SwfStream& stream, SCharacter::Kind kind, bool storeTagCode);
    // The record of the id the tag begins with, when it is of one of the kinds.
    static SCharacter* existingCharacter(ScriptThread& thread, int32_t kindA, int32_t kindB);
    // The rest of the tag from the stream's position.
    static void attachRest(ScriptThread& thread, const uint8_t*& data, int32_t& length);

    static void handleEnd(ScriptThread& thread);
    static void handleShape(ScriptThread& thread, int32_t code);
    static void handleBitmap(ScriptThread& thread);
    static void handleJpegTables(ScriptThread& thread);
    static void handlePlaceBitmap(ScriptThread& thread);
    static void handleButton(ScriptThread& thread, int32_t code);
    static void handleButtonPart(ScriptThread& thread, int32_t code);
    static void handleStaticText(ScriptThread& thread);
    static void handleEditText(ScriptThread& thread);
    static void handleSprite(ScriptThread& thread);
    static void handleMorphShape(ScriptThread& thread, int32_t code);
    static void handleVideoStream(ScriptThread& thread);
    static void handleVideoFrame(ScriptThread& thread);
    static void handleTextSettings(ScriptThread& thread);
    static void handleScalingGrid(ScriptThread& thread);
    static void handleBinaryData(ScriptThread& thread);
    static void handleScenes(ScriptThread& thread);
    static void handleDebugId(ScriptThread& thread);
    static void handleEnableDebugger2(ScriptThread& thread);
    static void handleScriptLimits(ScriptThread& thread);
    static void handleFileAttributes(ScriptThread& thread);
    static void handleEnableTelemetry(ScriptThread& thread);
};

} // namespace coreplayer
