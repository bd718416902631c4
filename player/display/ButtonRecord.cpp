/*
 * Decodes a button character's records one at a time and turns a decoded record into the placement
 * that shows its character. A walk attaches the stream with startList, then calls read on one
 * record until it answers false. For a button with separate colour transforms, a second stream set
 * by startColorTransforms advances alongside, one transform per record. Filter data is passed on
 * as a pointer, from read through the record into the placement.
 */
#include "player/display/ButtonRecord.h"

#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/FilterList.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/SwfStream.h"

namespace coreplayer {

namespace {

constexpr uint16_t kDefineButton2 = 34;
constexpr int32_t kFirstVersionWithButtonFilters = 8;

} // namespace

bool ButtonRecord::isButton2(const SCharacter& button)
{
    return button.tagCode == kDefineButton2;
}

// A DefineButton2 list starts after its action offset.
void ButtonRecord::startList(const SCharacter& button, SwfStream& stream)
{
    stream.attachRaw(button.data, 0, button.dataLength);
    if (isButton2(button))
        stream.skip(2);
}

bool ButtonRecord::startColorTransforms(const SCharacter& button, SwfStream& stream)
{
    if (isButton2(button) || !button.button.colorTransformData)
        return false;
    stream.attachRaw(button.button.colorTransformData, 0, button.button.colorTransformDataLength);
    return true;
}

bool ButtonRecord::read(SwfStream& stream, bool button2, int32_t version, SwfStream* colorTransforms)
{
    badFilters = false;
    flags = stream.readU8();
    // A zero flags byte ends the list; id, depth and the rest then still hold the previous
    // record's values.
    if (!flags || stream.error())
        return false;
    id = stream.readU16();
    depth = stream.readU16();
    stream.readMatrix(matrix);
    colorTransform = ColorTransform();
    // Once the separate stream has failed, later records keep the default transform and the list
    // itself goes on.
    if (button2)
        stream.readColorTransform(colorTransform, true);
    else if (colorTransforms && !colorTransforms->error())
        colorTransforms->readColorTransform(colorTransform, false);
    // Cleared on every read because the record may be reused: placement takes a non-null
    // filterData to mean that this record has filters.
    filterData = nullptr;
    filterDataLength = filterCount = 0;
    blendMode = kNormalBlend;
    if (version >= kFirstVersionWithButtonFilters) {
        PlaceInfo filters;
        // The blend mode follows the filter list, so a list that cannot be read ends the walk;
        // badFilters tells this from the normal end.
        if ((flags & kHasFilterList) && !FilterList::read(stream, filters)) {
            badFilters = true;
            return false;
        }
        filterData = filters.filterData;
        filterDataLength = filters.filterDataLength;
        filterCount = filters.filterCount;
        if (flags & kHasBlendMode)
            blendMode = stream.readU8();
    }
    return !stream.error();
}

PlaceInfo ButtonRecord::placement(const SObject& button, SCharacter* shown) const
{
    PlaceInfo info;
    info.flags = PlaceInfo::kHasCharacter | PlaceInfo::kHasMatrix | PlaceInfo::kHasColorTransform;
    info.matrix = matrix;
    info.colorTransform = colorTransform;
    info.character = shown;
    info.depth = button.depth() + depth;
    info.blendMode = blendMode;
    info.visible = 1;
    info.swfVersion = button.character()->movie->swfVersion();
    if (filterData) {
        info.flags |= PlaceInfo::kHasFilters;
        info.filterData = filterData;
        info.filterDataLength = filterDataLength;
        info.filterCount = filterCount;
    }
    return info;
}

} // namespace coreplayer
