#pragma once

// What the frame loop keeps of the player's display lists beside the lists
// themselves: the list the frame advance used last (null once it is
// removed), whether every list outlines its redraw regions, the display
// objects' shared record of default rarely used properties (made with the
// first node), the views the render step draws and the lists whose pointer
// states a frame rechecks (which live above the core: whoever adds one
// removes it before it goes), whether a view's frame only keeps its stage
// videos in step and draws nothing, how deep views are in making their
// software-drawn lists ready to paint, and the modal sections, tick blocks
// and media calls during which the tick does no frame work (modal sections
// also keep stream data waiting; CorePlayer::beginModal and endModal).

#include <algorithm>
#include <cstdint>
#include <vector>

namespace coreplayer {

class DisplayList;
class PointerDisplayList;
class RenderedView;

struct PlayerDisplayState {
    DisplayList* activeDisplayList = nullptr;
    bool refreshDisplayLists = false;
    void* displayAuxDefaults = nullptr;
    std::vector<RenderedView*> renderedViews;
    std::vector<PointerDisplayList*> pointerLists;
    bool noRender = false;
    int32_t displayUpdateNesting = 0;
    int32_t modalDepth = 0;
    int32_t tickBlockCount = 0;
    // The media code calls into one of its streams.
    bool mediaCallActive = false;
    // The depths the player places its own objects at, above every depth
    // script and timelines reach; each placement takes the next.
    int32_t nextInternalDepth = 0x7efffffd;

    void addRenderedView(RenderedView* view)
    {
        if (std::find(renderedViews.begin(), renderedViews.end(), view) == renderedViews.end())
            renderedViews.push_back(view);
    }
    void removeRenderedView(RenderedView* view) { std::erase(renderedViews, view); }
    bool rendersView(const RenderedView* view) const
    {
        return std::find(renderedViews.begin(), renderedViews.end(), view) != renderedViews.end();
    }
    // Each view of the render step, as they stand now; one taken off the
    // step meanwhile is skipped.
    template <typename Visit>
    void forEachRenderedView(Visit visit) const
    {
        const std::vector<RenderedView*> views = renderedViews;
        for (RenderedView* view : views) {
            if (rendersView(view))
                visit(*view);
        }
    }
    void addPointerList(PointerDisplayList* list) { pointerLists.push_back(list); }
    void removePointerList(PointerDisplayList* list) { std::erase(pointerLists, list); }
};

} // namespace coreplayer
