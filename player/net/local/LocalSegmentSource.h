#pragma once

// Where local connections find their segment: the platform installs the
// source at startup, and each manager asks it once for the segment of its
// kind (per user or shared). Without a source, or without a segment, the
// manager connects nothing and delivers nothing.

#include <cstdint>

namespace coreplayer {

class LocalSegmentLock;

class LocalSegmentSource {
public:
    struct Segment {
        // Null without a segment.
        uint8_t* memory = nullptr;
        // Not in use before: its layout is to be made.
        bool fresh = false;
        LocalSegmentLock* lock = nullptr;
    };

    virtual ~LocalSegmentSource() = default;
    virtual Segment segment(bool perUser) = 0;

    // The process's source; null takes it back.
    static void install(LocalSegmentSource* source);
    static LocalSegmentSource* installed();

protected:
    LocalSegmentSource() = default;
};

} // namespace coreplayer
