/*
 * Parses the whole text up front into entries whose times never go back, then plays them through a
 * cursor that only moves forward. That order lets deliverDue stop at the first entry still in the
 * future. A single bad line discards the script, so parse does not return part of one.
 */
#include "host/motion/MotionScript.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "host/foundation/InputFile.h"
#include "host/motion/MotionProvider.h"

namespace host {

namespace {

// Whole words only: "1e3x" or "nan" is not a reading.
bool finiteNumber(const std::string& word, double& value)
{
    const char* end = word.data() + word.size();
    const auto [stop, fault] = std::from_chars(word.data(), end, value);
    // from_chars itself accepts "inf" and "nan", hence the finiteness test; the end test refuses
    // leftovers after the number.
    return fault == std::errc() && stop == end && std::isfinite(value);
}

bool readTime(const std::string& word, uint64_t& timeMs)
{
    const char* end = word.data() + word.size();
    const auto [stop, fault] = std::from_chars(word.data(), end, timeMs);
    // The parse is unsigned: a minus sign or a value past 64 bits is refused.
    return fault == std::errc() && stop == end;
}

int32_t valueCount(const std::string& kind, MotionSample::Kind& sampleKind)
{
    if (kind == "accel") {
        sampleKind = MotionSample::kAcceleration;
        return 3;
    }
    if (kind == "attitude") {
        sampleKind = MotionSample::kAttitude;
        return 7;
    }
    return 0;
}

bool parseSample(std::istringstream& words, MotionScript::Entry& entry)
{
    std::string word;
    if (!(words >> word) || !readTime(word, entry.timeMs) || !(words >> word))
        return false;
    const int32_t count = valueCount(word, entry.sample.kind);
    if (count == 0)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!(words >> word) || !finiteNumber(word, entry.sample.values[i]))
            return false;
    }
    entry.sample.seconds = static_cast<double>(entry.timeMs) / 1000;
    // A further word fails the line: an accel line with four values is no sample.
    return !(words >> word);
}

} // namespace

std::unique_ptr<MotionScript> MotionScript::parse(const std::string& text, std::string* error)
{
    auto script = std::make_unique<MotionScript>();
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    uint64_t lastTime = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#')
            continue;
        // A fresh stream, since the test for blank lines and comments already took the first word.
        std::istringstream whole(line);
        Entry entry;
        // Equal times pass, so an accel and an attitude sample may share one moment.
        const char* fault = !parseSample(whole, entry) ? "not a sample" : entry.timeMs < lastTime ? "time goes back" : nullptr;
        if (fault) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + fault + ": " + line;
            return nullptr;
        }
        lastTime = entry.timeMs;
        script->m_entries.push_back(entry);
    }
    return script;
}

std::unique_ptr<MotionScript> MotionScript::load(const std::string& path, std::string* error)
{
    return host::loadInputScript<MotionScript>(path, error);
}

void MotionScript::deliverDue(uint64_t nowMs, MotionProvider& provider)
{
    // With entries at 0, 10, 10 and 30 ms, a first call at 10 delivers three and leaves the cursor
    // on the last.
    while (m_next < m_entries.size() && m_entries[m_next].timeMs <= nowMs)
        provider.deliver(m_entries[m_next++].sample);
}

} // namespace host
