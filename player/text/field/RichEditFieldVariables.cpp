// A field of an older-engine movie bound to a variable: it shows the
// variable's value and writes its own text back, through the engine's
// variables; a focused field the timeline makes anew takes back the
// editing state its predecessor left.

#include <algorithm>
#include <strings.h>

#include "player/core/legacy/LegacyVariables.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

// The movie whose sandbox the variable's reads and writes run in.
ScriptPlayer* rootOf(ScriptPlayer* movie) { return movie && movie->rootMovie() ? movie->rootMovie() : movie; }

// The timeline a field's variable name is seen from: its parent clip's.
ScriptThread* timelineOf(const SObject& owner, ScriptPlayer* movie)
{
    const SObject* parent = owner.parent();
    return parent && parent->thread() ? parent->thread() : movie;
}

bool samePath(const std::string& a, const std::string& b)
{
    // Empty paths match nothing, so two unbound fields do not pass for the same one. Case is
    // ignored: "Score" matches "score".
    return !a.empty() && !b.empty() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

LegacyVariables* RichEditField::variables(bool create) const
{
    return m_player ? m_player->legacyVariables(create) : nullptr;
}

// The dirty mark makes showVariable import the value again rather than take it as already shown.
void RichEditField::pullVariable()
{
    m_variableDirty = true;
    updateFromVariable();
}

void RichEditField::setVariableName(const std::string& name)
{
    m_variableName = name;
    bindVariable();
}

void RichEditField::unbindVariable(LegacyVariables& table)
{
    // The table is asked to remove the field under the path it was added with, so the path is
    // cleared only afterwards.
    table.removeBoundField(m_variablePath, this);
    m_variablePath.clear();
}

void RichEditField::bindVariable()
{
    // The engine's state is made only for a binding; newer-engine movies
    // never bind.
    ScriptPlayer* root = rootOf(m_movie);
    const bool binds = m_owner && m_movie && !m_variableName.empty() && !(root && root->runsScript3());
    // Without a new binding the table is not created, but one that exists is still needed to
    // remove the old entry.
    LegacyVariables* table = variables(binds);
    const bool wasBound = !m_variablePath.empty();
    if (wasBound && table)
        unbindVariable(*table);
    m_variablePath.clear();
    if (table && binds) {
        std::optional<std::string> path = table->resolvePath(timelineOf(*m_owner, m_movie), m_variableName);
        if (path && !path->empty()) {
            m_variablePath = *path;
            table->addBoundField(m_variablePath, this);
        }
    }
    // A field that was bound shows its new value at once, or its initial text if it is now
    // unbound. A first binding only registers the field and leaves the showing to a later call.
    if (wasBound) {
        m_variableDirty = true;
        updateFromVariable();
    }
}

void RichEditField::importFromVariable(const std::string& text)
{
    if (importHtmlText(text.c_str(), true) && m_owner)
        m_owner->setDirty(SObject::kChanged);
}

void RichEditField::updateFromVariable()
{
    // Showing a value imports HTML and may write the variable, either of which could lead back
    // here; the two flags stop that recursion.
    if (m_pullingVariable || m_importingHtml || !m_owner || !m_player)
        return;
    showVariable(readVariable());
}

std::optional<std::string> RichEditField::readVariable()
{
    LegacyVariables* table = variables(false);
    if (!table || m_variablePath.empty() || !m_player)
        return std::nullopt;
    ScriptPlayer* root = rootOf(m_movie);
    // The scope lasts until the return, so the read runs under the root movie's security context
    // and the earlier one comes back afterwards.
    ActiveMovieScope scope(*m_player, root ? root->securityContext() : nullptr);
    return table->readText(m_movie, m_variablePath);
}

void RichEditField::showVariableText(const std::optional<std::string>& text)
{
    m_variableDirty = true;
    showVariable(text);
}

// Shows the variable's value, or else the initial text, then the saved editing state. A variable
// without a value is given the initial text, so that field and variable agree.
void RichEditField::showVariable(const std::optional<std::string>& value)
{
    if (m_pullingVariable || m_importingHtml || !m_owner || !m_player)
        return;
    m_pullingVariable = true;
    ScriptPlayer* root = rootOf(m_movie);
    ActiveMovieScope scope(*m_player, root ? root->securityContext() : nullptr);
    LegacyVariables* table = variables(false);
    bool pulled = false;
    if (table && !m_variablePath.empty()) {
        // The value is already on show. It counts as pulled, or the initial text below would
        // replace it.
        if (!m_variableDirty) {
            pulled = true;
        } else {
            m_variableDirty = false;
            if (value) {
                importFromVariable(*value);
                pulled = true;
            }
        }
    }
    if (!pulled && m_hasInitialText) {
        const std::string initial = m_initialText;
        importFromVariable(initial);
        if (table && !m_variablePath.empty())
            table->writeText(m_movie, m_variablePath, initial);
        std::string name;
        // A named field without a binding uses its initial text once. A bound field keeps it, for
        // a time when its variable has no value.
        if (m_variablePath.empty() && m_owner->instanceName(name)) {
            m_hasInitialText = false;
            m_initialText.clear();
        }
    }
    // Comes after the import, because the selection and scroll position are clamped to the text
    // now in the field.
    if (table)
        restoreSavedEditing(*table);
    m_pullingVariable = false;
}

void RichEditField::restoreSavedEditing(LegacyVariables& table)
{
    DisplayList* list = displayList();
    // The state is taken only by a field with the same parent, depth and variable path, so another
    // field placed there does not inherit it.
    LegacyVariables::SavedEditing* saved = list ? table.savedEditing(list) : nullptr;
    if (!saved || saved->parent != m_owner->parent() || saved->depth != m_owner->depth()
        || !samePath(saved->path, m_variablePath))
        return;
    // The new text may be shorter: a saved selection of 3 to 12 in a text of 8 cells becomes 3 to
    // 8.
    m_selStart = std::clamp<int64_t>(saved->selStart, 0, m_textLength);
    m_selEnd = std::clamp<int64_t>(saved->selEnd, 0, m_textLength);
    m_pointer.selecting = saved->selecting;
    setScrollH(saved->scrollH);
    m_scrollV = std::clamp(saved->scrollV, 0, maxScroll());
    m_owner->computeStageBounds(saved->bounds, false);
}

bool RichEditField::writeVariable()
{
    LegacyVariables* table = variables(false);
    if (!table || m_variablePath.empty())
        return false;
    ScriptPlayer* root = rootOf(m_movie);
    // m_player can be used here without a test, since variables gives no table when there is no
    // player.
    ActiveMovieScope scope(*m_player, root ? root->securityContext() : nullptr);
    table->writeText(m_movie, m_variablePath, getHtmlOrPlainText());
    return true;
}

// Stores under the display list what restoreSavedEditing takes back. The parent, depth and path
// are what it compares; the rest is the state to restore. An unbound field saves nothing.
void RichEditField::leaveWithFocus(DisplayList* list)
{
    LegacyVariables* table = variables(false);
    if (!table || !list || !m_owner || m_variablePath.empty())
        return;
    LegacyVariables::SavedEditing state;
    state.parent = m_owner->parent();
    state.depth = m_owner->depth();
    state.path = m_variablePath;
    state.selStart = m_selStart;
    state.selEnd = m_selEnd;
    state.selecting = m_pointer.selecting;
    state.scrollH = m_scrollH;
    state.scrollV = m_scrollV;
    m_owner->computeStageBounds(state.bounds, false);
    table->saveEditing(list, state);
}

} // namespace coreplayer
