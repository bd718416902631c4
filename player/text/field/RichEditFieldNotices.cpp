/*
 * Reports scroll changes to script and changed on-screen bounds to the text input controller, and
 * recolours all text at once. Both checks compare with the value kept from the last notice,
 * m_lastScroll or m_drawnRect, and send nothing when it is equal, so repeated calls add no events.
 * A scroll change also repositions the field's images.
 */
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/text/field/FieldOwnerNotices.h"
#include "player/text/field/FieldScriptEvents.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextInputController.h"

namespace coreplayer {

namespace {

bool sameRect(const SRECT& a, const SRECT& b) { return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax; }

} // namespace

void RichEditField::setTextColorAll(uint32_t color)
{
    charFormat.color = color;
    for (const std::unique_ptr<ECharFormat>& format : m_charFormats)
        format->color = color;
}

bool RichEditField::checkScrollChanged(uint32_t reason, bool* checked)
{
    if (checked)
        *checked = false;
    if (!m_owner || contentSwfVersion() < 6)
        return false;
    const bool olderEngine = m_ownerNotices && m_ownerNotices->drivenByOlderEngine();
    if (!olderEngine) {
        if (!m_scriptEvents)
            return false;
        // A layout pass that nobody listens to leaves before the maximum positions are computed.
        // m_lastScroll keeps its old value, so a later check still finds the change.
        if (reason == kScrollReasonLayout && !checked && imageTags.empty() && !(m_ownerNotices && m_ownerNotices->hasScrollListener()))
            return false;
    }
    const ScrollState now{m_scrollV, maxScroll(), m_scrollH, maxScrollH()};
    if (now == m_lastScroll)
        return false;
    // Stored before the event goes out, so that a check made during the dispatch finds this change
    // already noted.
    m_lastScroll = now;
    if (m_scriptEvents)
        m_scriptEvents->dispatchEvent("scroll", false, false);
    if (olderEngine && !m_scrollEventQueued) {
        m_scrollEventQueued = true;
        if (m_ownerNotices->onDisplayList())
            m_ownerNotices->queueOlderEngineAction(FieldOwnerNotices::kOlderEngineScrollAction);
    }
    repositionImages();
    if (checked)
        *checked = true;
    return true;
}

void RichEditField::updateTextInputBounds()
{
    if (!m_player || m_player->currentSwfVersion() < 8 || !m_owner)
        return;
    const DisplayList* list = m_owner->getTargetDisplayList();
    if (!list)
        return;
    const SObject* node = m_owner;
    while (node && node != list->rootNode())
        node = node->parent();
    if (!node)
        return;
    if (m_textInputController && m_textInputController->isEditing(this) && !isReadOnly()) {
        SRECT bounds;
        m_player->getObjectBounds(m_owner, bounds, 0);
        if (!sameRect(bounds, m_drawnRect)) {
            m_drawnRect = bounds;
            m_textInputController->setFieldBounds(this, bounds);
        }
        return;
    }
    // Emptied while the field is not being edited, so the next edit compares against an empty
    // rectangle and sends its bounds again.
    m_drawnRect.setEmpty();
}

} // namespace coreplayer
