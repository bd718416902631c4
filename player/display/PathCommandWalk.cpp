/*
 * Steps through commands and coordinate floats side by side. The constructor cuts both ranges to
 * the storage; next then checks a command and its floats before handing it out and moves past
 * both. Once next returns false, m_ended keeps the walk ended.
 */
#include "player/display/PathCommandWalk.h"

#include <algorithm>

#include "player/display/GraphicsCommandList.h"
#include "player/display/PathStorage.h"

namespace coreplayer {

PathRange PathRange::ofRecord(const uint8_t* record)
{
    return PathRange{recordField<uint32_t>(record, 4), recordField<uint32_t>(record, 8), recordField<uint32_t>(record, 12),
                     recordField<uint32_t>(record, 16)};
}

PathCommandWalk::PathCommandWalk(const PathStorage& storage, const PathRange& range, int32_t swfVersion)
    : m_commands(storage.commands()),
      m_data(storage.data()),
      m_commandEnd(std::min(range.commandEnd, storage.commandCount())),
      m_dataEnd(std::min(range.dataEnd, storage.dataCount())),
      m_version(swfVersion)
{
    m_command = std::min(range.commandStart, m_commandEnd);
    m_coordinate = std::min(range.dataStart, m_dataEnd);
}

int32_t PathCommandWalk::pathPointCount(int32_t command)
{
    // Indexed by the command itself, which must lie in 0 to 6; next tests that first.
    static constexpr int32_t kPairs[] = {0, 1, 1, 2, 2, 2, 3};
    return kPairs[command];
}

bool PathCommandWalk::isDrawingCommand(int32_t command) const
{
    switch (command) {
    case kPathLineTo:
    case kPathCurveTo:
    case kPathWideLineTo:
        return true;
    case kPathCubicCurveTo:
        return m_version >= kFirstCubicVersion;
    default:
        return false;
    }
}

bool PathCommandWalk::next(int32_t& command, const float*& pairs)
{
    while (!m_ended && m_command < m_commandEnd) {
        command = m_commands[m_command];
        if (command < kPathNoOp || command > kPathCubicCurveTo)
            break;
        const uint32_t floats = static_cast<uint32_t>(pathPointCount(command)) * 2;
        if (uint64_t(m_coordinate) + floats > m_dataEnd)
            break;
        pairs = m_data + m_coordinate;
        ++m_command;
        m_coordinate += floats;
        // The command that takes the last float is still handed out; whatever follows it, even a
        // no-op, is not.
        m_ended = m_coordinate >= m_dataEnd;
        // An older movie's cubic goes round the loop again with its six floats already passed.
        if (command != kPathCubicCurveTo || m_version >= kFirstCubicVersion)
            return true;
    }
    m_ended = true;
    return false;
}

// m_command has already moved past the command handed out, so this looks ahead without stepping.
bool PathCommandWalk::nextCommandDraws() const
{
    return m_command < m_commandEnd && isDrawingCommand(m_commands[m_command]);
}

} // namespace coreplayer
