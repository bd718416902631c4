/*
 * Keeps one atomic, unowned factory pointer: what install publishes with release, current reads
 * with acquire, null until then.
 */
#include "host/webview/WebEngine.h"

#include <atomic>

namespace host {

namespace {
std::atomic<WebEngineFactory*> g_factory{nullptr};
}

WebEngineFactory* WebEngineFactory::current() { return g_factory.load(std::memory_order_acquire); }

void WebEngineFactory::install(WebEngineFactory* factory) { g_factory.store(factory, std::memory_order_release); }

} // namespace host
