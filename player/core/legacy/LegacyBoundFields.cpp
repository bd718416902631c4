/*
 * Binds text fields to variable paths: each path in the player's table leads to a vector of field
 * pointers, which this class allocates and deletes while the fields belong to others. A changed
 * variable is only noted by markChanged; applyChanges later reads it once and hands the text to
 * every field on the chain. Editing states are kept apart from the chains, keyed by the address of
 * their display list, and have to be dropped before the collector reuses that address.
 */
#include "player/core/legacy/LegacyBoundFields.h"

#include <algorithm>
#include <strings.h>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerRegistries.h"
#include "player/core/util/CStrings.h"
#include "player/display/DisplayList.h"
#include "player/display/RichEdit.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

LegacyBoundFields::LegacyBoundFields(CorePlayer& player)
    : m_player(player), m_table(player.registries().editTextTable)
{
}

LegacyBoundFields::~LegacyBoundFields()
{
    // The table holds plain void pointers, so the chains are deleted here, before their entries
    // go. The fields in them are left alone.
    m_table.forEach([](void* value, void*) { delete static_cast<Chain*>(value); }, nullptr);
    m_table.removeAll();
}

LegacyBoundFields::Chain* LegacyBoundFields::chainOf(const char* path) const
{
    void* value = nullptr;
    return path && *path && m_table.lookup(path, &value) ? static_cast<Chain*>(value) : nullptr;
}

RichEdit* LegacyBoundFields::fieldAt(const char* path, size_t index) const
{
    const Chain* chain = chainOf(path);
    return chain && index < chain->size() ? (*chain)[index] : nullptr;
}

bool LegacyBoundFields::empty() const
{
    return m_table.entryCount() == 0;
}

std::optional<std::string> LegacyBoundFields::resolvePath(ScriptThread* timeline, const std::string& name)
{
    if (!timeline || name.empty())
        return std::nullopt;
    return m_player.canonicalVariablePath(timeline, name.c_str());
}

std::optional<std::string> LegacyBoundFields::readText(ScriptPlayer* movie, const std::string& path)
{
    return movie ? m_player.getPathVariableText(movie, path.c_str()) : std::nullopt;
}

void LegacyBoundFields::writeText(ScriptPlayer* movie, const std::string& path, const std::string& text)
{
    if (movie)
        m_player.setPathVariableText(movie, path.c_str(), text.c_str());
}

void LegacyBoundFields::addBoundField(const std::string& path, RichEdit* field)
{
    // The new field goes to the front, which keeps index 0 the newest. Nothing checks for
    // duplicates: a field added twice stands in the chain twice, and one removeBoundField takes
    // out both.
    if (path.empty() || !field)
        return;
    if (Chain* chain = chainOf(path.c_str())) {
        chain->insert(chain->begin(), field);
        return;
    }
    char* key = duplicateCString(path.c_str());
    auto* chain = new Chain{field};
    // Key and chain are freed here only when the insert did not take them.
    if (!key || !m_table.insert(key, chain)) {
        TVgc::systemFree(key);
        delete chain;
    }
}

void LegacyBoundFields::removeBoundField(const std::string& path, RichEdit* field)
{
    Chain* chain = chainOf(path.c_str());
    if (!chain)
        return;
    std::erase(*chain, field);
    // No empty chain stays in the table, since empty() judges by the number of entries.
    if (chain->empty()) {
        m_table.remove(path.c_str());
        delete chain;
    }
}

LegacyVariables::SavedEditing* LegacyBoundFields::savedEditing(const DisplayList* list)
{
    // The pointer leads into the map's own node: saving other lists leaves it valid, erasing this
    // entry does not.
    const auto found = m_saved.find(list);
    return found == m_saved.end() ? nullptr : &found->second;
}

void LegacyBoundFields::saveEditing(const DisplayList* list, const SavedEditing& state)
{
    m_saved[list] = state;
}

bool LegacyBoundFields::markChanged(const char* path)
{
    if (!chainOf(path))
        return false;
    // Paths are compared without regard to case, so marking "_root.Score" and then "_root.score"
    // keeps one entry, in the first spelling.
    const bool known = std::any_of(m_changed.begin(), m_changed.end(),
                                   [path](const std::string& p) { return strcasecmp(p.c_str(), path) == 0; });
    if (!known)
        m_changed.emplace_back(path);
    return true;
}

void LegacyBoundFields::clearFields(const char* path)
{
    for (size_t i = 0; RichEdit* field = fieldAt(path, i); ++i)
        field->clearVariableText();
}

// The variable is read and converted once, by the newest field bound to
// it, and its text handed to every field under the path.
void LegacyBoundFields::applyChanges()
{
    std::vector<std::string> changed;
    // Taking the list first lets a field's update mark paths again: those marks wait for the next
    // call and do not disturb this loop.
    changed.swap(m_changed);
    for (const std::string& path : changed) {
        RichEdit* newest = fieldAt(path.c_str(), 0);
        if (!newest)
            continue;
        const std::optional<std::string> text = newest->readVariable();
        for (size_t i = 0; RichEdit* field = fieldAt(path.c_str(), i); ++i)
            field->showVariableText(text);
    }
}

void LegacyBoundFields::forgetCollectedLists()
{
    // The test reads the display list itself, so this has to run while the lists being collected
    // can still be read.
    std::erase_if(m_saved, [](const auto& entry) { return entry.first->collectedNow(); });
}

} // namespace coreplayer
