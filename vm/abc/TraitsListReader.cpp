/*
 * Finds where the traits list begins in an ABC record and decodes it one entry at a time. The
 * constructor skips the header that the traits' kind calls for and reads the count; next then
 * moves a single cursor forward. Entries vary in length and carry no size, so each field has to be
 * read or skipped in order, wanted or not, for the cursor to land on the following entry. Kinds
 * without a list leave the position null and the count zero, so next answers false at once.
 */
#include "vm/abc/TraitsListReader.h"

#include "vm/abc/AbcData.h"
#include "vm/abc/Traits.h"

namespace razuvez {

namespace {

constexpr uint8_t kInstanceHasProtectedNamespace = 0x08;
constexpr uint32_t kExceptionEntryFields = 5;

uint32_t readU30(const uint8_t*& p) { return readAbcU32(p); }
void skipU30(const uint8_t*& p, uint32_t count = 1) { skipAbcU32(p, count); }

} // namespace

TraitsListReader::TraitsListReader(const Traits* traits) : m_position(listStart(traits))
{
    if (m_position)
        m_count = readU30(m_position);
}

const uint8_t* TraitsListReader::listStart(const Traits* traits)
{
    const uint8_t* p = traits->abcPosition();
    switch (traits->kind()) {
    case TraitsPosType::Instance:
    case TraitsPosType::Interface:
        return skipInstanceHeader(p);
    case TraitsPosType::Class:
    case TraitsPosType::Script:
        // A single integer, the index of the initialiser method, precedes the list.
        skipU30(p);
        return p;
    case TraitsPosType::Activation:
        return skipBodyHeader(p);
    case TraitsPosType::Catch:
    case TraitsPosType::Singleton:
    case TraitsPosType::Rt:
        return nullptr;
    }
    return nullptr;
}

const uint8_t* TraitsListReader::skipInstanceHeader(const uint8_t* p)
{
    const uint8_t* interfaces = nullptr;
    const uint32_t count = interfaceNames(p, interfaces);
    p = interfaces;
    skipU30(p, count + 1);  // the interfaces and the initialiser
    return p;
}

// Leaves the caller's record position alone and hands back the place just after the count, so the
// names can be read or skipped from there.
uint32_t TraitsListReader::interfaceNames(const uint8_t* instanceRecord, const uint8_t*& first)
{
    const uint8_t* p = instanceRecord;
    skipU30(p, 2);  // name, base
    const uint8_t flags = *p++;
    // The namespace index is present only with this flag. Left unskipped, it would be taken for
    // the interface count.
    if (flags & kInstanceHasProtectedNamespace)
        skipU30(p);
    const uint32_t count = readU30(p);
    first = p;
    return count;
}

const uint8_t* TraitsListReader::skipBodyHeader(const uint8_t* p)
{
    skipU30(p, 5);  // method, max_stack, local_count, init_scope_depth, max_scope_depth
    const uint32_t codeLength = readU30(p);
    // The code length counts bytes, unlike the other skips here, which count variable-length
    // integers.
    p += codeLength;
    const uint32_t exceptions = readU30(p);
    // Two exception entries, for example, are skipped as ten integers.
    skipU30(p, exceptions * kExceptionEntryFields);
    return p;
}

bool TraitsListReader::next(TraitEntry& entry)
{
    if (m_read >= m_count)
        return false;
    ++m_read;
    const uint8_t*& p = m_position;
    // Callers reuse one entry for the whole walk, so it is cleared to keep fields of the previous
    // trait from showing through.
    entry = TraitEntry{};
    entry.nameIndex = readU30(p);
    const uint8_t tag = *p++;
    // A tag of 0x21 gives kind 1, a method, and attributes 2, an override.
    entry.kind = tag & 0x0F;
    entry.attributes = tag >> 4;
    switch (entry.kind) {
    case TraitEntry::kSlot:
    case TraitEntry::kConst:
        entry.id = readU30(p);
        entry.typeName = readU30(p);
        entry.valueIndex = readU30(p);
        // The kind byte is written only for a nonzero value index. Reading it regardless would
        // shift everything after it.
        if (entry.valueIndex != 0)
            entry.valueKind = *p++;
        break;
    default:
        // Method, getter, setter, class and function traits: an id and an index.
        entry.id = readU30(p);
        entry.index = readU30(p);
        break;
    }
    if (entry.hasAttribute(TraitEntry::kMetadata)) {
        // The position is kept at the count so the list can be read later, while the cursor still
        // moves past it.
        entry.metadata = p;
        const uint32_t metadataCount = readU30(p);
        skipU30(p, metadataCount);
    }
    return true;
}

} // namespace razuvez
