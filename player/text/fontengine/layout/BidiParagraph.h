#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

// The bidirectional algorithm (UAX #9: explicit levels with isolates,
// isolating run sequences, weak types, bracket pairs, neutrals, implicit
// levels, trailing whitespace) over one paragraph's units: the elements of
// a range, nested groups replaced by their sub-buffers' elements.
class BidiParagraph {
public:
    struct Unit {
        LayoutBuffer* buffer;
        int32_t index;
    };

    static int32_t countUnits(const LayoutBuffer* buffer, int32_t start, int32_t end);

    // The arrays come from the buffer's client; ok() is false when one could
    // not be had.
    BidiParagraph(LayoutBuffer* buffer, int32_t start, int32_t end);
    ~BidiParagraph();
    BidiParagraph(const BidiParagraph&) = delete;
    BidiParagraph& operator=(const BidiParagraph&) = delete;

    bool ok() const { return m_ok; }
    int32_t unitCount() const { return m_count; }
    // Resolves the levels with the given paragraph level (-1: from the
    // first strong character) and writes them into the elements.
    void resolve(int32_t paragraphLevel);
    int32_t paragraphLevel() const { return m_paragraphLevel; }

private:
    struct StackEntry {
        int32_t level;
        int32_t override;
        int32_t isolate;
        int32_t initiator;
    };
    static constexpr int32_t kMaxDepth = 125;
    static constexpr int32_t kStackSize = 127;
    static constexpr int32_t kBracketStackSize = 100;

    void collectUnits(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t& at);
    bool isCharacter(int32_t u) const;
    uint32_t codeOf(int32_t u) const;
    int32_t firstStrongDirection(int32_t from, int32_t to) const;
    int32_t matchingIsolateEnd(int32_t initiator, int32_t to) const;
    void resolveExplicitLevels();
    void resolveSequences();
    int32_t collectSequence(int32_t first, uint8_t* visited);
    void resolveSequence(int32_t length);
    void resolveWeakTypes(int32_t length, int32_t sos);
    void resolveBracketPairs(int32_t length, int32_t sos, int32_t embedding);
    void resolveNeutrals(int32_t length, int32_t sos, int32_t eos, int32_t embedding);
    void resolveImplicitLevels();
    void resetTrailingWhitespace();
    void storeLevels();

    FontEngineClientCallbacks* m_client;
    bool m_ok = false;
    int32_t m_count = 0;
    int32_t m_paragraphLevel = 0;
    Unit* m_units = nullptr;
    int32_t* m_classes = nullptr;
    int32_t* m_initial = nullptr;
    int32_t* m_levels = nullptr;
    int32_t* m_links = nullptr;
    int32_t* m_brackets = nullptr;
    int32_t* m_sequence = nullptr;
};

} // namespace fontengine
