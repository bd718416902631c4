#include <gtest/gtest.h>

#include <thread>

#include "VmCoreFixture.h"
#include "vm/core/Toplevel.h"

namespace razuvez {
namespace {

// The pattern engine's stack guard finds the core through the thread's toplevel.
class ThreadToplevelStackCheckTest : public VmCoreFixture {
protected:
    void TearDown() override
    {
        VmCore::setThreadToplevel(nullptr);
        VmCoreFixture::TearDown();
    }
};

TEST_F(ThreadToplevelStackCheckTest, WithoutAToplevelNothingIsChecked)
{
    core->setStackLimit(UINTPTR_MAX);
    VmCore::checkStackForCurrentThread();
    EXPECT_TRUE(core->overflowToplevels.empty());
}

TEST_F(ThreadToplevelStackCheckTest, TheToplevelsCoreReportsTheOverflow)
{
    Toplevel* toplevel = Toplevel::create(core);
    VmCore::setThreadToplevel(toplevel);
    VmCore::checkStackForCurrentThread();
    EXPECT_TRUE(core->overflowToplevels.empty());
    core->setStackLimit(UINTPTR_MAX);
    VmCore::checkStackForCurrentThread();
    ASSERT_EQ(core->overflowToplevels.size(), 1u);
    EXPECT_EQ(core->overflowToplevels[0], toplevel);
}

TEST_F(ThreadToplevelStackCheckTest, EachThreadHasItsOwnToplevel)
{
    VmCore::setThreadToplevel(Toplevel::create(core));
    Toplevel* seen = reinterpret_cast<Toplevel*>(1);
    std::thread other([&] { seen = VmCore::threadToplevel(); });
    other.join();
    EXPECT_EQ(seen, nullptr);
}

} // namespace
} // namespace razuvez
