#pragma once

// The VM's adapter over the pattern library (8-bit code units, UTF-8). Its
// memory, and all memory the library takes for it, comes from the VM's own
// allocator, so that it counts against the player's budget.

#include <cstddef>
#include <cstdint>

struct pcre2_real_code_8;
struct pcre2_real_general_context_8;
struct pcre2_real_compile_context_8;
struct pcre2_real_match_context_8;
struct pcre2_real_match_data_8;

namespace razuvez {

// The state of one match: the match data (made from the pattern on first
// use, then reused) and, after a success, the output vector.
class RegExpMatchRecord {
public:
    RegExpMatchRecord() = default;
    ~RegExpMatchRecord() { release(); }
    RegExpMatchRecord(const RegExpMatchRecord&) = delete;
    RegExpMatchRecord& operator=(const RegExpMatchRecord&) = delete;

    // Pair i: the group's start and end byte offsets; both are kUnset for a
    // group that did not take part.
    static constexpr size_t kUnset = ~size_t(0);
    size_t start(int group) const { return m_ovector[2 * group]; }
    size_t end(int group) const { return m_ovector[2 * group + 1]; }
    bool took(int group) const { return start(group) != kUnset; }
    int pairCount() const { return m_pairCount; }
    // Frees the match data; a later match makes it again.
    void release();

private:
    friend class CompiledRegExp;

    pcre2_real_match_data_8* m_data = nullptr;
    const size_t* m_ovector = nullptr;
    int m_pairCount = 0;
};

class CompiledRegExp {
public:
    // Options the VM gives on top of those of the flags.
    static constexpr uint32_t kCaseless = 0x8;
    static constexpr uint32_t kMultiline = 0x400;
    static constexpr uint32_t kDotAll = 0x20;
    static constexpr uint32_t kExtended = 0x80;
    static constexpr uint32_t kAllowEmptyClass = 0x1;
    static constexpr uint32_t kUtf = 0x80000;
    static constexpr uint32_t kAlwaysOn = 0x20203; // UCP, MATCH_UNSET_BACKREF, ALT_BSUX, ALLOW_EMPTY_CLASS
    static constexpr uint32_t kNoUtfCheck = 0x40000000;
    // Pattern information keys this VM asks for.
    static constexpr uint32_t kInfoNameCount = 17;
    static constexpr uint32_t kInfoNameEntrySize = 18;
    static constexpr uint32_t kInfoNameTable = 19;
    static constexpr uint32_t kInfoCaptureCount = 4;

    static void* operator new(size_t size);
    static void operator delete(void* p);

    CompiledRegExp();
    ~CompiledRegExp();
    CompiledRegExp(const CompiledRegExp&) = delete;
    CompiledRegExp& operator=(const CompiledRegExp&) = delete;

    // Or-s kAlwaysOn into the options. False when no code came out. Nesting
    // too deep for the stack of the thread's toplevel (VmCore::threadToplevel)
    // reaches that core's stack check once the library has returned.
    bool compile(const char* pattern, size_t length, uint32_t options);
    bool isCompiled() const { return m_code != nullptr; }

    // The library's answer: the pair count on success, negative for no match
    // or an error. The subject is not checked for valid UTF-8.
    int match(const char* subject, size_t length, size_t start, uint32_t options, RegExpMatchRecord& record) const;

    // A copy of a captured group, NUL-terminated, from the VM's allocator
    // (release with freeSubstring); its length, or -1 when the group is not set.
    int32_t substring(const RegExpMatchRecord& record, int group, char*& text) const;
    static void freeSubstring(char* text);

    // 0 on success, else the library's negative error code.
    int patternInfo(uint32_t what, void* where) const;

private:
    static int recursionGuard(uint32_t depth, void* self);
    bool compileOnce(const char* pattern, size_t length, uint32_t options);

    bool m_tooDeep = false;
    pcre2_real_code_8* m_code = nullptr;
    pcre2_real_general_context_8* m_general = nullptr;
    pcre2_real_compile_context_8* m_compileContext = nullptr;
    pcre2_real_match_context_8* m_matchContext = nullptr;
};

} // namespace razuvez
