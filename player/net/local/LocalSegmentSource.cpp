#include "player/net/local/LocalSegmentSource.h"

#include <atomic>

namespace coreplayer {

namespace {

std::atomic<LocalSegmentSource*> g_source{nullptr};

} // namespace

void LocalSegmentSource::install(LocalSegmentSource* source) { g_source.store(source); }

LocalSegmentSource* LocalSegmentSource::installed() { return g_source.load(); }

} // namespace coreplayer
