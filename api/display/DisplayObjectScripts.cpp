// The natives of DisplayObject: its geometry through the player's property
// numbers, its names and relations, and the values it stores.

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/library/ApiBindings.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::native;
using Self = DisplayObjectObject;

// These numbers are template arguments of getNumber, setNumber, getScale and setScale in the table
// below, so they have to be compile-time constants. They come from DisplayObjectObject, while x,
// y, width and the other flat properties take theirs from CorePlayer; the templates are handed
// both sorts in the same way. The getter and setter rows of a property share one constant, so a
// change to its number moves both together.
constexpr int32_t kZ = Self::kPropertyZ;
constexpr int32_t kRotationX = Self::kPropertyRotationX;
constexpr int32_t kRotationY = Self::kPropertyRotationY;
// Kept apart from CorePlayer::kPropertyRotation: the table binds rotationZ and rotation as two
// script properties, each with its own pair of rows, so rebinding one pair does not touch the
// other.
constexpr int32_t kRotationZ = Self::kPropertyRotationZ;
// Of these five, the only one bound through getScale and setScale; z and the three rotations go
// through getNumber and setNumber. The number alone does not say which pair a property needs, so a
// new row has to pick the template as well as the constant.
constexpr int32_t kScaleZ = Self::kPropertyScaleZ;

// Each row ties one script method index to the C++ function that answers it, with getter and
// setter in separate rows. The properties root, stage, parent, loaderInfo, mouseX and mouseY have
// only a getter row, and blendShader only a setter row. Alpha goes through the scale pair, as
// scaleX does. The getters made from one template differ only in their number, so the compiler
// would accept x_get with the number of y: number and index have to be matched by eye. Code
// elsewhere cannot name this table, so it takes effect by being constructed.
const ApiBindings kDisplayObjectBindings{{
    native<&Self::getRoot>(methods::zephyl_display_DisplayObject_root_get),
    native<&Self::getStage>(methods::zephyl_display_DisplayObject_stage_get),
    native<&Self::getParent>(methods::zephyl_display_DisplayObject_parent_get),
    native<&Self::getLoaderInfo>(methods::zephyl_display_DisplayObject_loaderInfo_get),
    native<&Self::getName>(methods::zephyl_display_DisplayObject_name_get),
    native<&Self::setName>(methods::zephyl_display_DisplayObject_name_set),
    native<&Self::getMask>(methods::zephyl_display_DisplayObject_mask_get),
    native<&Self::setMask>(methods::zephyl_display_DisplayObject_mask_set),
    native<&Self::getVisible>(methods::zephyl_display_DisplayObject_visible_get),
    native<&Self::setVisible>(methods::zephyl_display_DisplayObject_visible_set),
    native<&Self::getNumber<CorePlayer::kPropertyX>>(methods::zephyl_display_DisplayObject_x_get),
    native<&Self::setNumber<CorePlayer::kPropertyX>>(methods::zephyl_display_DisplayObject_x_set),
    native<&Self::getNumber<CorePlayer::kPropertyY>>(methods::zephyl_display_DisplayObject_y_get),
    native<&Self::setNumber<CorePlayer::kPropertyY>>(methods::zephyl_display_DisplayObject_y_set),
    native<&Self::getNumber<kZ>>(methods::zephyl_display_DisplayObject_z_get),
    native<&Self::setNumber<kZ>>(methods::zephyl_display_DisplayObject_z_set),
    native<&Self::getScale<CorePlayer::kPropertyXScale>>(methods::zephyl_display_DisplayObject_scaleX_get),
    native<&Self::setScale<CorePlayer::kPropertyXScale>>(methods::zephyl_display_DisplayObject_scaleX_set),
    native<&Self::getScale<CorePlayer::kPropertyYScale>>(methods::zephyl_display_DisplayObject_scaleY_get),
    native<&Self::setScale<CorePlayer::kPropertyYScale>>(methods::zephyl_display_DisplayObject_scaleY_set),
    native<&Self::getScale<kScaleZ>>(methods::zephyl_display_DisplayObject_scaleZ_get),
    native<&Self::setScale<kScaleZ>>(methods::zephyl_display_DisplayObject_scaleZ_set),
    native<&Self::getNumber<CorePlayer::kPropertyRotation>>(methods::zephyl_display_DisplayObject_rotation_get),
    native<&Self::setNumber<CorePlayer::kPropertyRotation>>(methods::zephyl_display_DisplayObject_rotation_set),
    native<&Self::getNumber<kRotationX>>(methods::zephyl_display_DisplayObject_rotationX_get),
    native<&Self::setNumber<kRotationX>>(methods::zephyl_display_DisplayObject_rotationX_set),
    native<&Self::getNumber<kRotationY>>(methods::zephyl_display_DisplayObject_rotationY_get),
    native<&Self::setNumber<kRotationY>>(methods::zephyl_display_DisplayObject_rotationY_set),
    native<&Self::getNumber<kRotationZ>>(methods::zephyl_display_DisplayObject_rotationZ_get),
    native<&Self::setNumber<kRotationZ>>(methods::zephyl_display_DisplayObject_rotationZ_set),
    native<&Self::getScale<CorePlayer::kPropertyAlpha>>(methods::zephyl_display_DisplayObject_alpha_get),
    native<&Self::setScale<CorePlayer::kPropertyAlpha>>(methods::zephyl_display_DisplayObject_alpha_set),
    native<&Self::getNumber<CorePlayer::kPropertyWidth>>(methods::zephyl_display_DisplayObject_width_get),
    native<&Self::setNumber<CorePlayer::kPropertyWidth>>(methods::zephyl_display_DisplayObject_width_set),
    native<&Self::getNumber<CorePlayer::kPropertyHeight>>(methods::zephyl_display_DisplayObject_height_get),
    native<&Self::setNumber<CorePlayer::kPropertyHeight>>(methods::zephyl_display_DisplayObject_height_set),
    native<&Self::getNumber<CorePlayer::kPropertyMouseX>>(methods::zephyl_display_DisplayObject_mouseX_get),
    native<&Self::getNumber<CorePlayer::kPropertyMouseY>>(methods::zephyl_display_DisplayObject_mouseY_get),
    native<&Self::getMetaData>(methods::zephyl_display_DisplayObject_metaData_get),
    native<&Self::setMetaData>(methods::zephyl_display_DisplayObject_metaData_set),
    native<&Self::getAccessibilityProperties>(methods::zephyl_display_DisplayObject_accessibilityProperties_get),
    native<&Self::setAccessibilityProperties>(methods::zephyl_display_DisplayObject_accessibilityProperties_set),
    native<&Self::getFilters>(methods::zephyl_display_DisplayObject_filters_get),
    native<&Self::setFilters>(methods::zephyl_display_DisplayObject_filters_set),
    native<&Self::getCacheAsBitmap>(methods::zephyl_display_DisplayObject_cacheAsBitmap_get),
    native<&Self::setCacheAsBitmap>(methods::zephyl_display_DisplayObject_cacheAsBitmap_set),
    native<&Self::getOpaqueBackground>(methods::zephyl_display_DisplayObject_opaqueBackground_get),
    native<&Self::setOpaqueBackground>(methods::zephyl_display_DisplayObject_opaqueBackground_set),
    native<&Self::getScrollRect>(methods::zephyl_display_DisplayObject_scrollRect_get),
    native<&Self::setScrollRect>(methods::zephyl_display_DisplayObject_scrollRect_set),
    native<&Self::getBlendMode>(methods::zephyl_display_DisplayObject_blendMode_get),
    native<&Self::setBlendMode>(methods::zephyl_display_DisplayObject_blendMode_set),
    native<&Self::setBlendShader>(methods::zephyl_display_DisplayObject_blendShader_set),
    native<&Self::getTransform>(methods::zephyl_display_DisplayObject_transform_get),
    native<&Self::setTransform>(methods::zephyl_display_DisplayObject_transform_set),
    native<&Self::getScale9Grid>(methods::zephyl_display_DisplayObject_scale9Grid_get),
    native<&Self::setScale9Grid>(methods::zephyl_display_DisplayObject_scale9Grid_set),
    native<&Self::getCacheAsBitmapMatrix>(methods::zephyl_display_DisplayObject_cacheAsBitmapMatrix_get),
    native<&Self::setCacheAsBitmapMatrix>(methods::zephyl_display_DisplayObject_cacheAsBitmapMatrix_set),
}};

} // namespace

} // namespace coreplayer::api
