#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

// What placing a short run of the default shapers made of it, kept for the
// later runs of the same placement that bring the same input: text that
// changes between ideographs and kana every few characters is cut into
// hundreds of short runs, many of them repeats (particles, endings,
// punctuation). A run's glyphs and positions depend on its own elements and
// boundaries alone (its shaper, its cluster mapping and its features never
// look past its ends), on its fonts, which stay during a placement, and on
// the placement's registry and hinting resolution, so an equal input gives
// an equal output. Only runs whose elements share everything but their
// character, flags, attributes and boundary word are kept, and only when
// placing them changed nothing but those, their advances and extents and
// placements that own nothing, took every glyph from the run's own font
// and met no invisible control (which may merge into the element before
// the run): such a run is copied back field by field. The kept runs fill
// an arena of a fixed budget, emptied when full.
class ShapedRunCache {
public:
    static constexpr int32_t kMaxElements = 12;

    // budgetBytes bounds the kept runs; the memory is taken from the client
    // when the first run is met. 0 keeps nothing.
    ShapedRunCache(FontEngineClientCallbacks* client, int32_t budgetBytes);
    ~ShapedRunCache();
    ShapedRunCache(const ShapedRunCache&) = delete;
    ShapedRunCache& operator=(const ShapedRunCache&) = delete;

    // Whether the text repeats enough to try the cache: fewer than a
    // quarter of its first characters are distinct (in Japanese prose most
    // of them are, and a fifth of its runs would be reused, too few to pay
    // for asking about every run).
    static bool worthTrying(const LayoutBuffer* buffer, int32_t start, int32_t end);
    // Whether runs are still worth asking about: the cache gives up when
    // fewer than a third of the first runs it was asked about were reused.
    bool active() const { return m_budget != 0; }
    // Gives the run the output of an earlier run of the same input when one
    // is kept; else notes the run's input when a run of its characters was
    // met before in this placement (most runs of varied text are met once,
    // and only a run met again is worth keeping).
    bool reuse(LayoutBuffer* buffer, int32_t first, int32_t end);
    bool noted() const { return m_noted; }
    // Keeps what placing the noted run made of it, first to end.
    void keep(LayoutBuffer* buffer, int32_t first, int32_t end);

private:
    struct Store;
    struct EntryHeader;
    struct ElementOutput;

    struct ElementInput {
        uint64_t boundary;
        uint32_t code;
        uint32_t flags;
        uint32_t attributes;
    };

    // A noted run's input: the first element stands for the settings all share.
    struct RunInput {
        int32_t count;
        uint32_t hash;
        int32_t settingIndex;
        int32_t lastReplaced;
        uint64_t boundaryAfter;
        LayoutElement setting;
        ElementInput elements[kMaxElements];
    };

    static int32_t entryBytes(int32_t count, int32_t placements);
    uint32_t runHash(const LayoutBuffer* buffer, int32_t first, int32_t end) const;
    const EntryHeader* entryFor(const LayoutBuffer* buffer, int32_t first, int32_t end, uint32_t hash) const;
    void apply(const EntryHeader& entry, LayoutBuffer* buffer, int32_t first) const;
    bool metBefore(uint32_t hash);
    bool describe(const LayoutBuffer* buffer, int32_t first, int32_t end, uint32_t hash);
    int32_t findSetting(const LayoutElement& setting) const;
    bool openStore();
    void clear();

    FontEngineClientCallbacks* m_client;
    int32_t m_budget;
    Store* m_store = nullptr;
    int32_t m_asked = 0;
    int32_t m_reused = 0;
    bool m_noted = false;
};

} // namespace fontengine
