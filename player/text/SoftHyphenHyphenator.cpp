/*
 * Walks the soft hyphens of a word and builds, for each one offered, the glyphs the word would
 * have if broken there. The layout engine drives it through function pointers: begin finds the
 * first hyphen, next makes it current and looks ahead for another, form builds the buffer and
 * release destroys it. Since current is -1 until next has run, next has to come before form. The
 * iterator lives in the client's memory until end.
 */
#include "player/text/SoftHyphenHyphenator.h"

#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace coreplayer {

using namespace fontengine;

namespace {

constexpr uint16_t kSoftHyphen = 0x00AD;
constexpr uint16_t kHyphenMinus = 0x002D;
constexpr int32_t kFormTextFailed = makeErrorCode(0x0001, ErrorModule::kLayoutBuffer, ErrorKind::kAllocation);
constexpr int32_t kIteratorFailed = makeErrorCode(0x0002, ErrorModule::kLayoutBuffer, ErrorKind::kAllocation);

} // namespace

// The pending soft hyphen is offered next; the current one is the form's.
struct SoftHyphenHyphenator::Iterator : HyphenationIterator {
    SoftHyphenHyphenator* owner;
    int32_t start;
    int32_t end;
    int32_t pending;
    int32_t current;

    static Iterator& of(HyphenationIterator* it) { return *static_cast<Iterator*>(it); }

    static bool hasNext(HyphenationIterator* it, int32_t*) { return of(it).pending >= 0; }

    static void next(HyphenationIterator* it, int32_t*)
    {
        Iterator& self = of(it);
        self.current = self.pending;
        // Searching from two units on passes over a soft hyphen directly after the current one. In
        // a word from 0 to 10 with soft hyphens at 3, 4 and 6, the offers are 3 and 6.
        self.pending = self.owner->findSoftHyphen(self.current + 2, self.end - 2);
    }

    // The replacement has as many units as the word, so text offsets carry over.
    static LayoutBuffer* form(HyphenationIterator* it, int32_t* error, int32_t* formStart, int32_t* formEnd)
    {
        Iterator& self = of(it);
        SoftHyphenHyphenator& owner = *self.owner;
        FontEngineClientCallbacks* client = owner.m_client;
        // The whole text is copied, not just the word, so start, end and current index the copy
        // unchanged.
        const size_t bytes = sizeof(uint16_t) * size_t(owner.m_length);
        // Asks for at least one byte, so a null result means failure and not an empty request.
        auto* text = static_cast<uint16_t*>(client->allocate(client, bytes ? bytes : 1));
        if (!text) {
            latchError(error, kFormTextFailed);
            return nullptr;
        }
        std::memcpy(text, owner.m_text, bytes);
        // Changes the copy alone. The word's other soft hyphens stay as they are, and the next
        // form starts again from the original text.
        text[self.current] = kHyphenMinus;
        LayoutBuffer* buffer = owner.m_pipeline->buildBuffer(owner.m_pipeline, error, text, self.start, self.end);
        // Freed whether or not a buffer came back, so buildBuffer must not leave the buffer
        // pointing into this text.
        client->free(client, text);
        if (!buffer)
            return nullptr;
        *formStart = 0;
        *formEnd = buffer->count();
        // The form covers the whole buffer, which the caller now owns and hands back through
        // release. On failure formStart and formEnd stay unwritten.
        return buffer;
    }

    static void release(HyphenationIterator*, int32_t*, LayoutBuffer* buffer) { destroyLayoutBuffer(buffer); }
};

SoftHyphenHyphenator::SoftHyphenHyphenator(FontEngineClientCallbacks* client, const uint16_t* text, int32_t length,
                                           HyphenationPipeline* pipeline)
    : Hyphenator{&SoftHyphenHyphenator::begin, &SoftHyphenHyphenator::end}
    , m_client(client)
    , m_text(text)
    , m_length(length)
    , m_pipeline(pipeline)
{
}

// Both bounds are inclusive and are clamped to the text. An empty range, as in a text of length 0
// where last becomes -1, gives -1.
int32_t SoftHyphenHyphenator::findSoftHyphen(int32_t from, int32_t last) const
{
    if (from < 0)
        from = 0;
    if (last >= m_length)
        last = m_length - 1;
    for (int32_t i = from; i <= last; ++i) {
        if (m_text[i] == kSoftHyphen)
            return i;
    }
    return -1;
}

HyphenationIterator* SoftHyphenHyphenator::begin(Hyphenator* hyphenator, int32_t* error, int32_t start, int32_t end)
{
    auto* self = static_cast<SoftHyphenHyphenator*>(hyphenator);
    // Leaves out the word's first and last units, so a break has text on both sides: for a word
    // from 0 to 10 the search covers 1 to 8. A word of two units has nothing to search.
    const int32_t first = self->findSoftHyphen(start + 1, end - 2);
    // Null with no error set tells that the word has no break to offer, unlike the failed
    // allocation below.
    if (first < 0)
        return nullptr;
    Iterator* it = constructInClientMemory<Iterator>(self->m_client);
    if (!it) {
        latchError(error, kIteratorFailed);
        return nullptr;
    }
    static_cast<HyphenationIterator&>(*it) =
        HyphenationIterator{&Iterator::hasNext, &Iterator::next, &Iterator::form, &Iterator::release};
    it->owner = self;
    it->start = start;
    it->end = end;
    it->pending = first;
    it->current = -1;
    return it;
}

void SoftHyphenHyphenator::end(Hyphenator* hyphenator, int32_t*, HyphenationIterator* iterator)
{
    auto* self = static_cast<SoftHyphenHyphenator*>(hyphenator);
    // Cast back to the derived type that begin constructed, and released through the same client.
    destroyInClientMemory(self->m_client, static_cast<Iterator*>(iterator));
}

} // namespace coreplayer
