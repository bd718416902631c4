#pragma once

// A namespace of property names: a URI, a kind and the API version it belongs
// to, with an optional prefix. Namespaces with a prefix word of 4 or more are
// interned by the core, so that equal ones are one object and compare by
// pointer; one public URI stands for a separate namespace per API version.

#include <cstddef>
#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/ScriptValueObject.h"

namespace razuvez {

class String;
class TextWriter;
class VmCore;

// API versions: a URI whose last unit lies in [kFirstApiMark, kLastApiMark]
// carries the index of its version.
constexpr int32_t kApiVersionCount = 67;
constexpr int32_t kMaxApiVersion = 66;
constexpr char16_t kFirstApiMark = 0xE294;
constexpr char16_t kLastApiMark = 0xE2D6;

// The version value stored in a namespace made for an API index, in the
// column of the core's API version series (0 or 1).
constexpr int32_t apiVersionForIndex(int32_t index, int32_t series)
{
    constexpr int32_t kFirstRows[10][2] = {{0, 0}, {1, 66}, {3, 2}, {3, 66}, {4, 66},
                                           {6, 5}, {6, 66}, {8, 7}, {8, 66}, {9, 66}};
    if (index < 10)
        return kFirstRows[index][series];
    if (index >= kMaxApiVersion)
        return kMaxApiVersion;
    if (index % 2 == 0)
        return series == 0 ? index + 1 : index;
    return series == 0 ? index : kMaxApiVersion;
}

class Namespace : public ScriptValueObject {
public:
    enum Kind : uint32_t {
        kPublic = 0,
        kProtected = 1,
        kPackageInternal = 2,
        kPrivate = 3,
        kExplicit = 4,
        kStaticProtected = 5,
    };
    static constexpr uintptr_t kKindMask = 7;
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::Finalize
        | TVgc::GC::RefCounted | TVgc::GC::ExactTrace;

    // prefix: a string atom, undefined for none, or the null string for the
    // private namespaces of ABC blocks (never interned). uri: interned.
    static Namespace* create(TVgc::GC* gc, Atom prefix, String* uri, Kind kind, int32_t apiVersion);

    Atom prefix() const { return m_prefix; }
    String* uri() const { return reinterpret_cast<String*>(m_uriAndKind & ~kKindMask); }
    Kind kind() const { return Kind(m_uriAndKind & kKindMask); }
    // The interned URI's address with the kind in its low bits: equal words
    // mean the same URI and kind.
    uintptr_t uriAndKind() const { return m_uriAndKind; }
    int32_t apiVersion() const { return m_apiVersion; }

    // Kind public and the empty URI.
    bool isPublic() const;
    bool isPrivate() const { return kind() == kPrivate; }
    // A prefix word below 4 keeps a namespace out of the intern table: such a
    // namespace is equal only to itself.
    bool isInternable() const { return m_prefix >= undefinedAtom; }
    bool equals(const Namespace* other) const;
    // An interned string prefix that is not empty.
    bool hasPrefix() const;

    // Enumeration of a namespace value: 1 "uri", 2 "prefix".
    static int32_t nextNameIndex(int32_t index) { return index < 2 ? index + 1 : 0; }
    Atom nameAt(VmCore* core, int32_t index) const;
    Atom valueAt(int32_t index) const;

    // The object with its prefix and URI strings.
    size_t approximateSize() const;
    // The URI, or "(null)".
    void print(TextWriter& writer) const;

    ~Namespace() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    Atom toAtom() const override { return atomFromPointer(this, kNamespaceType); }

private:
    Namespace() = default;

    Atom m_prefix = 0;
    // Counted through the tagged word.
    uintptr_t m_uriAndKind = 0;
    int32_t m_apiVersion = 0;
};

} // namespace razuvez
