// Creates a general context around the two memory hooks and derives the compile and match contexts
// from it, so that they allocate through the same hooks. The code unit width must be defined
// before pcre2.h, as it selects the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "player/core/util/RegexContexts.h"

#include <pcre2.h>

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

void* playerAlloc(size_t size, void*)
{
    if (size == 0)
        return nullptr;
    if (size > size_t(0xfffffffe))
        TVgc::GCHeap::failTooLarge();
    return TVgc::systemAlloc(size, TVgc::kSystemAllocZero);
}

void playerFree(void* block, void*)
{
    TVgc::systemFreeNonNull(block);
}

} // namespace

RegexContexts::RegexContexts()
    : m_general(pcre2_general_context_create(playerAlloc, playerFree, nullptr)),
      m_compile(pcre2_compile_context_create(m_general)),
      m_match(pcre2_match_context_create(m_general))
{
}

RegexContexts::~RegexContexts()
{
    // Both fields may still be null, which pcre2 accepts; a user that frees one itself must null
    // it.
    pcre2_match_data_free(matchData);
    pcre2_code_free(code);
    pcre2_match_context_free(m_match);
    pcre2_compile_context_free(m_compile);
    pcre2_general_context_free(m_general);
}

} // namespace coreplayer
