#include "api/display/ScriptStageRoutes.h"

#include "api/ApiIndices.h"
#include "api/display/StageObject.h"
#include "api/display/StageVideoObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"

namespace coreplayer::api {

ScriptStageRoutes& ScriptStageRoutes::instance()
{
    static ScriptStageRoutes routes;
    return routes;
}

StageObject* ScriptStageRoutes::scriptStageOf(DisplayList* list)
{
    SObject* root = list ? list->rootNode() : nullptr;
    auto* object = root ? static_cast<razuvez::VmObject*>(root->getScriptObject()) : nullptr;
    if (!object || !isApiInstance(object->toAtom(), classes::zephyl_display_Stage, object->toplevel()))
        return nullptr;
    return static_cast<StageObject*>(object);
}

void ScriptStageRoutes::dispatchStageVideoAvailability(DisplayList* list, const char* availability,
                                                       const char* reason, const char* driver)
{
    if (StageObject* stage = scriptStageOf(list))
        stage->dispatchStageVideoAvailability(availability, reason, driver);
}

StageVideoRecord* ScriptStageRoutes::createStageVideo(DisplayList* list)
{
    StageObject* stage = scriptStageOf(list);
    return stage ? stage->makeStageVideo() : nullptr;
}

void ScriptStageRoutes::dropStageVideo(DisplayList* list, StageVideoRecord* video)
{
    if (StageObject* stage = scriptStageOf(list))
        stage->dropStageVideo(static_cast<StageVideoObject*>(video));
}

} // namespace coreplayer::api
