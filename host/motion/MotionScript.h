#pragma once

// Motion samples read from a text file, for runs without motion sensors:
// one sample a line, "<ms> accel <x> <y> <z>" (units of the earth's
// gravity) or "<ms> attitude <roll> <pitch> <yaw> <w> <x> <y> <z>" (radians,
// then the attitude quaternion). The time is on the main loop's clock from
// the start of the run and is the sample's own time. Blank lines and lines
// starting with # are skipped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/motion/MotionSample.h"

namespace host {

class MotionProvider;

class MotionScript {
public:
    struct Entry {
        uint64_t timeMs = 0;
        MotionSample sample;
    };

    // Null, with the line and the reason in error, when a line is not a
    // sample, a value is not a finite number or the times go back.
    static std::unique_ptr<MotionScript> parse(const std::string& text, std::string* error);
    static std::unique_ptr<MotionScript> load(const std::string& path, std::string* error);

    // Every sample due at nowMs that has not gone yet, in file order; the
    // provider drops those of a kind nobody started.
    void deliverDue(uint64_t nowMs, MotionProvider& provider);
    bool finished() const { return m_next == m_entries.size(); }
    // The time of the next sample to deliver; only while not finished.
    uint64_t nextTimeMs() const { return m_entries[m_next].timeMs; }
    size_t nextIndex() const { return m_next; }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
    size_t m_next = 0;
};

} // namespace host
