#include "player/text/engine/TextLineDeviceField.h"

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

namespace {

// Text-engine lines are content of the script VM's movies.
constexpr int32_t kTextEngineVersion = 10;

} // namespace

TextLineDeviceField::TextLineDeviceField(CorePlayer* player) : m_player(player)
{
    MATRIX::setIdentity(m_matrix, player);
}

int32_t TextLineDeviceField::contentSwfVersion() { return kTextEngineVersion; }

} // namespace coreplayer
