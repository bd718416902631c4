#pragma once

// The native state and operations of a script RegExp: its source, options,
// flags and lastIndex, and the compiled pattern it shares through the core's
// cache. Subjects are matched as UTF-8; positions given to script are string
// indices (UTF-16 units). It lives inside the RegExp object, whose tracing
// keeps the counted source and holder reachable.

#include <cstdint>

#include "vm/core/AtomList.h"

namespace razuvez {

class CompiledRegExp;
class CompiledRegExpHolder;
class RegExpMatchRecord;
class StringIndexedUtf8View;
class String;
class Toplevel;
class VmCore;

// One successful match, as exec hands it to script.
struct RegExpMatch {
    explicit RegExpMatch(TVgc::GC* gc) : groups(gc, 4), namedGroups(gc, 0) {}

    AtomList groups;      // one per reported pair: its String, or undefined
    AtomList namedGroups; // name and value Strings, alternating
    int32_t index = 0;    // of the match start, in string indices
    String* input = nullptr;
    int32_t byteStart = 0;
    int32_t byteLength = 0;
};

// What replaceWithFunction asks for every match: arguments are the match,
// each group and the character index of the match in the subject, then the
// subject.
class RegExpReplacer {
public:
    virtual String* replacementFor(const AtomList& arguments) = 0;

protected:
    ~RegExpReplacer() = default;
};

class RegExpPattern {
public:
    // Flag letters of the flags String, or of the text after the source's
    // second unescaped "/" when flags is null.
    static constexpr uint32_t kIgnoreCaseBits = 0x8;
    static constexpr uint32_t kMultilineBits = 0x401;
    static constexpr uint32_t kDotAllBits = 0x20;
    static constexpr uint32_t kExtendedBits = 0x80;
    // Named-group numbers above it make a match answer nothing.
    static constexpr int kMaxNamedGroup = 48;

    // A pattern that does not compile is not reported: it never matches.
    RegExpPattern(VmCore* core, Toplevel* toplevel, String* source, String* flags);
    // The copy a RegExp made from another has: same pattern, lastIndex 0.
    RegExpPattern(const RegExpPattern& other);
    RegExpPattern& operator=(const RegExpPattern&) = delete;
    ~RegExpPattern();

    String* source() const { return m_source; }
    uint32_t options() const { return m_options; }
    bool global() const { return m_global; }
    bool hasNamedGroups() const { return m_hasNamedGroups; }
    bool ignoreCase() const { return m_options & kIgnoreCaseBits; }
    bool multiline() const { return m_options & kMultilineBits; }
    bool dotall() const { return m_options & kDotAllBits; }
    bool extended() const { return m_options & kExtendedBits; }
    int32_t lastIndex() const { return m_lastIndex; }
    void setLastIndex(int32_t index) { m_lastIndex = index; }
    CompiledRegExpHolder* holder() const { return m_holder; }
    CompiledRegExp* compiled() const;
    // The owner's tracing: the counted source and compiled pattern.
    void trace(TVgc::GC* gc) const;

    // Null subject reads as "null". False for no match. With global the
    // match starts at lastIndex and moves it.
    bool exec(String* subject, RegExpMatch& out);
    // The string index of the first match, or -1.
    int32_t search(String* subject);
    // String.match of a global pattern: every whole match, as Strings.
    void matchAll(String* subject, AtomList& out);
    void split(String* subject, uint32_t limit, AtomList& out);
    String* replace(String* subject, String* replacement);
    String* replaceWithFunction(String* subject, RegExpReplacer& replacer);

private:
    struct ScanResult;
    bool matchAt(StringIndexedUtf8View& subject, int32_t byteStart, RegExpMatchRecord& record);
    // The match at a byte offset of the view's text; the record's match data
    // serves all the matches of one operation.
    bool execAt(StringIndexedUtf8View& subject, String* input, int32_t byteStart, RegExpMatch& out,
                RegExpMatchRecord& record);
    String* replaceEachMatch(String* subject, RegExpReplacer& replacer, RegExpMatchRecord& record);
    static ScanResult scanSource(String* source, bool wantFlags);
    void applyFlagLetters(const char* letters, int32_t count);
    void compileThroughCache(VmCore* core, Toplevel* toplevel, String* source, String* flags);
    void setHolder(CompiledRegExpHolder* holder);
    int groupCount() const;
    bool addNamedGroups(const CompiledRegExp& compiled, const RegExpMatchRecord& record, RegExpMatch& out);

    VmCore* m_core;
    String* m_source = nullptr;
    CompiledRegExpHolder* m_holder = nullptr;
    int32_t m_lastIndex = 0;
    uint32_t m_options;
    bool m_global = false;
    bool m_hasNamedGroups = false;
};

} // namespace razuvez
