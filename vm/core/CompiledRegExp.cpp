/*
 * Compiles a pattern with PCRE2, runs it and copies out captured groups, with the library's
 * allocations routed to FixedMalloc. compile() must succeed before match() can find anything;
 * match() fills a record that substring() then reads. During compilation the library calls
 * recursionGuard, which reports a nearly exhausted stack through m_tooDeep, and compile() reacts
 * once the library has returned.
 */
#include "vm/core/CompiledRegExp.h"

// Must come before the include: it makes the unsuffixed PCRE2 names mean the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>

#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/SystemAlloc.h"

namespace razuvez {

// The header repeats the library's values so that its users need not include pcre2.h; a value that
// differs stops the build here.
static_assert(CompiledRegExp::kAlwaysOn == (PCRE2_UCP | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS));
static_assert(CompiledRegExp::kUtf == PCRE2_UTF && CompiledRegExp::kNoUtfCheck == PCRE2_NO_UTF_CHECK);
static_assert(CompiledRegExp::kCaseless == PCRE2_CASELESS && CompiledRegExp::kMultiline == PCRE2_MULTILINE);
static_assert(CompiledRegExp::kDotAll == PCRE2_DOTALL && CompiledRegExp::kExtended == PCRE2_EXTENDED);
static_assert(CompiledRegExp::kInfoNameCount == PCRE2_INFO_NAMECOUNT && CompiledRegExp::kInfoNameTable == PCRE2_INFO_NAMETABLE);
static_assert(CompiledRegExp::kInfoNameEntrySize == PCRE2_INFO_NAMEENTRYSIZE);
static_assert(CompiledRegExp::kInfoCaptureCount == PCRE2_INFO_CAPTURECOUNT);

namespace {

// A failure goes down the VM's out-of-memory path like any of its own.
void* libraryAlloc(size_t size, void*) { return TVgc::FixedMalloc::instance()->alloc(size); }

void libraryFree(void* block, void*)
{
    if (block)
        TVgc::FixedMalloc::instance()->free(block);
}

} // namespace

void RegExpMatchRecord::release()
{
    // The output vector lies inside the match data, so its pointer and the pair count are cleared
    // along with it.
    pcre2_match_data_free(m_data);
    m_data = nullptr;
    m_ovector = nullptr;
    m_pairCount = 0;
}

void* CompiledRegExp::operator new(size_t size) { return TVgc::systemAlloc(size); }

void CompiledRegExp::operator delete(void* p) { TVgc::systemFree(p); }

CompiledRegExp::CompiledRegExp()
{
    m_general = pcre2_general_context_create(libraryAlloc, libraryFree, nullptr);
    m_compileContext = pcre2_compile_context_create(m_general);
    m_matchContext = pcre2_match_context_create(m_general);
    pcre2_set_compile_recursion_guard(m_compileContext, recursionGuard, this);
}

CompiledRegExp::~CompiledRegExp()
{
    pcre2_code_free(m_code);
    pcre2_match_context_free(m_matchContext);
    pcre2_compile_context_free(m_compileContext);
    pcre2_general_context_free(m_general);
}

bool CompiledRegExp::compile(const char* pattern, size_t length, uint32_t options)
{
    if (compileOnce(pattern, length, options))
        return true;
    Toplevel* toplevel = VmCore::threadToplevel();
    // Only a compile stopped by the guard is tried again; a syntax error, or a thread without a
    // toplevel, fails at once.
    if (!m_tooDeep || !toplevel)
        return false;
    // Raising from inside the library would leak what it holds; the check
    // runs here instead, with the thread's key already cleared, as a raise
    // leaves it. When it only served an interrupt, or the player made room,
    // the pattern gets its second chance.
    VmCore::setThreadToplevel(nullptr);
    toplevel->core()->onStackCheckFailed(toplevel);
    // The guard finds its stack limit through this key, so it must be back before the second
    // attempt.
    VmCore::setThreadToplevel(toplevel);
    return compileOnce(pattern, length, options);
}

bool CompiledRegExp::compileOnce(const char* pattern, size_t length, uint32_t options)
{
    // The former code goes first, so a failed compile leaves the object uncompiled rather than
    // holding the old pattern.
    pcre2_code_free(m_code);
    m_code = nullptr;
    m_tooDeep = false;
    int error = 0;
    PCRE2_SIZE offset = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), length, options | kAlwaysOn, &error, &offset,
                           m_compileContext);
    return m_code != nullptr;
}

int CompiledRegExp::recursionGuard(uint32_t, void* self)
{
    Toplevel* toplevel = VmCore::threadToplevel();
    if (!toplevel)
        return 0;
    char here;
    // The stack grows downwards, so the address of a local shows how far it has come. With a limit
    // of 0x1000, a local at 0xFF8 still passes and one at 0xFF7 does not; the non-zero answer
    // makes the library give up the compile.
    if (reinterpret_cast<uintptr_t>(&here) + 8 >= toplevel->core()->stackLimit())
        return 0;
    static_cast<CompiledRegExp*>(self)->m_tooDeep = true;
    return 1;
}

int CompiledRegExp::match(const char* subject, size_t length, size_t start, uint32_t options,
                          RegExpMatchRecord& record) const
{
    if (!m_code)
        return PCRE2_ERROR_NOMATCH;
    // The match data is sized for the groups of the pattern that first uses the record, so release
    // the record before using it with a pattern that has more.
    if (!record.m_data) {
        record.m_data = pcre2_match_data_create_from_pattern(m_code, m_general);
        if (!record.m_data)
            return PCRE2_ERROR_NOMEMORY;
    }
    const int result = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(subject), length, start,
                                   options | kNoUtfCheck, record.m_data, m_matchContext);
    // The result is one more than the highest group that took part: (a)|(b) on "a" gives 2, which
    // puts group 2 outside pairCount(). Other results leave the earlier vector and count in place,
    // so check the result before reading the record.
    if (result > 0) {
        record.m_ovector = pcre2_get_ovector_pointer(record.m_data);
        record.m_pairCount = result;
    }
    return result;
}

int32_t CompiledRegExp::substring(const RegExpMatchRecord& record, int group, char*& text) const
{
    text = nullptr;
    PCRE2_SIZE length = 0;
    if (!record.m_data || group < 0 || group >= record.m_pairCount
        || pcre2_substring_length_bynumber(record.m_data, uint32_t(group), &length) != 0)
        return -1;
    // One more byte for the terminating NUL: "abc" has length 3 and needs 4. The copy call
    // overwrites room, so the returned length comes from the first call.
    PCRE2_SIZE room = length + 1;
    char* copy = static_cast<char*>(TVgc::FixedMalloc::instance()->alloc(room));
    if (pcre2_substring_copy_bynumber(record.m_data, uint32_t(group), reinterpret_cast<PCRE2_UCHAR*>(copy), &room) != 0) {
        TVgc::FixedMalloc::instance()->free(copy);
        return -1;
    }
    text = copy;
    return int32_t(length);
}

void CompiledRegExp::freeSubstring(char* text)
{
    if (text)
        TVgc::FixedMalloc::instance()->free(text);
}

int CompiledRegExp::patternInfo(uint32_t what, void* where) const
{
    if (!m_code)
        return PCRE2_ERROR_NULL;
    return pcre2_pattern_info(m_code, what, where);
}

} // namespace razuvez
