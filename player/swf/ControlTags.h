#pragma once

// The control step of a timeline: the tags that act when the timeline
// reaches their frame: the frame's end, placing, moving and removing
// display objects, the background colour, labels and tab order, and the
// marks of the frame's script code.

#include <cstdint>

namespace coreplayer {

class ScriptPlayer;
class ScriptThread;
struct SCharacter;
struct PlaceInfo;

class ControlTags {
public:
    enum Code : int32_t {
        kShowFrame = 1,
        kPlaceObject = 4,
        kRemoveObject = 5,
        kSetBackgroundColor = 9,
        kDoAction = 12,
        kStartSound = 15,
        kSoundStreamHead = 18,
        kSoundStreamBlock = 19,
        kPlaceObject2 = 26,
        kRemoveObject2 = 28,
        kFrameLabel = 43,
        kSoundStreamHead2 = 45,
        kDoInitAction = 59,
        kSetTabIndex = 66,
        kPlaceObject3 = 70,
        kStartSound2 = 89,
        kPlaceObject4 = 94,
    };

    // The stream stands at the tag's body.
    static void run(ScriptThread& thread, int32_t code);
    // The sound or symbol a script movie's class names; null without one.
    static SCharacter* classCharacter(ScriptPlayer* movie, const char* className);

private:
    static void showFrame(ScriptThread& thread);
    static void startSound(ScriptThread& thread, bool byClass);
    static void startStream(ScriptThread& thread);
    // Sounds and stream blocks wait: the timeline seeks, or its stream's
    // pump reads them.
    static bool seeksOrStreams(const ScriptThread& thread);
    static void queueScriptFrameWork(ScriptThread& thread);
    static void placeObject(ScriptThread& thread);
    static void placeObject2(ScriptThread& thread, int32_t version);
    // False when the record names nothing that can be placed.
    static bool readCharacter(ScriptThread& thread, PlaceInfo& info);
    static bool takeCharacter(ScriptPlayer* movie, SCharacter* record, PlaceInfo& info);
    static bool readOptionalFields(ScriptThread& thread, PlaceInfo& info);
    static void removeObject(ScriptThread& thread, int32_t code);
    static void setBackgroundColor(ScriptThread& thread);
    static void setTabIndex(ScriptThread& thread);
    static void doAction(ScriptThread& thread);
    static void doInitAction(ScriptThread& thread);
};

} // namespace coreplayer
