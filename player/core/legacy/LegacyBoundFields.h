#pragma once

// The engine's side of text fields bound to variables: the player's table
// of the fields bound under each canonical variable path (newest first),
// the paths whose variable changed since the last frame, and the editing
// state a focused bound field left for each display list. A variable's
// path is read and written through the player's path variables.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyVariables.h"

namespace coreplayer {

class CorePlayer;
class EditTextTable;

class LegacyBoundFields : public LegacyVariables {
public:
    explicit LegacyBoundFields(CorePlayer& player);
    ~LegacyBoundFields() override;
    LegacyBoundFields(const LegacyBoundFields&) = delete;
    LegacyBoundFields& operator=(const LegacyBoundFields&) = delete;

    std::optional<std::string> resolvePath(ScriptThread* timeline, const std::string& name) override;
    std::optional<std::string> readText(ScriptPlayer* movie, const std::string& path) override;
    void writeText(ScriptPlayer* movie, const std::string& path, const std::string& text) override;
    void addBoundField(const std::string& path, RichEdit* field) override;
    void removeBoundField(const std::string& path, RichEdit* field) override;
    RichEdit* firstBoundField(const std::string& path) override { return fieldAt(path.c_str(), 0); }
    SavedEditing* savedEditing(const DisplayList* list) override;
    void saveEditing(const DisplayList* list, const SavedEditing& state) override;

    // No field is bound to any variable.
    bool empty() const;
    // The fields bound under the path take the variable's value at the next
    // frame; false when none is bound there.
    bool markChanged(const char* path);
    // The variable went: the fields bound under the path show no text.
    void clearFields(const char* path);
    // The frame's step: every marked path's fields take their value.
    void applyChanges();
    // The collector's sweep begins: the states of the lists it frees go
    // with them, so no later list made at the same place finds one.
    void forgetCollectedLists();

private:
    using Chain = std::vector<RichEdit*>;
    Chain* chainOf(const char* path) const;
    // The chain's field at the index, read again at each step, since a
    // field's update may bind or unbind fields.
    RichEdit* fieldAt(const char* path, size_t index) const;

    CorePlayer& m_player;
    EditTextTable& m_table;
    std::vector<std::string> m_changed;
    std::map<const DisplayList*, SavedEditing> m_saved;
};

} // namespace coreplayer
