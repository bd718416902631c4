/*
 * Serves the script-visible properties of a button by resolving the calling object to its display
 * node and switching on the method index. The constructor is handled first because it works on the
 * script object and needs no display node. The scale-9 accessors find the node again themselves,
 * since they also serve clips that are not buttons. Calls that find no suitable node return with
 * the result untouched.
 */
#include "player/core/legacy/display/OlderButtonNatives.h"

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/display/OlderDisplayProperties.h"
#include "player/core/legacy/display/OlderObjectFactories.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/display/Scale9Mapping.h"
#include "player/geom/Matrix.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

namespace {

using Natives = OlderButtonNatives;
using Properties = OlderDisplayProperties;

// Script depth 0 is node depth 0x4000, so a node at 16385 reads as 1 and one below 16384 reads as
// negative.
constexpr int32_t kScriptDepthOffset = 0x4000;
constexpr int32_t kFirstGridVersion = 8;
constexpr int32_t kTwipsPerPixel = 20;
// The written zero and the literal's own terminator leave an empty name after the last one.
constexpr char kAccessorNames[] = "tabIndex\0";

SObject* nodeOf(NativeCallInfo& call)
{
    ScriptThread* thread = call.thisValue.scriptThread();
    return thread ? thread->displayNode() : nullptr;
}

SObject* buttonOf(NativeCallInfo& call)
{
    SObject* node = nodeOf(call);
    return node && node->character() && node->character()->kind == SCharacter::kButton ? node : nullptr;
}

bool emptyGrid(const SRECT& grid)
{
    return grid.isEmpty();
}

// The grid lays the node out when it lies within its content under a
// plain, invertible matrix.
bool gridApplies(const SObject& node)
{
    Scale9Mapping mapping;
    MATRIX identity;
    MATRIX::setIdentity(identity, node.player());
    mapping.init(node.player(), identity);
    return mapping.compute(node);
}

} // namespace

void OlderButtonNatives::readScale9Grid(NativeCallInfo& call)
{
    SObject* node = nodeOf(call);
    if (!node || node->getSwfVersion() < kFirstGridVersion)
        return;
    const SRECT& grid = node->aux().scale9Grid;
    if (emptyGrid(grid))
        return;
    OlderObjectFactories::makeRectangle(call, grid.xmin / kTwipsPerPixel, grid.ymin / kTwipsPerPixel,
                                        (grid.xmax - grid.xmin) / kTwipsPerPixel,
                                        (grid.ymax - grid.ymin) / kTwipsPerPixel);
}

void OlderButtonNatives::writeScale9Grid(NativeCallInfo& call)
{
    SObject* node = nodeOf(call);
    if (!node || node->getSwfVersion() < kFirstGridVersion)
        return;
    // Every path past the version check answers a boolean, false unless the new grid takes effect.
    call.result = ScriptAtom::fromBool(false);
    SRECT grid;
    SRECT pixels;
    if (call.argc == 1 && call.args[0].asObject() && LegacyConversions::safeToRect(*call.player, call.args[0], pixels)
        && !pixels.isEmpty()) {
        // Pixels become twips, so edges 10 and 30 are stored as 200 and 600; edges that come out
        // reversed are dropped.
        const SRECT twips{pixels.xmin * kTwipsPerPixel, pixels.xmax * kTwipsPerPixel, pixels.ymin * kTwipsPerPixel,
                          pixels.ymax * kTwipsPerPixel};
        if (twips.xmax >= twips.xmin && twips.ymax >= twips.ymin)
            grid = twips;
    }
    // An unusable argument also gets here, with the default rectangle, and so replaces the earlier
    // grid.
    node->setScale9Grid(grid);
    // The grid must be stored first, because gridApplies is given only the node. A grid that does
    // not apply stays stored although the answer is false.
    call.result = ScriptAtom::fromBool(!emptyGrid(grid) && gridApplies(*node));
    node->setDirty(SObject::kChanged);
    if (node->getSwfVersion() > kFirstGridVersion)
        node->setFlags(SObject::kScriptControlled);
}

void OlderButtonNatives::dispatch(NativeCallInfo* call)
{
    if (call->methodIndex == kConstruct) {
        ScriptObject* self = call->thisValue.asObject();
        // An object already marked as a button may be constructed again; one of another kind is
        // left alone.
        if (!call->isConstruct || !self || !(self->kind() == 0 || self->kind() == kButtonKind))
            return;
        self->setKind(kButtonKind);
        // kTabIndexRead is the index handed over for the accessor; its write index follows
        // directly, as the enum has it.
        self->installNativeProperties(kAccessorNames, dispatch, kTabIndexRead);
        return;
    }
    SObject* node = buttonOf(*call);
    if (!node)
        return;
    switch (call->methodIndex) {
    case kTabIndexRead: Properties::readTabIndex(*call, *node); break;
    case kTabIndexWrite: Properties::writeTabIndex(*call, *node); break;
    case kDepthRead: call->result = ScriptAtom::fromInt(node->depth() - kScriptDepthOffset, *call->player); break;
    case kScale9GridRead: readScale9Grid(*call); break;
    case kScale9GridWrite: writeScale9Grid(*call); break;
    case kFiltersRead: Properties::readFilters(*call, *node); break;
    case kFiltersWrite: Properties::writeFilters(*call, *node); break;
    case kCacheAsBitmapRead: Properties::readCacheAsBitmap(*call, *node); break;
    case kCacheAsBitmapWrite: Properties::writeCacheAsBitmap(*call, *node); break;
    case kBlendModeRead: Properties::readBlendMode(*call, *node); break;
    case kBlendModeWrite: Properties::writeBlendMode(*call, *node); break;
    default: break;
    }
}

} // namespace coreplayer
