#pragma once

// The stage events a view sends, delivered to the script Stage of its
// display list: the Stage the player made for the list's root.

#include "player/view/StageEventRoutes.h"

namespace coreplayer::api {

class StageObject;

class ScriptStageRoutes : public StageEventRoutes {
public:
    // One for the process: it keeps no state of its own.
    static ScriptStageRoutes& instance();

    // Null when the list has no script Stage.
    static StageObject* scriptStageOf(DisplayList* list);

    bool hasScriptStage(DisplayList* list) override { return scriptStageOf(list) != nullptr; }
    void dispatchStageVideoAvailability(DisplayList* list, const char* availability, const char* reason,
                                        const char* driver) override;
    StageVideoRecord* createStageVideo(DisplayList* list) override;
    void dropStageVideo(DisplayList* list, StageVideoRecord* video) override;
};

} // namespace coreplayer::api
