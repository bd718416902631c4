#include "player/core/player/CorePlayer.h"

#include "player/core/player/StreamVisits.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"

namespace coreplayer {

void CorePlayer::removeDisplayList(DisplayList* list)
{
    m_displayLists.remove(list);
    if (m_display.activeDisplayList == list)
        m_display.activeDisplayList = nullptr;
    list->destroyContents();
}

void CorePlayer::setDisplayListValue(uint32_t color)
{
    DisplayListIterator lists(m_displayLists, true);
    while (DisplayList* list = lists.next())
        list->setRedrawRegionColor(color);
}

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
