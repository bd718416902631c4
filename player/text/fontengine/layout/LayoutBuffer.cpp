/*
 * Stores a paragraph's laid-out elements and the boundaries between them in two parallel arrays,
 * with boundaries one entry longer. Memory comes from the client's callbacks, and failures are
 * recorded in an error sink that may be shared with other buffers. Elements start out on one
 * shared read-only placement and get a private copy at the first real change. Destroying a buffer
 * releases what its elements own, including nested buffers, before the arrays and the object
 * itself.
 */
#include "player/text/fontengine/layout/LayoutBuffer.h"

#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {

namespace {

constexpr int32_t kCreateFailed = makeErrorCode(0x01FD, ErrorModule::kLayoutBuffer, ErrorKind::kAllocation);
constexpr int32_t kElementsFailed = makeErrorCode(0x01E3, ErrorModule::kLayoutBuffer, ErrorKind::kAllocation);
constexpr int32_t kBoundariesFailed = makeErrorCode(0x01EC, ErrorModule::kLayoutBuffer, ErrorKind::kAllocation);
constexpr int32_t kMalformedText = makeErrorCode(0x0229, ErrorModule::kLayoutBuffer, ErrorKind::kInvalidArgument);
constexpr int32_t kPlacementFailed = makeErrorCode(0x02D9, ErrorModule::kLayoutBuffer, ErrorKind::kAllocation);
constexpr int32_t kGroupBoxFailed = makeErrorCode(0x09F3, ErrorModule::kLayoutBuffer, ErrorKind::kAllocation);
constexpr int32_t kInlineBoxFailed = makeErrorCode(0x0BE8, ErrorModule::kLayoutBuffer, ErrorKind::kAllocation);

constexpr uint32_t kFreshAttributes = 3 | 0xFFu << element_attributes::kScriptShift;
constexpr int32_t kInlineBoxBytes = 16;
constexpr int32_t kGroupBoxBytes = 32;

// Its address marks an element without a placement of its own, so hasPrivatePlacement compares
// pointers, not contents.
const ElementPlacement kDefaultPlacement{};

uint64_t characterStartWord(int32_t textOffset)
{
    // The cast through uint32_t keeps a negative offset from spreading sign bits into the upper
    // half of the word.
    return (uint64_t(uint32_t(textOffset)) & boundary_bits::kTextOffsetMask) | boundary_bits::kCharacterStart;
}

} // namespace

LayoutBuffer::LayoutBuffer(FontEngineClientCallbacks* client, int32_t* errorSink, int32_t paragraphLevel)
    : m_errorSink(errorSink ? errorSink : &m_ownError), m_client(client), m_paragraphLevel(paragraphLevel)
{
}

void LayoutBuffer::recordError(int32_t code) { latchError(m_errorSink, code); }

ElementPlacement* LayoutBuffer::sharedDefaultPlacement()
{
    // Never written: every write goes to a private copy first.
    return const_cast<ElementPlacement*>(&kDefaultPlacement);
}

LayoutElement LayoutBuffer::freshElement(uint32_t code)
{
    LayoutElement element{};
    element.code = code;
    element.fontSize = kLayoutUnit;
    element.attributes = kFreshAttributes;
    element.placement = sharedDefaultPlacement();
    return element;
}

// Grows to exactly the requested capacity and never shrinks.
bool LayoutBuffer::reserve(int32_t capacity)
{
    if (m_capacity >= capacity)
        return true;
    auto* elements = static_cast<LayoutElement*>(
        m_client->reallocate(m_client, m_elements, sizeof(LayoutElement) * static_cast<uint64_t>(capacity)));
    if (!elements) {
        recordError(kElementsFailed);
        return false;
    }
    // Stored at once, because the old block may be gone after reallocation. If the boundaries then
    // fail, m_capacity keeps its old value, which both arrays still satisfy.
    m_elements = elements;
    auto* boundaries = static_cast<uint64_t*>(
        m_client->reallocate(m_client, m_boundaries, sizeof(uint64_t) * (static_cast<uint64_t>(capacity) + 1)));
    if (!boundaries) {
        recordError(kBoundariesFailed);
        return false;
    }
    m_boundaries = boundaries;
    m_capacity = capacity;
    return true;
}

// Does nothing once an error is recorded. Elements count characters while offsets count UTF-16
// units: one letter and a surrogate pair appended at offset 0 give two elements with offsets 0 and
// 1, and an end boundary at 3.
void LayoutBuffer::appendText(const uint16_t* text, int32_t start, int32_t end, Utf16Decoder decode,
                              int32_t textOffset)
{
    if (start >= end || error() != 0)
        return;
    // A unit gives at most one character: with room for every unit the text
    // is decoded once, and malformed text is taken back out.
    if (!reserve(m_count + (end - start)))
        return;
    const int32_t first = m_count;
    // The loop rewrites this boundary, so its old word is kept for the rollback on malformed text.
    const uint64_t firstWord = m_boundaries[first];
    // Copied per character: clearing a new element each time costs more.
    const LayoutElement fresh = freshElement(0);
    for (int32_t position = start; position < end;) {
        int32_t from = position;
        int32_t code = decode(text, &position, end);
        if (code < 0) {
            m_count = first;
            m_boundaries[first] = firstWord;
            recordError(kMalformedText);
            return;
        }
        // Replaces the low 32 bits and keeps the upper ones, so what was already set at the joint
        // with earlier text survives.
        m_boundaries[m_count] = (m_boundaries[m_count] & ~0xFFFFFFFFull) | characterStartWord(textOffset);
        m_elements[m_count] = fresh;
        m_elements[m_count].code = static_cast<uint32_t>(code);
        // The next pass reads this word before writing it, so it has to be initialised here.
        m_boundaries[m_count + 1] = boundary_bits::kFresh;
        ++m_count;
        textOffset += position - from;
    }
    m_boundaries[m_count] = boundary_bits::kFresh | characterStartWord(textOffset);
}

bool LayoutBuffer::hasPrivatePlacement(int32_t i) const
{
    return m_elements[i].placement && m_elements[i].placement != &kDefaultPlacement;
}

// Copy on write. On failure it returns null and the element keeps its previous placement, so
// callers must test the result.
ElementPlacement* LayoutBuffer::makePlacementPrivate(int32_t i)
{
    LayoutElement& element = m_elements[i];
    if (hasPrivatePlacement(i))
        return element.placement;
    auto* own = static_cast<ElementPlacement*>(m_client->allocate(m_client, sizeof(ElementPlacement)));
    if (!own) {
        recordError(kPlacementFailed);
        return nullptr;
    }
    *own = element.placement ? *element.placement : kDefaultPlacement;
    element.placement = own;
    return own;
}

// With deep false the savedReplacement buffer is left alive, and the caller must already hold its
// pointer. The element ends with a null placement, not the shared default.
void LayoutBuffer::releasePlacement(int32_t i, bool deep)
{
    LayoutElement& element = m_elements[i];
    if (hasPrivatePlacement(i)) {
        ElementPlacement* own = element.placement;
        if (deep)
            destroyLayoutBuffer(own->savedReplacement);
        m_client->free(m_client, own->innerBoundaries);
        m_client->free(m_client, own);
    }
    element.placement = nullptr;
}

void LayoutBuffer::setBaselines(int32_t i, int32_t shift, uint8_t alignment, uint8_t dominant)
{
    // Returning early on equal values avoids a private copy. baselineExtra is part of the test
    // because the write below clears it.
    const ElementPlacement& current = placement(i);
    if (current.baselineShift == shift && current.alignmentBaseline == alignment &&
        current.dominantBaseline == dominant && current.baselineExtra == 0)
        return;
    if (ElementPlacement* own = makePlacementPrivate(i)) {
        own->baselineShift = shift;
        own->alignmentBaseline = alignment;
        own->dominantBaseline = dominant;
        own->baselineExtra = 0;
    }
}

void LayoutBuffer::setTracking(int32_t i, int32_t left, int32_t right)
{
    setPlacementField(i, &ElementPlacement::trackingLeft, left);
    setPlacementField(i, &ElementPlacement::trackingRight, right);
    // Only ever raised here: setting both sides back to 0 does not clear the flag.
    if (left != 0 || right != 0)
        m_tracking = 1;
}

// The advance lives in the element itself, the other deltas in its placement. Only a vertical
// shift clears kPlaced.
void LayoutBuffer::addPosition(int32_t i, int32_t dx, int32_t dy, int32_t dAdvance, int32_t dyAdvance)
{
    m_elements[i].advance += dAdvance;
    if (dx != 0)
        setPlacementField(i, &ElementPlacement::xOffset, placement(i).xOffset + dx);
    if (dy != 0) {
        setPlacementField(i, &ElementPlacement::yOffset, placement(i).yOffset + dy);
        m_elements[i].attributes &= ~element_attributes::kPlaced;
    }
    if (dyAdvance != 0)
        setPlacementField(i, &ElementPlacement::yAdvance, placement(i).yAdvance + dyAdvance);
}

// Calling this again keeps the existing memos.
void LayoutBuffer::startPlacementMemos()
{
    if (!m_placementMemos)
        m_placementMemos = constructInClientMemory<PlacementMemos>(m_client);
}

void LayoutBuffer::stopPlacementMemos()
{
    destroyInClientMemory(m_client, m_placementMemos);
    m_placementMemos = nullptr;
}

// Runs are split by pointer identity, and the result never exceeds end, even when i is the last
// element.
int32_t LayoutBuffer::fontRunEnd(int32_t i, int32_t end) const
{
    int32_t k = i + 1;
    while (k < end && m_elements[k].fontOrGroupBox == m_elements[i].fontOrGroupBox)
        ++k;
    return k < end ? k : end;
}

int32_t LayoutBuffer::sizeRunEnd(int32_t i, int32_t end) const
{
    int32_t k = i + 1;
    while (k < end && m_elements[k].fontSize == m_elements[i].fontSize)
        ++k;
    return k < end ? k : end;
}

// The kind is checked first because languageOrContent holds a nested buffer in a group. Without a
// box the result is four zeros.
void LayoutBuffer::getInlineObjectBox(int32_t i, int32_t box[4]) const
{
    const auto* own = m_elements[i].kind() == kElementInlineObject
                          ? static_cast<const int32_t*>(m_elements[i].languageOrContent)
                          : nullptr;
    for (int k = 0; k < 4; ++k)
        box[k] = own ? own[k] : 0;
}

// Meant for inline objects only, as the kind is not checked. The block is allocated once and then
// overwritten in place.
void LayoutBuffer::setInlineObjectBox(int32_t i, const int32_t box[4])
{
    LayoutElement& element = m_elements[i];
    if (!element.languageOrContent) {
        element.languageOrContent = m_client->allocate(m_client, kInlineBoxBytes);
        if (!element.languageOrContent) {
            recordError(kInlineBoxFailed);
            return;
        }
    }
    std::memcpy(element.languageOrContent, box, kInlineBoxBytes);
}

// Leaves box untouched when there is nothing to copy, unlike getInlineObjectBox, so the caller
// must initialise it.
void LayoutBuffer::getGroupBox(int32_t i, uint8_t box[32]) const
{
    if (m_elements[i].kind() == kElementGroup && m_elements[i].fontOrGroupBox)
        std::memcpy(box, m_elements[i].fontOrGroupBox, kGroupBoxBytes);
}

void LayoutBuffer::setGroupBox(int32_t i, const uint8_t box[32])
{
    LayoutElement& element = m_elements[i];
    if (!element.fontOrGroupBox) {
        element.fontOrGroupBox = m_client->allocate(m_client, kGroupBoxBytes);
        if (!element.fontOrGroupBox) {
            recordError(kGroupBoxFailed);
            return;
        }
    }
    std::memcpy(element.fontOrGroupBox, box, kGroupBoxBytes);
}

// Ownership depends on the kind: an inline object owns its box, a group its nested buffer and box.
// For other kinds the two pointers are not freed. deep affects only the placement.
void LayoutBuffer::releaseElement(int32_t i, bool deep)
{
    LayoutElement& element = m_elements[i];
    if (element.kind() == kElementInlineObject) {
        m_client->free(m_client, element.languageOrContent);
        element.languageOrContent = nullptr;
    } else if (element.kind() == kElementGroup) {
        destroyLayoutBuffer(static_cast<LayoutBuffer*>(element.languageOrContent));
        m_client->free(m_client, element.fontOrGroupBox);
        element.languageOrContent = nullptr;
        element.fontOrGroupBox = nullptr;
    }
    releasePlacement(i, deep);
}

// Elements must go before the arrays that hold them. The arrays are freed even at capacity 0,
// since a reserve that failed halfway can leave one allocated. The object is gone on return.
void LayoutBuffer::destroy()
{
    if (m_capacity != 0) {
        for (int32_t i = 0; i < m_count; ++i)
            releaseElement(i, true);
    }
    m_client->free(m_client, m_elements);
    m_client->free(m_client, m_boundaries);
    m_client->free(m_client, m_carets);
    stopPlacementMemos();
    destroyInClientMemory(m_client, this);
}

// Failure to create the object goes to error and returns null. A failed first reserve goes to the
// buffer's own sink instead, and the buffer is still returned.
LayoutBuffer* createLayoutBuffer(FontEngineClientCallbacks* client, int32_t* error, int32_t paragraphLevel,
                                 int32_t* errorSink)
{
    LayoutBuffer* buffer = constructInClientMemory<LayoutBuffer>(client, client, errorSink, paragraphLevel);
    if (!buffer) {
        latchError(error, kCreateFailed);
        return nullptr;
    }
    // appendText reads boundary 0 even when the buffer is empty, so it needs a value from the
    // start.
    if (buffer->reserve(1))
        buffer->boundary(0) = boundary_bits::kFresh;
    return buffer;
}

void destroyLayoutBuffer(LayoutBuffer* buffer)
{
    if (buffer)
        buffer->destroy();
}

// The mask wraps the sum to 0 to 3: 3 and 2 give 1, and a sum of -1 gives 3.
int32_t combineQuarterRotations(int32_t a, int32_t b) { return (a + b) & 3; }

bool isSidewaysRotation(int32_t rotation) { return (rotation & 1) != 0; }

void rotateBoxQuarterTurns(int32_t turns, int32_t* left, int32_t* right, int32_t* bottom, int32_t* top)
{
    // Copies are needed because each output is computed from another edge's old value. With y
    // growing downwards, left 0, right 6, top -8, bottom 2 becomes left -2, right 8, top 0, bottom
    // 6 after one turn. Values other than 1 to 3 leave the box as it is.
    int32_t l = *left, r = *right, b = *bottom, t = *top;
    switch (turns) {
    case 1:
        *left = -b, *right = -t, *bottom = r, *top = l;
        break;
    case 2:
        *left = -r, *right = -l, *bottom = -t, *top = -b;
        break;
    case 3:
        *left = t, *right = b, *bottom = -l, *top = -r;
        break;
    default:
        break;
    }
}

} // namespace fontengine
