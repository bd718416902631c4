#pragma once

// Walks a command range of a drawing's PathStorage, handing out each command
// with its coordinate pairs. The walk stops at a command it does not know,
// at one whose pairs are not all there, and once the coordinates are used
// up. Cubics are drawn from version 13 on; older movies skip them together
// with their pairs, so that the commands after one read their own.

#include <cstdint>

namespace coreplayer {

class PathStorage;

enum PathCommand : int32_t {
    kPathNoOp = 0,
    kPathMoveTo = 1,
    kPathLineTo = 2,
    kPathCurveTo = 3,
    // The first pair is ignored.
    kPathWideMoveTo = 4,
    kPathWideLineTo = 5,
    kPathCubicCurveTo = 6,
};

// Commands and coordinate floats, each first to end, within one storage.
struct PathRange {
    uint32_t commandStart = 0;
    uint32_t commandEnd = 0;
    uint32_t dataStart = 0;
    uint32_t dataEnd = 0;

    // The ranges a drawing list's path record names.
    static PathRange ofRecord(const uint8_t* pathRecord);
};

class PathCommandWalk {
public:
    static constexpr int32_t kFirstCubicVersion = 13;

    // The range is cut to what the storage holds.
    PathCommandWalk(const PathStorage& storage, const PathRange& range, int32_t swfVersion);

    // The coordinate pairs a known command takes.
    static int32_t pathPointCount(int32_t command);
    // Lines and curves, cubics only where the movie draws them.
    bool isDrawingCommand(int32_t command) const;

    // The next command to carry out and its pairs; false once the walk has
    // ended, after which the caller closes what it has open.
    bool next(int32_t& command, const float*& pairs);
    // Whether a command follows the one handed out last and draws.
    bool nextCommandDraws() const;

private:
    const int32_t* m_commands;
    const float* m_data;
    uint32_t m_command;
    uint32_t m_commandEnd;
    uint32_t m_coordinate;
    uint32_t m_dataEnd;
    const int32_t m_version;
    bool m_ended = false;
};

} // namespace coreplayer
