/*
 * Frees the edges first, then walks the colour chain, reading each link before deleting the record
 * that holds it.
 */
#include "player/text/device/EEdgeList.h"

#include "player/display/EdgeBuilder.h"
#include "player/render/raster/RColor.h"

namespace coreplayer {

void EEdgeList::clear(CorePlayer& player)
{
    EdgeBuilder::freeEdges(player, edges);
    while (colors) {
        RColor* next = colors->nextInList();
        delete colors;
        colors = next;
    }
}

} // namespace coreplayer
