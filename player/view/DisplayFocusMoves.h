#pragma once

// The tab and arrow moves of a display list's keyboard focus: which objects
// take the focus, the tab order they form, and the object a Tab, Shift-Tab
// or arrow key moves the highlight to.

#include <cstdint>
#include <vector>

#include "player/geom/SRect.h"
#include "player/view/FocusMoves.h"

namespace coreplayer {

class DisplayList;
class SObject;

class DisplayFocusMoves final : public FocusMoves {
public:
    struct TabRecord {
        SObject* object = nullptr;
        SRECT bounds;
        int32_t key = 0;
    };

    explicit DisplayFocusMoves(DisplayList& list) : m_list(list) {}

    // Whether the object takes the focus, and its tab index (-1 without one,
    // and for a list's root or an object on no list).
    static bool isTabEnabled(const SObject* object, int32_t& tabIndex);
    // The candidates under root, depth first in child order. The first
    // object with a tab index turns tabIndexMode on, dropping what came
    // before; from then on only objects with one are taken.
    static void collectTabCandidates(SObject* root, bool& tabIndexMode, std::vector<SObject*>& out);
    // The candidates of the list ordered by their keys: the tab index, or a
    // position weighing rows over columns; in tab-index mode the keys become
    // the positions.
    std::vector<TabRecord> buildTabOrder() const;
    // The highlight moves along the tab order. With wrap, a move past either
    // end sets it (-1 backward, 1 forward) and keeps the focus; without,
    // the move wraps around. From SWF 9 on script hears "keyFocusChange"
    // first (naming nothing at a wrap) and may refuse the move, which then
    // leaves the focus and clears the signal.
    void tabToNext(bool backward, int32_t* wrap);
    // The highlight moves to the nearest candidate in the direction, unless
    // script refuses the move (SWF 9 on).
    void arrowToNext(Direction direction);
    // After a press: the highlight goes to the first candidate whose stage
    // bounds are the focus rectangle, which a press that moved or replaced
    // the highlighted object leaves behind; with none, the tab order starts
    // again from its first object.
    void restoreFocus();

    void rememberTabFocus() override;
    void moveTabFocus(bool backward) override { tabToNext(backward, nullptr); }
    void moveInDirection(Direction direction) override { arrowToNext(direction); }
    void activateTabFocus() override;
    bool canTakeTabFocus(SObject* object) override;
    bool hasFocusRectHandler() override { return false; }

private:
    int32_t referenceKey() const;
    // The record a move reaches; -1 when it would pass an end and wrap asks
    // for the signal, which it then sets.
    int32_t nextRecord(const std::vector<TabRecord>& order, bool backward, int32_t* wrap) const;
    bool asksScript() const;
    void highlight(SObject* object);
    void pressFocus();

    DisplayList& m_list;
};

} // namespace coreplayer
