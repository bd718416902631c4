#include "player/display/SObjectAuxiliaryData.h"

#include "player/core/player/CorePlayer.h"
#include "player/display/RenderTarget.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

const AuxiliaryFields& SObjectAuxiliaryData::defaults()
{
    static const AuxiliaryFields kDefaults;
    return kDefaults;
}

SObjectAuxiliaryData* SObjectAuxiliaryData::sharedDefault(CorePlayer* player)
{
    auto* record = static_cast<SObjectAuxiliaryData*>(player->displayAuxDefaults());
    if (!record) {
        record = new (player->gc(), kAllocFlags) SObjectAuxiliaryData;
        player->setDisplayAuxDefaults(record);
    }
    return record;
}

SObjectAuxiliaryData::~SObjectAuxiliaryData()
{
    if (fields.cacheTarget)
        fields.cacheTarget->release();
    TVgc::systemFree(fields.cacheAsBitmapMatrix);
    TVgc::systemFree(fields.legacyData);
    fields = AuxiliaryFields();
}

} // namespace coreplayer
