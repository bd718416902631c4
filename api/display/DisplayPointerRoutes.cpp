/*
 * Answers questions about the pointer's targets, handing hit tests, focus and button tracking to
 * the display list in m_list, which holds that state. Script flags are reached from a node through
 * its script object, and the engine in use through its character's movie. These two lookups accept
 * a null node, so the answers built on them are false or an empty area, except that
 * runsCurrentScript then asks the root movie.
 */
#include "api/display/DisplayPointerRoutes.h"

#include "api/display/InteractiveObjectObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

// Neither cast is checked at run time, so this relies on a display node's script object being a
// DisplayObjectObject.
DisplayObjectObject* scriptObjectOf(const SObject* node)
{
    return node ? static_cast<DisplayObjectObject*>(static_cast<razuvez::VmObject*>(node->getScriptObject()))
                : nullptr;
}

ScriptPlayer* movieOf(const SObject* node)
{
    return node && node->character() ? node->character()->movie : nullptr;
}

} // namespace

// Movies of the older engine are not played here, so no clip event handler
// or Mouse listener of theirs exists to hear the pointer.
bool DisplayPointerRoutes::broadcastClipEvent(uint32_t) { return false; }

bool DisplayPointerRoutes::broadcastMouseListeners(const char*) { return false; }

SObject* DisplayPointerRoutes::hitTestInteractive(int32_t x, int32_t y)
{
    return m_list.findMouseTarget(SPOINT{x, y}, false);
}

bool DisplayPointerRoutes::dispatchMouseFocusChange(SObject* target) { return m_list.dispatchMouseFocusChange(target); }

void DisplayPointerRoutes::setFocusByMouse(SObject* object)
{
    m_list.setFocus(object, DisplayList::kFocusByPointer, 0);
}

bool DisplayPointerRoutes::updateButtonState(SObject* object, bool buttonDown, int32_t kind)
{
    // The tracking call takes a weak reference, which does not keep the object alive; no object
    // means a null reference.
    TVgc::GCWeakRef* ref = object ? m_list.collector()->weakRefFor(object) : nullptr;
    return m_list.updateButtonTracking(ref, buttonDown, kind);
}

SObject* DisplayPointerRoutes::trackedObject(bool scriptTracked)
{
    return m_list.trackedButton(scriptTracked ? DisplayList::kTrackedB : DisplayList::kTrackedA);
}

bool DisplayPointerRoutes::runsCurrentScript(SObject* object)
{
    // The root movie stands in only for a null object. An object without a movie of its own gives
    // false.
    const ScriptPlayer* movie = object ? movieOf(object) : m_list.rootMovie();
    return movie && movie->runsScript3();
}

bool DisplayPointerRoutes::hasOwnMovie(SObject* object) { return movieOf(object) != nullptr; }

bool DisplayPointerRoutes::hasButtonModeAncestor(SObject* object)
{
    // Starts at the parent, so the object's own button mode does not count.
    for (const SObject* above = object ? object->parent() : nullptr; above; above = above->parent()) {
        const DisplayObjectObject* script = scriptObjectOf(above);
        if (script && script->hasDisplayFlag(DisplayObjectObject::kButtonMode))
            return true;
    }
    return false;
}

bool DisplayPointerRoutes::needsSoftKeyboard(SObject* object)
{
    const DisplayObjectObject* script = scriptObjectOf(object);
    return script && script->hasDisplayFlag(DisplayObjectObject::kNeedsSoftKeyboard);
}

// Only interactive objects take the soft keyboard flag, so only they get here
// with an area of interest.
SRECT DisplayPointerRoutes::softKeyboardInputArea(SObject* object)
{
    SRECT area;
    area.setEmpty();
    // The flag test also guards the downcast and rules out a null script object; without the flag
    // the area stays empty.
    if (needsSoftKeyboard(object))
        static_cast<InteractiveObjectObject*>(scriptObjectOf(object))->softKeyboardAreaOfInterest(area);
    return area;
}

void DisplayPointerRoutes::debuggerSafePoint()
{
    if (CorePlayer* player = m_list.player())
        player->debuggerSafePoint(0);
}

} // namespace coreplayer::api
