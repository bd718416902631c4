/*
 * Resolves the embedding levels of one paragraph by the Unicode Bidirectional Algorithm and writes
 * them into the flags of the layout elements. The constructor flattens nested sub-buffers into a
 * list of units, with parallel arrays indexed by unit, and resolve runs the passes over them in a
 * fixed order. The passes communicate through m_classes, which is rewritten in place, and
 * m_levels, while m_initial keeps the classes as first read. m_links gives each unit its successor
 * and jumps over isolated text, which is how separate stretches become one sequence. A failed
 * allocation clears m_ok, and the elements are then left unchanged.
 */
#include "player/text/fontengine/layout/BidiParagraph.h"

#include "player/text/fontengine/font/unicode/UnicodeProperties.h"

namespace fontengine {

namespace {

// The override slot holds the class BN for "no override".
constexpr int32_t kNoOverride = kBidiBN;

bool isIsolateInitiator(int32_t c) { return c == kBidiLRI || c == kBidiRLI || c == kBidiFSI; }
// European and Arabic numbers count as right-to-left when brackets and neutrals look for a strong
// neighbour.
bool isStrongRight(int32_t c) { return c == kBidiR || c == kBidiEN || c == kBidiAN; }
// BN is left out: it stands for units the algorithm treats as removed, and the passes skip it
// separately.
bool isNeutral(int32_t c)
{
    return c == kBidiB || c == kBidiS || c == kBidiWS || c == kBidiON || isIsolateInitiator(c) || c == kBidiPDI;
}
// Strictly greater than the level given: 0 and 1 both lead to 2, and 2 leads to 4. Its odd
// counterpart takes 0 to 1, and 1 to 3.
int32_t nextEvenLevel(int32_t level) { return (level + 2) & ~1; }
int32_t nextOddLevel(int32_t level) { return (level + 1) | 1; }
int32_t directionOfLevel(int32_t level) { return (level & 1) ? kBidiR : kBidiL; }

template <typename T>
T* allocateArray(FontEngineClientCallbacks* client, int32_t n)
{
    return static_cast<T*>(client->allocate(client, sizeof(T) * uint64_t(n)));
}

} // namespace

// Must recurse exactly as collectUnits does, since the arrays are sized from this count and filled
// by that walk. An empty group adds nothing.
int32_t BidiParagraph::countUnits(const LayoutBuffer* buffer, int32_t start, int32_t end)
{
    int32_t count = 0;
    for (int32_t i = start; i < end; ++i) {
        const LayoutBuffer* group = buffer->subBuffer(i);
        count += group ? countUnits(group, 0, group->count()) : 1;
    }
    return count;
}

BidiParagraph::BidiParagraph(LayoutBuffer* buffer, int32_t start, int32_t end)
    : m_client(buffer->client()), m_count(countUnits(buffer, start, end))
{
    m_units = allocateArray<Unit>(m_client, m_count);
    m_classes = allocateArray<int32_t>(m_client, m_count);
    m_initial = allocateArray<int32_t>(m_client, m_count);
    m_levels = allocateArray<int32_t>(m_client, m_count);
    m_links = allocateArray<int32_t>(m_client, m_count);
    m_brackets = allocateArray<int32_t>(m_client, m_count);
    m_sequence = allocateArray<int32_t>(m_client, m_count);
    m_ok = m_units && m_classes && m_initial && m_levels && m_links && m_brackets && m_sequence;
    if (m_ok) {
        int32_t at = 0;
        collectUnits(buffer, start, end, at);
    }
}

BidiParagraph::~BidiParagraph()
{
    for (void* array : {static_cast<void*>(m_units), static_cast<void*>(m_classes), static_cast<void*>(m_initial),
                        static_cast<void*>(m_levels), static_cast<void*>(m_links), static_cast<void*>(m_brackets),
                        static_cast<void*>(m_sequence)})
        m_client->free(m_client, array);
}

// The position is shared by reference across the recursion, so a group's units take their place in
// the text order between its neighbours. A unit stores buffer and index, which storeLevels later
// uses to reach the element.
void BidiParagraph::collectUnits(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t& at)
{
    for (int32_t i = start; i < end; ++i) {
        if (LayoutBuffer* group = buffer->subBuffer(i))
            collectUnits(group, 0, group->count(), at);
        else
            m_units[at++] = Unit{buffer, i};
    }
}

bool BidiParagraph::isCharacter(int32_t u) const
{
    return m_units[u].buffer->element(m_units[u].index).kind() == kElementCharacter;
}

uint32_t BidiParagraph::codeOf(int32_t u) const { return m_units[u].buffer->element(m_units[u].index).code; }

// The initiator itself raises the depth to 1, so the search must start on one. For LRI a RLI b PDI
// PDI the depth goes 1, 2, 1, 0 and the last PDI is returned; without a match the result is the
// bound.
int32_t BidiParagraph::matchingIsolateEnd(int32_t initiator, int32_t to) const
{
    int32_t depth = 0;
    for (int32_t k = initiator; k < to; ++k) {
        if (!isCharacter(k))
            continue;
        int32_t c = static_cast<int32_t>(bidiClass(codeOf(k)));
        if (isIsolateInitiator(c))
            ++depth;
        else if (c == kBidiPDI && --depth == 0)
            return k;
    }
    return to;
}

// The result doubles as a level: 0 for left-to-right, also when nothing strong is found, and 1 for
// right-to-left.
int32_t BidiParagraph::firstStrongDirection(int32_t from, int32_t to) const
{
    for (int32_t k = from; k < to; ++k) {
        if (!isCharacter(k))
            continue;
        int32_t c = static_cast<int32_t>(bidiClass(codeOf(k)));
        if (c == kBidiL)
            return 0;
        if (c == kBidiR || c == kBidiAL)
            return 1;
        // Lands on the matching PDI, which the loop then steps past, so isolated text has no say.
        // An unmatched initiator ends the search.
        if (isIsolateInitiator(c))
            k = matchingIsolateEnd(k, to);
    }
    return 0;
}

// Applies the explicit rules (X1 to X8) with a stack of levels, overrides and isolates, and fills
// the per-unit arrays that the later passes read.
void BidiParagraph::resolveExplicitLevels()
{
    StackEntry stack[kStackSize];
    int32_t top = 0;
    // The bottom entry is the paragraph itself; the pops below are written so that it stays.
    stack[0] = {m_paragraphLevel, kNoOverride, 0, -1};
    int32_t overflowEmbedding = 0, overflowIsolate = 0, validIsolate = 0;
    const int32_t n = m_count;
    for (int32_t u = 0; u < n; ++u) {
        m_links[u] = u + 1;
        m_brackets[u] = 0;
        int32_t override = stack[top].override;
        if (!isCharacter(u)) {
            // Elements that are not characters act as whitespace, so at the end of a line of text
            // they also fall back to the paragraph level.
            m_initial[u] = kBidiWS;
            m_classes[u] = override != kNoOverride ? override : int32_t(kBidiWS);
            m_levels[u] = stack[top].level;
            continue;
        }
        uint32_t code = codeOf(u);
        int32_t c = static_cast<int32_t>(bidiClass(code));
        m_initial[u] = c;
        m_brackets[u] = static_cast<int32_t>(bracketValue(code));
        switch (c) {
        case kBidiB:
            m_classes[u] = kBidiB;
            m_levels[u] = m_paragraphLevel;
            break;
        case kBidiLRE:
        case kBidiRLE:
        case kBidiLRO:
        case kBidiRLO: {
            bool odd = c == kBidiRLE || c == kBidiRLO;
            int32_t level = odd ? nextOddLevel(stack[top].level) : nextEvenLevel(stack[top].level);
            // Once something has overflowed, further pushes are refused even if their level would
            // fit. Otherwise a later PDF or PDI would close the wrong entry.
            if (level <= kMaxDepth && overflowIsolate == 0 && overflowEmbedding == 0) {
                int32_t entryOverride = c == kBidiLRO ? int32_t(kBidiL) : c == kBidiRLO ? int32_t(kBidiR) : kNoOverride;
                stack[++top] = {level, entryOverride, 0, u};
            } else if (overflowIsolate == 0) {
                // Inside an overflowed isolate embeddings are not counted, matching the PDF case,
                // which ignores its character there.
                ++overflowEmbedding;
            }
            // Explicit codes stay in the arrays as BN instead of being removed (X9), so unit
            // indices keep matching the elements.
            m_classes[u] = kBidiBN;
            m_levels[u] = stack[top].level;
            break;
        }
        case kBidiPDF: {
            int32_t before = stack[top].level;
            if (overflowIsolate == 0) {
                // Overflowed embeddings are the innermost, so they close first. An isolate entry
                // on top is left alone: a PDF cannot close an isolate.
                if (overflowEmbedding > 0)
                    --overflowEmbedding;
                else if (top > 0 && !stack[top].isolate)
                    --top;
            }
            m_classes[u] = kBidiBN;
            m_levels[u] = before;
            break;
        }
        case kBidiBN:
            m_classes[u] = kBidiBN;
            m_levels[u] = stack[top].level;
            break;
        case kBidiFSI:
        case kBidiLRI:
        case kBidiRLI: {
            // FSI takes its direction from its own content, read ahead up to its matching PDI.
            bool odd = c == kBidiRLI ||
                       (c == kBidiFSI && firstStrongDirection(u + 1, matchingIsolateEnd(u, n)) == 1);
            int32_t level = odd ? nextOddLevel(stack[top].level) : nextEvenLevel(stack[top].level);
            // An override in force applies to the initiator itself (X5a).
            m_classes[u] = override != kNoOverride ? override : c;
            // The initiator belongs to the surrounding text, so its level is taken before the
            // push.
            m_levels[u] = stack[top].level;
            if (level <= kMaxDepth && overflowIsolate == 0 && overflowEmbedding == 0) {
                ++validIsolate;
                // The new entry carries no override, so one in force outside does not reach the
                // isolated text.
                stack[++top] = {level, kNoOverride, 1, u};
            } else {
                ++overflowIsolate;
            }
            break;
        }
        case kBidiPDI:
            if (overflowIsolate > 0) {
                --overflowIsolate;
            } else if (validIsolate > 0) {
                // Closing an isolate also closes the embeddings opened inside it, overflowed ones
                // included.
                overflowEmbedding = 0;
                // validIsolate equals the number of isolate entries on the stack, so being above
                // zero guarantees that this loop finds one.
                while (!stack[top].isolate)
                    --top;
                int32_t initiator = stack[top].initiator;
                // Joins the text before the isolate to the text after it. With LRI at 2 and PDI at
                // 5, unit 2 links to 5 and unit 4 links to the end, which closes the inner
                // sequence. When the PDI directly follows its initiator, the second link would
                // overwrite the first.
                m_links[initiator] = u;
                if (initiator != u - 1)
                    m_links[u - 1] = n;
                --top;
                --validIsolate;
            }
            // And to the PDI, from the entry it returns to (X6a).
            m_classes[u] = stack[top].override != kNoOverride ? stack[top].override : int32_t(kBidiPDI);
            m_levels[u] = stack[top].level;
            break;
        default:
            m_classes[u] = override != kNoOverride ? override : c;
            m_levels[u] = stack[top].level;
            break;
        }
    }
    // Isolates still open have no PDI to continue at, so their sequence ends at the initiator.
    for (int32_t k = top; k > 0; --k) {
        if (stack[k].isolate)
            m_links[stack[k].initiator] = n;
    }
}

// Gathers an isolating run sequence by following the links until the level changes. BN units are
// taken along whatever their level, so they do not break a run. The result lives in m_sequence,
// which the next call overwrites, so each sequence must be resolved before another is collected.
int32_t BidiParagraph::collectSequence(int32_t first, uint8_t* visited)
{
    int32_t level = m_levels[first];
    int32_t length = 0;
    for (int32_t u = first; u < m_count; u = m_links[u]) {
        if (m_classes[u] != kBidiBN && m_levels[u] != level)
            break;
        m_sequence[length++] = u;
        visited[u] = 1;
    }
    return length;
}

// Goes through the units in text order, so the first one not yet visited starts its sequence; a
// matched PDI has already been taken in with its initiator.
void BidiParagraph::resolveSequences()
{
    auto* visited = allocateArray<uint8_t>(m_client, m_count);
    if (!visited) {
        m_ok = false;
        return;
    }
    for (int32_t u = 0; u < m_count; ++u)
        visited[u] = 0;
    for (int32_t u = 0; u < m_count; ++u) {
        if (visited[u] || m_classes[u] == kBidiBN)
            continue;
        resolveSequence(collectSequence(u, visited));
    }
    m_client->free(m_client, visited);
}

void BidiParagraph::resolveSequence(int32_t length)
{
    int32_t first = m_sequence[0];
    int32_t last = m_sequence[length - 1];
    int32_t level = m_levels[first];
    int32_t before = m_paragraphLevel;
    // The neighbouring levels come from the text order and not from the sequence, with BN units
    // passed over.
    for (int32_t k = first - 1; k >= 0; --k) {
        if (m_classes[k] != kBidiBN) {
            before = m_levels[k];
            break;
        }
    }
    int32_t after = m_paragraphLevel;
    // A sequence ending in an initiator has no matching PDI, so what follows counts as the
    // paragraph level.
    if (!isIsolateInitiator(m_classes[last])) {
        for (int32_t k = last + 1; k < m_count; ++k) {
            if (m_classes[k] != kBidiBN) {
                after = m_levels[k];
                break;
            }
        }
    }
    // The higher of the two levels decides the edge: a level 0 sequence next to level 1 text gets
    // R on that side.
    int32_t sos = directionOfLevel(before > level ? before : level);
    int32_t eos = directionOfLevel(after > level ? after : level);
    // Each step reads the classes the previous one left, so weak types come before brackets, and
    // brackets before neutrals.
    resolveWeakTypes(length, sos);
    resolveBracketPairs(length, sos, directionOfLevel(level));
    resolveNeutrals(length, sos, eos, directionOfLevel(level));
}

void BidiParagraph::resolveWeakTypes(int32_t length, int32_t sos)
{
    int32_t* s = m_sequence;
    int32_t* cls = m_classes;
    int32_t previous = sos;
    for (int32_t k = 0; k < length; ++k) {
        int32_t& c = cls[s[k]];
        if (c == kBidiBN)
            continue;
        // A nonspacing mark copies the class before it, and a row of marks passes that class
        // along. After an isolate initiator or PDI it becomes neutral.
        if (c == kBidiNSM)
            c = (isIsolateInitiator(previous) || previous == kBidiPDI) ? int32_t(kBidiON) : previous;
        previous = c;
    }
    // Numbers after Arabic letters become AN. This has to run before the next loop turns AL into R
    // and loses the distinction.
    int32_t strong = sos;
    for (int32_t k = 0; k < length; ++k) {
        int32_t& c = cls[s[k]];
        if (c == kBidiL || c == kBidiR || c == kBidiAL)
            strong = c;
        else if (c == kBidiEN && strong == kBidiAL)
            c = kBidiAN;
    }
    for (int32_t k = 0; k < length; ++k) {
        if (cls[s[k]] == kBidiAL)
            cls[s[k]] = kBidiR;
    }
    // Gives the nearest class in the step's direction, looking past BN, or -1 at the sequence's
    // edge.
    auto neighbour = [&](int32_t k, int32_t step) {
        for (k += step; k >= 0 && k < length; k += step) {
            if (cls[s[k]] != kBidiBN)
                return cls[s[k]];
        }
        return -1;
    };
    for (int32_t k = 0; k < length; ++k) {
        int32_t& c = cls[s[k]];
        if (c != kBidiES && c != kBidiCS)
            continue;
        // One separator between two numbers joins them, as the comma in "1,2". In "1,,2" each
        // comma has the other as a neighbour, so both stay separators.
        int32_t prev = neighbour(k, -1), next = neighbour(k, 1);
        if (prev == kBidiEN && next == kBidiEN)
            c = kBidiEN;
        else if (c == kBidiCS && prev == kBidiAN && next == kBidiAN)
            c = kBidiAN;
    }
    for (int32_t k = 0; k < length;) {
        if (cls[s[k]] != kBidiET && cls[s[k]] != kBidiBN) {
            ++k;
            continue;
        }
        int32_t end = k;
        bool hasEt = false;
        // BN units are swallowed into the run so that they do not cut terminators off from their
        // number.
        while (end < length && (cls[s[end]] == kBidiET || cls[s[end]] == kBidiBN))
            hasEt = hasEt || cls[s[end++]] == kBidiET;
        // A number on either side is enough and converts the terminators of the whole run: both
        // signs in "$$5" become EN.
        bool nextToNumber = neighbour(k, -1) == kBidiEN || (end < length && cls[s[end]] == kBidiEN);
        for (int32_t j = k; hasEt && nextToNumber && j < end; ++j) {
            if (cls[s[j]] == kBidiET)
                cls[s[j]] = kBidiEN;
        }
        k = end;
    }
    // Separators and terminators that joined no number turn neutral, so this must follow the two
    // loops above.
    for (int32_t k = 0; k < length; ++k) {
        int32_t& c = cls[s[k]];
        if (c == kBidiES || c == kBidiET || c == kBidiCS)
            c = kBidiON;
    }
    // Numbers after left-to-right text become L, which keeps them at an even level instead of
    // raising them by 2.
    strong = sos;
    for (int32_t k = 0; k < length; ++k) {
        int32_t& c = cls[s[k]];
        if (c == kBidiL || c == kBidiR)
            strong = c;
        else if (c == kBidiEN && strong == kBidiL)
            c = kBidiL;
    }
}

void BidiParagraph::resolveBracketPairs(int32_t length, int32_t sos, int32_t embedding)
{
    // Pairs are stored as -2 - partner's position in the sequence.
    int32_t* s = m_sequence;
    // Holds sequence positions of openers still waiting for a partner, innermost last.
    int32_t openers[kBracketStackSize];
    int32_t depth = 0;
    bool paired = false;
    int32_t k = 0;
    for (; k < length; ++k) {
        int32_t value = m_brackets[s[k]];
        if (value <= 0)
            continue;
        if ((value & 1) == 0) {
            // Past the stack's room, pairing stops for the rest of the sequence.
            if (depth == kBracketStackSize)
                break;
            openers[depth++] = k;
            continue;
        }
        int32_t match = depth - 1;
        // A closer is its opener's value plus one, so 5 looks for 4, starting from the innermost
        // opener.
        while (match >= 0 && m_brackets[s[openers[match]]] != value - 1)
            --match;
        if (match < 0) {
            m_brackets[s[k]] = 0;
            continue;
        }
        // Openers above the match are crossed and lose their chance to pair: in "( [ )" the square
        // bracket is dropped.
        for (int32_t j = match + 1; j < depth; ++j)
            m_brackets[s[openers[j]]] = 0;
        // A pair at positions 1 and 4 stores -6 in the opener and -3 in the closer. The offset
        // keeps position 0 distinct from the 0 that means no bracket.
        m_brackets[s[openers[match]]] = -2 - k;
        m_brackets[s[k]] = -2 - openers[match];
        depth = match;
        paired = true;
    }
    for (int32_t j = 0; j < depth; ++j)
        m_brackets[s[openers[j]]] = 0;
    // After an early stop k marks the first unread bracket; the positive values from there on are
    // cleared so that just real pairs remain.
    for (; k < length; ++k) {
        if (m_brackets[s[k]] > 0)
            m_brackets[s[k]] = 0;
    }
    if (!paired)
        return;
    auto strongOf = [](int32_t c) -> int32_t {
        return c == kBidiL ? int32_t(kBidiL) : isStrongRight(c) ? int32_t(kBidiR) : -1;
    };
    for (int32_t open = 0; open < length; ++open) {
        int32_t link = m_brackets[s[open]];
        // Skips the closing side, so each pair is handled once, in the order of the openers. A
        // pair resolved earlier then counts as context for later ones.
        if (link >= 0 || -2 - link < open)
            continue;
        int32_t close = -2 - link;
        bool sameFound = false, oppositeFound = false;
        for (int32_t j = open + 1; j < close; ++j) {
            int32_t strong = strongOf(m_classes[s[j]]);
            sameFound = sameFound || strong == embedding;
            oppositeFound = oppositeFound || (strong != -1 && strong != embedding);
        }
        int32_t direction = -1;
        // Text in the embedding direction inside the pair decides, even when opposite text is
        // there too.
        if (sameFound) {
            direction = embedding;
        } else if (oppositeFound) {
            // With just opposite text inside, the last strong class before the opener decides. In
            // a left-to-right embedding, Hebrew in brackets after Latin gives L, and after Hebrew
            // gives R.
            int32_t context = sos;
            for (int32_t j = open - 1; j >= 0; --j) {
                int32_t strong = strongOf(m_classes[s[j]]);
                if (strong != -1) {
                    context = strong;
                    break;
                }
            }
            direction = context != embedding ? context : embedding;
        }
        // Without strong text inside, the brackets stay neutral and resolveNeutrals settles them.
        if (direction != -1) {
            m_classes[s[open]] = direction;
            m_classes[s[close]] = direction;
        }
    }
}

// Gives each run of neutrals the direction of its two sides when they agree, and the embedding
// direction when they differ. At level 0 a space between two Hebrew words becomes R, and one
// between Hebrew and Latin becomes L.
void BidiParagraph::resolveNeutrals(int32_t length, int32_t sos, int32_t eos, int32_t embedding)
{
    int32_t* s = m_sequence;
    auto strongOf = [](int32_t c) -> int32_t {
        return c == kBidiL ? int32_t(kBidiL) : isStrongRight(c) ? int32_t(kBidiR) : -1;
    };
    int32_t previous = sos;
    for (int32_t k = 0; k < length;) {
        int32_t c = m_classes[s[k]];
        if (!isNeutral(c)) {
            if (strongOf(c) != -1)
                previous = strongOf(c);
            ++k;
            continue;
        }
        int32_t end = k;
        while (end < length && (isNeutral(m_classes[s[end]]) || m_classes[s[end]] == kBidiBN))
            ++end;
        int32_t next = end < length ? strongOf(m_classes[s[end]]) : eos;
        if (next == -1)
            next = eos;
        int32_t direction = previous == next ? previous : embedding;
        for (int32_t j = k; j < end; ++j) {
            if (m_classes[s[j]] != kBidiBN)
                m_classes[s[j]] = direction;
        }
        k = end;
    }
}

// Raises levels by class: on an even level R goes up 1 and numbers go up 2, and on an odd level L
// and numbers go up 1. A number in level 1 Arabic text therefore ends at 2. BN units keep their
// explicit level.
void BidiParagraph::resolveImplicitLevels()
{
    for (int32_t u = 0; u < m_count; ++u) {
        int32_t c = m_classes[u];
        if (c == kBidiBN)
            continue;
        if ((m_levels[u] & 1) == 0) {
            if (c == kBidiR)
                m_levels[u] += 1;
            else if (c == kBidiAN || c == kBidiEN)
                m_levels[u] += 2;
        } else if (c == kBidiL || c == kBidiEN || c == kBidiAN) {
            m_levels[u] += 1;
        }
    }
}

// Walks backwards so that whitespace is known to be trailing when it is reached. It tests
// m_initial because the earlier passes have replaced whitespace classes by directions.
void BidiParagraph::resetTrailingWhitespace()
{
    bool trailing = true;
    for (int32_t u = m_count - 1; u >= 0; --u) {
        switch (m_initial[u]) {
        case kBidiBN:
        case kBidiLRE:
        case kBidiLRO:
        case kBidiPDF:
        case kBidiRLE:
        case kBidiRLO:
        case kBidiWS:
        case kBidiFSI:
        case kBidiLRI:
        case kBidiPDI:
        case kBidiRLI:
            if (trailing)
                m_levels[u] = m_paragraphLevel;
            break;
        // A separator returns to the paragraph level and makes the whitespace before it trailing
        // again.
        case kBidiS:
        case kBidiB:
            m_levels[u] = m_paragraphLevel;
            trailing = true;
            break;
        default:
            if (m_classes[u] != kBidiBN)
                trailing = false;
            break;
        }
    }
}

// Replaces just the level and direction bits, so an element's other flags survive, including those
// in nested buffers.
void BidiParagraph::storeLevels()
{
    uint32_t direction = (m_paragraphLevel & 1) ? element_flags::kParagraphDirection : 0;
    for (int32_t u = 0; u < m_count; ++u) {
        LayoutElement& element = m_units[u].buffer->element(m_units[u].index);
        element.flags = (element.flags & ~(element_flags::kLevelMask | element_flags::kParagraphDirection)) |
                        uint32_t(m_levels[u]) << element_flags::kLevelShift | direction;
    }
}

void BidiParagraph::resolve(int32_t paragraphLevel)
{
    if (!m_ok || m_count == 0)
        return;
    // A negative argument asks for the direction to be found from the text; 0 or more is used as
    // the level as given.
    m_paragraphLevel = paragraphLevel >= 0 ? paragraphLevel : firstStrongDirection(0, m_count);
    resolveExplicitLevels();
    resolveSequences();
    // resolveSequences can fail on its own allocation; returning here keeps half-resolved levels
    // out of the elements.
    if (!m_ok)
        return;
    resolveImplicitLevels();
    resetTrailingWhitespace();
    storeLevels();
}

} // namespace fontengine
