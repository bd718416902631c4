/*
 * Turns a cursor name into the player's cursor kind by its place in a table.
 */
#include "platform/ios/player/CTMouseCursorManager.h"

#include <cstring>
#include <iterator>

#include "player/core/player/CorePlayer.h"

namespace vyr {

namespace {

// Index = the player's cursor kind.
constexpr const char* kCursorNames[] = {"auto", "arrow", "button", "hand", "ibeam"};

} // namespace

bool CTMouseCursorManager::supportsCursor()
{
    return m_player.supportsCursor();
}

int32_t CTMouseCursorManager::setCursor(const char* name)
{
    // Comes before the null check, so even a null name is accepted while cursors are unsupported.
    if (!supportsCursor())
        return kAccepted;
    if (!name)
        return kNullName;
    // "hand" is found at index 3 and stored as 3.
    for (size_t kind = 0; kind < std::size(kCursorNames); ++kind) {
        if (std::strcmp(kCursorNames[kind], name) == 0) {
            m_player.inputState().mouseCursorKind = int32_t(kind);
            return kAccepted;
        }
    }
    return kUnknownName;
}

} // namespace vyr
