/*
 * Creates, updates and tears down the record of rarely used node properties. Readers without a
 * record get a static set of defaults, while nodes of one player share a collected record kept in
 * that player's display state. The two counted script objects are stored through the collector's
 * write barrier, and the destructor drops their counts only outside a sweep.
 */
#include "player/display/SObjectAuxiliaryData.h"

#include "player/display/TextSelection.h"

#include "player/core/player/CorePlayer.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/NodeVideo.h"
#include "player/display/PerspectiveProjection.h"
#include "player/display/RenderTarget.h"
#include "player/display/RichEdit.h"
#include "player/display/TextLineDrawing.h"
#include "player/display/Transform3D.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "vm/gc/GC.h"
#include "vm/gc/RCObject.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

const AuxiliaryFields& SObjectAuxiliaryData::defaults()
{
    static const AuxiliaryFields kDefaults;
    return kDefaults;
}

SObjectAuxiliaryData* SObjectAuxiliaryData::sharedDefault(CorePlayer* player)
{
    auto* record = static_cast<SObjectAuxiliaryData*>(player->display().displayAuxDefaults);
    if (!record) {
        record = new (player->gc(), kAllocFlags) SObjectAuxiliaryData;
        player->display().displayAuxDefaults = record;
    }
    return record;
}

SObjectAuxiliaryData::~SObjectAuxiliaryData()
{
    if (fields.cacheTarget)
        fields.cacheTarget->release();
    TVgc::systemFree(fields.cacheAsBitmapMatrix);
    delete fields.perspective;
    delete fields.transform3D;
    delete fields.graphics;
    delete fields.textSelection;
    delete fields.blendShader;
    // A text field the node did not make belongs to someone else and is left alone.
    if (fields.ownsTextField)
        delete fields.textField;
    delete fields.textLine;
    // During a sweep the video is told to forget its player before it is deleted, so the order of
    // these two steps matters.
    if (fields.video && TVgc::GC::collectorOf(this)->isSweeping())
        fields.video->forgetPlayer();
    delete fields.video;
    TVgc::systemFree(fields.legacyData);
    // A sweep may have finalized the metadata object with the record.
    if (fields.placementMetadata && !TVgc::GC::collectorOf(this)->isSweeping())
        fields.placementMetadata->decrementRef();
    if (fields.boundMatrix3D && !TVgc::GC::collectorOf(this)->isSweeping())
        fields.boundMatrix3D->decrementRef();
    // Resets the pointers just freed or released, so the dead record keeps none of them.
    fields = AuxiliaryFields();
}

void SObjectAuxiliaryData::setPlacementMetadata(TVgc::RCObject* metadata)
{
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(this), this, &fields.placementMetadata, metadata);
}

void SObjectAuxiliaryData::setBoundMatrix3D(TVgc::RCObject* matrix)
{
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(this), this, &fields.boundMatrix3D, matrix);
}

} // namespace coreplayer
