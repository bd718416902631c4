#pragma once

// Where the view's stage events go: the script Stage of its display list.
// The display script API implements it; until a view has one, no stage
// event is sent. A script Stage exists only under the player's VM core.

namespace coreplayer {

class DisplayList;
class StageVideoRecord;

class StageEventRoutes {
public:
    virtual ~StageEventRoutes() = default;

    // The display list has a script Stage.
    virtual bool hasScriptStage(DisplayList* list) = 0;
    // "stageVideoAvailability" (neither bubbling nor cancelable) on the
    // list's script Stage: "available" or "unavailable", the reason's name
    // and the driver text.
    virtual void dispatchStageVideoAvailability(DisplayList* list, const char* availability, const char* reason,
                                                const char* driver) = 0;
    // A new script StageVideo for the list's stage, which keeps it until
    // dropStageVideo; null without a script Stage.
    virtual StageVideoRecord* createStageVideo(DisplayList* list) = 0;
    virtual void dropStageVideo(DisplayList* list, StageVideoRecord* video) = 0;
};

} // namespace coreplayer
