#include "player/core/player/CorePlayer.h"

#include "player/core/player/StreamVisits.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"

namespace coreplayer {

// The list leaves the player (and its active slot), and its nodes are destroyed.
void CorePlayer::removeDisplayList(DisplayList* list)
{
    m_displayLists.remove(list);
    if (m_display.activeDisplayList == list)
        m_display.activeDisplayList = nullptr;
    forgetWindowView(list);
    list->destroyContents();
}

// The outline colour of the redraw regions of every display list.
void CorePlayer::setDisplayListValue(uint32_t color)
{
    DisplayListIterator lists(m_displayLists, true);
    while (DisplayList* list = lists.next())
        list->setRedrawRegionColor(color);
}

// Whether every display list outlines its redraw regions; turning it
// off redraws every stage, so that the outlines go.
void CorePlayer::setDisplayListRefresh(bool on)
{
    DisplayListIterator lists(m_displayLists, true);
    while (DisplayList* list = lists.next()) {
        list->setShowsRedrawRegions(on);
        if (m_display.refreshDisplayLists && !on)
            list->invalidateStage();
    }
    m_display.refreshDisplayLists = on;
}

// The movie goes: its timers, its nodes on every display list, its
// dispatchers' broadcast registrations, and every streaming connection
// is told.
void CorePlayer::movieUnloaded(PlayerMovie* movie)
{
    m_intervals.removeMovieTimers(movie);
    {
        DisplayListIterator lists(m_displayLists, true);
        while (DisplayList* list = lists.next())
            list->dropMovieNodes(movie);
    }
    m_broadcasts.forgetMovie(movie);
    for (int32_t i = 0; i < m_streamConnections.count(); ++i) {
        if (auto* connection = static_cast<StreamConnection*>(m_streamConnections.get(i)))
            connection->movieUnloaded(movie);
    }
}

} // namespace coreplayer
