#include "player/view/DisplayFocusMoves.h"

#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PointerInput.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/geom/SPoint.h"
#include "vm/gc/GC.h"

namespace coreplayer {

namespace {

constexpr int32_t kNoReference = -1;
// From here the first key lies a little above and left of the stage, and
// script hears of each move first and may refuse it.
constexpr int32_t kFirstVersionWithStageMargin = 9;
// The pointer kind of a press made by the Enter key.
constexpr int32_t kKeyPress = 5;

bool alive(const SObject* object) { return object && !object->destroyed(); }

bool isSprite(int32_t kind) { return kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot; }

// Rows come before columns: a third of the x weighs against twice the y.
int32_t positionKey(const SRECT& bounds) { return bounds.xmin / 3 + bounds.ymin * 2; }

bool tabChildren(const SObject* object) { return object->getScriptBoolProperty(SObject::ScriptBool::kTabChildren, true); }

bool descendsInto(const SObject* object)
{
    const int32_t kind = object->kind();
    if (kind == SCharacter::kButton)
        return false;
    if (kind == SCharacter::kMovieRoot || kind == SCharacter::kStagePlaceholder || kind == SCharacter::kSprite)
        return tabChildren(object);
    return true;
}

SRECT stageBounds(const SObject* object)
{
    SRECT bounds;
    object->computeStageBounds(bounds, false);
    return bounds;
}

// The gap between the rectangles along one axis, 0 where they overlap.
int32_t gap(int32_t focusMin, int32_t focusMax, int32_t min, int32_t max)
{
    if (max < focusMin)
        return focusMin - max;
    if (min > focusMax)
        return min - focusMax;
    return 0;
}

struct ArrowCandidate {
    SObject* object = nullptr;
    SRECT bounds;
};

bool liesIn(FocusMoves::Direction direction, const SRECT& f, const SRECT& r)
{
    switch (direction) {
    case FocusMoves::kUp:
        return r.ymax < f.ymax || r.ymax < f.ymin;
    case FocusMoves::kDown:
        return f.ymax < r.ymax || f.ymax < r.ymin;
    case FocusMoves::kRight:
        return f.xmax < r.xmax || f.xmax < r.xmin;
    case FocusMoves::kLeft:
        return r.xmin < f.xmin || r.xmax < f.xmin;
    }
    return false;
}

bool overlapsAcross(FocusMoves::Direction direction, const SRECT& f, const SRECT& r)
{
    if (direction == FocusMoves::kUp || direction == FocusMoves::kDown)
        return f.xmax >= r.xmin && r.xmax >= f.xmin;
    return f.ymax >= r.ymin && r.ymax >= f.ymin;
}

int32_t distance(const SRECT& f, const SRECT& r)
{
    return SPOINT::approxLength(SPOINT{gap(f.xmin, f.xmax, r.xmin, r.xmax), gap(f.ymin, f.ymax, r.ymin, r.ymax)});
}

// Whether the candidate beats the best so far of the direction.
bool beats(FocusMoves::Direction direction, const SRECT& f, const SRECT& candidate, const SRECT& best)
{
    const bool candidateOverlaps = overlapsAcross(direction, f, candidate);
    const bool bestOverlaps = overlapsAcross(direction, f, best);
    if (candidateOverlaps != bestOverlaps)
        return candidateOverlaps;
    if (!candidateOverlaps && direction == FocusMoves::kDown) {
        const bool candidateBelow = candidate.ymin >= f.ymax;
        const bool bestBelow = best.ymin >= f.ymax;
        if (candidateBelow != bestBelow)
            return candidateBelow;
    }
    return distance(f, candidate) < distance(f, best);
}

} // namespace

bool DisplayFocusMoves::isTabEnabled(const SObject* object, int32_t& tabIndex)
{
    tabIndex = -1;
    const SCharacter* character = object ? object->character() : nullptr;
    if (!character)
        return false;
    const int32_t kind = object->kind();
    const RichEdit* field = object->aux().textField;
    bool enabled = false;
    if (kind == SCharacter::kButton || (kind == SCharacter::kEditText && field && !field->isReadOnly())
        || object->wantsMouseEvents()) {
        enabled = object->getScriptBoolProperty(SObject::ScriptBool::kTabEnabled, true);
    } else if (isSprite(kind)) {
        const bool asked = object->aux().tabIndex >= 0 || object->getScriptBoolProperty(SObject::ScriptBool::kTabEnabled, false);
        enabled = asked && object->getScriptBoolProperty(SObject::ScriptBool::kTabEnabled, true);
    }
    const DisplayList* list = object->getTargetDisplayList();
    if (list && list->rootNode() != object)
        tabIndex = object->aux().tabIndex;
    return enabled;
}

void DisplayFocusMoves::collectTabCandidates(SObject* root, bool& tabIndexMode, std::vector<SObject*>& out)
{
    for (SObject* child = root->firstChild(); child; child = child->nextSibling()) {
        int32_t tabIndex = -1;
        const bool enabled = isTabEnabled(child, tabIndex);
        if (tabIndex >= 0 && !tabIndexMode) {
            tabIndexMode = true;
            out.clear();
        }
        if (!child->hasFlags(SObject::kVisible))
            continue;
        if (enabled && (!tabIndexMode || tabIndex >= 0))
            out.push_back(child);
        if (descendsInto(child))
            collectTabCandidates(child, tabIndexMode, out);
    }
}

std::vector<DisplayFocusMoves::TabRecord> DisplayFocusMoves::buildTabOrder() const
{
    bool tabIndexMode = false;
    std::vector<SObject*> candidates;
    collectTabCandidates(m_list.rootNode(), tabIndexMode, candidates);
    std::vector<TabRecord> order;
    for (SObject* object : candidates) {
        TabRecord record{object, stageBounds(object), 0};
        int32_t tabIndex = -1;
        isTabEnabled(object, tabIndex);
        record.key = tabIndex >= 0 ? tabIndex : positionKey(record.bounds);
        order.push_back(record);
    }
    std::stable_sort(order.begin(), order.end(), [](const TabRecord& a, const TabRecord& b) { return a.key < b.key; });
    if (tabIndexMode) {
        for (size_t i = 0; i < order.size(); ++i)
            order[i].key = static_cast<int32_t>(i);
    }
    return order;
}

int32_t DisplayFocusMoves::referenceKey() const
{
    const SObject* highlighted = m_list.focusRectNode();
    if (highlighted) {
        int32_t tabIndex = -1;
        isTabEnabled(highlighted, tabIndex);
        return tabIndex >= 0 ? tabIndex : positionKey(m_list.focusRect());
    }
    if (m_list.player()->currentSwfVersion() < kFirstVersionWithStageMargin)
        return kNoReference;
    const int32_t s = m_list.stageTarget()->antialiasFactor();
    return -(s * 10 / 3) - s * 20;
}

void DisplayFocusMoves::tabToNext(bool backward, int32_t* wrap)
{
    if (wrap)
        *wrap = 0;
    SObject* textFocus = m_list.textFocusNode();
    if (alive(textFocus))
        m_list.showFocusRect(textFocus, stageBounds(textFocus));
    const std::vector<TabRecord> order = buildTabOrder();
    if (order.empty()) {
        m_list.clearFocusRect();
        if (wrap)
            *wrap = backward ? -1 : 1;
        if (asksScript())
            m_list.dispatchKeyFocusChange(nullptr);
        return;
    }
    const int32_t at = nextRecord(order, backward, wrap);
    SObject* chosen = at >= 0 ? order[at].object : nullptr;
    if (asksScript() && m_list.dispatchKeyFocusChange(chosen)) {
        if (wrap)
            *wrap = 0;
        return;
    }
    if (chosen)
        highlight(chosen);
}

int32_t DisplayFocusMoves::nextRecord(const std::vector<TabRecord>& order, bool backward, int32_t* wrap) const
{
    int32_t reference = referenceKey();
    const SObject* highlighted = m_list.focusRectNode();
    const auto own = std::find_if(order.begin(), order.end(), [&](const TabRecord& r) { return r.object == highlighted; });
    if (own != order.end() && highlighted->aux().tabIndex >= 0)
        reference = own->key;
    const int32_t n = static_cast<int32_t>(order.size());
    const int32_t step = backward ? -1 : 1;
    const int32_t signal = backward ? -1 : 1;
    int32_t at = -1;
    if (backward && reference == kNoReference) {
        at = n - 1;
    } else {
        for (int32_t i = backward ? n - 1 : 0; i >= 0 && i < n; i += step) {
            if (backward ? order[i].key < reference : order[i].key > reference) {
                at = i;
                break;
            }
        }
    }
    if (at < 0) {
        if (wrap) {
            *wrap = signal;
            return -1;
        }
        at = backward ? n - 1 : 0;
    }
    if (order[at].object == highlighted) {
        at += step;
        if (at < 0 || at >= n) {
            if (wrap) {
                *wrap = signal;
                return -1;
            }
            at = backward ? n - 1 : 0;
        }
    }
    return at;
}

void DisplayFocusMoves::arrowToNext(Direction direction)
{
    const SRECT f = m_list.focusRect();
    SObject* highlighted = m_list.focusRectNode();
    if (!alive(highlighted) || !highlighted->getTargetDisplayList())
        return;
    bool tabIndexMode = false;
    std::vector<SObject*> candidates;
    collectTabCandidates(m_list.rootNode(), tabIndexMode, candidates);
    ArrowCandidate best;
    for (SObject* candidate : candidates) {
        if (candidate == highlighted)
            continue;
        const SRECT r = stageBounds(candidate);
        if (liesIn(direction, f, r) && (!best.object || beats(direction, f, r, best.bounds)))
            best = ArrowCandidate{candidate, r};
    }
    if (best.object && !(asksScript() && m_list.dispatchKeyFocusChange(best.object)))
        highlight(best.object);
}

bool DisplayFocusMoves::asksScript() const
{
    return m_list.player()->currentSwfVersion() >= kFirstVersionWithStageMargin;
}

void DisplayFocusMoves::highlight(SObject* object)
{
    m_list.setFocus(object, DisplayList::kFocusByKey, 0);
}

void DisplayFocusMoves::rememberTabFocus()
{
    if (m_list.focusRectNode() || !alive(m_list.focusToRestore()))
        return;
    m_list.showFocusRect(m_list.focusToRestore(), m_list.focusRectToRestore());
    m_list.forgetFocusToRestore();
}

// The keys reach here only while something is highlighted.
void DisplayFocusMoves::activateTabFocus()
{
    if (!m_list.focusRectNode())
        return;
    pressFocus();
    restoreFocus();
}

// A press and a release of the highlighted button, as a pointer would make,
// and its script object hears "click" at the pointer's last place.
void DisplayFocusMoves::pressFocus()
{
    SObject* highlighted = m_list.focusRectNode();
    if (!alive(highlighted) || !highlighted->character())
        return;
    if (highlighted->kind() != SCharacter::kButton && !highlighted->wantsMouseEvents())
        return;
    TVgc::GCWeakRef* ref = m_list.collector()->weakRefFor(highlighted);
    m_list.updateButtonTracking(ref, true, kKeyPress);
    m_list.updateButtonTracking(ref, false, kKeyPress);
    ScriptEventReceiver* receiver = alive(highlighted) ? highlighted->scriptObject() : nullptr;
    if (!receiver)
        return;
    const PointerInput& pointer = m_list.player()->pointerInput();
    PointerEvent click{"click"};
    click.stageX = pointer.mouseX();
    click.stageY = pointer.mouseY();
    receiver->dispatchPointerEvent(click);
}

void DisplayFocusMoves::restoreFocus()
{
    bool tabIndexMode = false;
    std::vector<SObject*> candidates;
    collectTabCandidates(m_list.rootNode(), tabIndexMode, candidates);
    const SRECT focus = m_list.focusRect();
    for (SObject* candidate : candidates) {
        const SRECT bounds = stageBounds(candidate);
        if (SRECT::nearlyEqual(bounds, focus, 0)) {
            if (candidate != m_list.focusRectNode())
                m_list.showFocusRect(candidate, bounds);
            return;
        }
    }
    m_list.showFocusRect(nullptr, SRECT{0, 0, 0, 0});
    tabToNext(false, nullptr);
}

bool DisplayFocusMoves::canTakeTabFocus(SObject* object)
{
    int32_t tabIndex = -1;
    return isTabEnabled(object, tabIndex);
}

} // namespace coreplayer
