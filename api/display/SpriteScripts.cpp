// The bindings of Sprite's natives.

#include "api/ApiIndices.h"
#include "api/display/SpriteObject.h"
#include "api/library/ApiBindings.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::native;
using Self = SpriteObject;

// Only natives are listed; the compiled and class lists stay empty, so Sprite's initializers and
// instance factory are not bound by this table. Each function must stand beside the index of its
// own property or method, with getter and setter as separate entries. constructChildren is bound
// to a private method and reaches bindNamedChildren, which subclasses may override, so one entry
// serves them too. bindSpriteNode has no entry and is not reached by script through this table.
const ApiBindings kSpriteBindings{
    {
        native<&Self::getButtonMode>(methods::zephyl_display_Sprite_buttonMode_get),
        native<&Self::setButtonMode>(methods::zephyl_display_Sprite_buttonMode_set),
        native<&Self::startDrag>(methods::zephyl_display_Sprite_startDrag),
        native<&Self::stopDrag>(methods::zephyl_display_Sprite_stopDrag),
        native<&Self::startTouchDrag>(methods::zephyl_display_Sprite_startTouchDrag),
        native<&Self::stopTouchDrag>(methods::zephyl_display_Sprite_stopTouchDrag),
        native<&Self::getDropTarget>(methods::zephyl_display_Sprite_dropTarget_get),
        native<&Self::constructChildren>(methods::zephyl_display_Sprite_private_constructChildren),
        native<&Self::getHitArea>(methods::zephyl_display_Sprite_hitArea_get),
        native<&Self::setHitArea>(methods::zephyl_display_Sprite_hitArea_set),
        native<&Self::getUseHandCursor>(methods::zephyl_display_Sprite_useHandCursor_get),
        native<&Self::setUseHandCursor>(methods::zephyl_display_Sprite_useHandCursor_set),
        native<&Self::getSoundTransform>(methods::zephyl_display_Sprite_soundTransform_get),
        native<&Self::setSoundTransform>(methods::zephyl_display_Sprite_soundTransform_set),
    },
    {},
    {}};

} // namespace

} // namespace coreplayer::api
