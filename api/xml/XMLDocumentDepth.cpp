/*
 * Keeps the nesting limit in one atomic, so threads can set and read it without a data race.
 */
#include "api/xml/XMLDocumentDepth.h"

#include <atomic>

namespace coreplayer::api {

namespace {

std::atomic<int32_t> g_limit{XMLDocumentDepth::kDefaultLimit};

} // namespace

int32_t XMLDocumentDepth::limit() { return g_limit.load(std::memory_order_relaxed); }

void XMLDocumentDepth::setLimit(int32_t limit) { g_limit.store(limit < 1 ? kDefaultLimit : limit); }

} // namespace coreplayer::api
