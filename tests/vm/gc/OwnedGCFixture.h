#pragma once

#include <optional>

#include "GCFixture.h"
#include "vm/gc/HeapEntryFrame.h"

namespace TVgc {

// A collector whose tests run inside a heap entry frame, as every thread that
// takes a collector must.
class OwnedGCFixture : public GCFixture {
protected:
    void SetUp() override
    {
        GCFixture::SetUp();
        frame.emplace();
    }

    void TearDown() override
    {
        frame.reset();
        GCFixture::TearDown();
    }

    std::optional<HeapEntryFrame> frame;
};

} // namespace TVgc
