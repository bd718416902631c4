/*
 * Checks which frame name the sampler records when native builtin code allocates an object. The
 * sampler is attached and started before the library loads, and it runs on a clock that the test
 * controls. Each case makes one object, then the records are searched for its address and the name
 * of the innermost frame is compared with the class name expected.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/Sampler.h"

namespace razuvez {
namespace {

// The sampler's time. It is set once in configure and then stands still, and the sleep function
// returns at once, so the records do not depend on real time.
uint64_t g_pseudoFrameNow = 0;
uint64_t pseudoFrameClock() { return g_pseudoFrameNow; }
void pseudoFrameSleep() {}

// A core started while a sampler records every allocation, so the work of
// the start-up shows in the records too.
class BuiltinPseudoFrameTest : public BuiltinCoreFixture {
protected:
    // Runs inside SetUp after the core is made and before the library is loaded, the one point
    // where the sampler can be attached early enough to see the start-up.
    void configure() override
    {
        g_pseudoFrameNow = 10000;
        sampler.emplace(core, pseudoFrameClock, pseudoFrameSleep);
        core->setSampler(&*sampler);
        sampler->setSampleInternalAllocations(true);
        sampler->startSampling();
    }

    void TearDown() override
    {
        // The core is detached first, so it does not keep a pointer to a destroyed sampler during
        // the rest of the teardown.
        core->setSampler(nullptr);
        sampler.reset();
        BuiltinCoreFixture::TearDown();
    }

    // The innermost frame's name when the object was allocated; null when
    // no frame was open or the object has no record.
    String* allocatedUnder(const void* object)
    {
        // The count is filled in by the call, and the cursor is moved on by readSample. A record
        // that does not match must therefore still be read to reach the next one.
        int32_t count = 0;
        const uint8_t* cursor = sampler->samples(count);
        for (int32_t i = 0; i < count; ++i) {
            Sampler::Sample sample;
            sampler->readSample(cursor, sample);
            if (sample.kind != Sampler::kDeallocation && sample.kind != Sampler::kStackSample &&
                sample.address == reinterpret_cast<uintptr_t>(object))
                return sample.depth > 0 ? sample.frames[0].name : nullptr;
        }
        return nullptr;
    }

    // Optional because its constructor needs the core, which does not exist yet when the fixture
    // is constructed.
    std::optional<Sampler> sampler;
};

TEST_F(BuiltinPseudoFrameTest, BuiltinWorkIsChargedToItsClassFrame)
{
    ArrayClass* arrays = ArrayClass::of(toplevel);
    const Atom values[] = {intAtom(1), intAtom(2)};
    struct Case {
        const char* what;
        std::function<const void*()> make;
        const char* frame; // null: no frame of its own
    };
    // The lambdas run later, in the loop, so an object is made just before its record is looked
    // up.
    const Case cases[] = {
        {"Array prototype", [&] { return static_cast<const void*>(arrays->prototype()); }, "Array"},
        {"empty Array", [&] { return static_cast<const void*>(arrays->newArray(4)); }, "Array"},
        {"Array from values", [&] { return static_cast<const void*>(arrays->newArrayFromValues(values, 2)); },
         nullptr},
        {"Date prototype", [&] { return static_cast<const void*>(DateClass::of(toplevel)->prototype()); }, "Date"},
        {"XML from text",
         [&] { return static_cast<const void*>(XmlObject::fromText(toplevel, core->internCString("<a><b/></a>"))); },
         "XML"},
        {"node of an XMLList from text",
         [&] {
             // The node at index 1, the b element, is checked here, not the list that holds it.
             XmlListObject* list = XmlListObject::toXmlList(toplevel, core->internCString("<a/><b/>")->toAtom());
             return static_cast<const void*>(list->nodeAt(1));
         },
         "XML"},
    };
    for (const Case& c : cases) {
        const void* object = c.make();
        // Names are compared as String pointers, which works because the expected name is interned
        // in the same core.
        String* expected = c.frame ? core->internCString(c.frame) : nullptr;
        EXPECT_EQ(allocatedUnder(object), expected) << c.what;
    }
}

} // namespace
} // namespace razuvez
