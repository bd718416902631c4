#pragma once

// Walks the traits list that an ABC record gives a Traits, straight from the
// block's bytes. The reader validated the bytes when it loaded the block, so
// the walk checks no bounds.

#include <cstdint>

namespace razuvez {

class Traits;

struct TraitEntry {
    enum Kind : uint8_t {
        kSlot = 0,
        kMethod = 1,
        kGetter = 2,
        kSetter = 3,
        kClass = 4,
        kFunction = 5,
        kConst = 6,
    };
    enum Attribute : uint8_t {
        kFinal = 0x1,
        kOverride = 0x2,
        kMetadata = 0x4,
    };

    uint32_t nameIndex;
    uint8_t kind;
    // The high four bits of the tag, shifted down.
    uint8_t attributes;
    // slot_id of data and class traits; disp_id (not used) of code traits.
    uint32_t id;
    // Method index of code traits, class index of class traits.
    uint32_t index;
    // Type name and value of slot and const traits.
    uint32_t typeName;
    uint32_t valueIndex;
    uint8_t valueKind;
    // The trait's metadata list (count, then indexes), or null.
    const uint8_t* metadata;

    bool isDataTrait() const { return kind == kSlot || kind == kConst || kind == kClass; }
    bool hasAttribute(Attribute a) const { return (attributes & a) != 0; }
};

class TraitsListReader {
public:
    // An empty list for the kinds whose record has none.
    explicit TraitsListReader(const Traits* traits);

    uint32_t count() const { return m_count; }
    // Reads the next entry; false after the last.
    bool next(TraitEntry& entry);

    // The interface names of an instance record: the count, and the position
    // of the first multiname index (read them with readAbcU32).
    static uint32_t interfaceNames(const uint8_t* instanceRecord, const uint8_t*& first);

private:
    static const uint8_t* listStart(const Traits* traits);
    static const uint8_t* skipInstanceHeader(const uint8_t* p);
    static const uint8_t* skipBodyHeader(const uint8_t* p);

    const uint8_t* m_position;
    uint32_t m_count = 0;
    uint32_t m_read = 0;
};

} // namespace razuvez
