#pragma once

#include <cstddef>
#include <memory>

#include "vm/gc/GCRoot.h"

namespace TVgc {

// A collector fixture with a root over kSlots words: what a test stores in
// `slots` survives collections, everything else lives only while reachable.
// The root goes before the collector it was registered with.
template <class Base, size_t kSlots>
class RootedFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        root = std::make_unique<GCRoot>(this->gc, slots, sizeof slots);
    }

    void TearDown() override
    {
        root.reset();
        Base::TearDown();
    }

    void* slots[kSlots] = {};
    std::unique_ptr<GCRoot> root;
};

} // namespace TVgc
