#include "player/display/RichEdit.h"

#include <atomic>

namespace coreplayer {

namespace {

std::atomic<RichEdit::Factory> g_factory{nullptr};

} // namespace

void RichEdit::installFactory(Factory factory) { g_factory.store(factory, std::memory_order_release); }

RichEdit* RichEdit::create(SObject* owner)
{
    const Factory factory = g_factory.load(std::memory_order_acquire);
    return factory ? factory(owner) : nullptr;
}

} // namespace coreplayer
