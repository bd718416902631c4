#pragma once

// What text fields bound to a variable of the older script engine ask of
// it: where a name leads from a movie, the variable's value as text, and the
// table of fields bound under each path, which the engine marks for a pull
// when a variable changes. It also keeps, for each display list, the
// editing state a focused bound field left when it went, until the field
// that takes its place takes it back.

#include <cstdint>
#include <optional>
#include <string>

#include "player/geom/SRect.h"

namespace coreplayer {

class DisplayList;
class RichEdit;
class ScriptPlayer;
class ScriptThread;

class LegacyVariables {
public:
    // A focused bound field that went away: its place (the node's parent
    // and depth stand for the node, which the timeline makes anew), its
    // variable, selection, scroll and stage bounds.
    struct SavedEditing {
        const void* parent = nullptr;
        int32_t depth = 0;
        std::string path;
        int64_t selStart = 0;
        int64_t selEnd = 0;
        bool selecting = false;
        int32_t scrollH = 0;
        int32_t scrollV = 0;
        SRECT bounds;
    };

    virtual ~LegacyVariables() = default;

    // The full path of the variable the name gives from the timeline (the
    // field's parent clip); none when it leads nowhere.
    virtual std::optional<std::string> resolvePath(ScriptThread* timeline, const std::string& name) = 0;
    // None when the variable does not exist.
    virtual std::optional<std::string> readText(ScriptPlayer* movie, const std::string& path) = 0;
    // Stored as a string of the movie's version.
    virtual void writeText(ScriptPlayer* movie, const std::string& path, const std::string& text) = 0;

    // Fields bound under one path, newest first.
    virtual void addBoundField(const std::string& path, RichEdit* field) = 0;
    virtual void removeBoundField(const std::string& path, RichEdit* field) = 0;
    // The first field bound under the path; null for none.
    virtual RichEdit* firstBoundField(const std::string& path) = 0;

    // The list's saved state; null for none.
    virtual SavedEditing* savedEditing(const DisplayList* list) = 0;
    virtual void saveEditing(const DisplayList* list, const SavedEditing& state) = 0;
};

} // namespace coreplayer
