/*
 * Registers listeners that write to a shared log, runs a collection and compares the log with the
 * expected calls. A listener links itself to the collector when constructed and drops out when
 * destroyed, so the lifetime of each local decides who is called.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GCFixture.h"
#include "vm/gc/GCEventListener.h"

namespace TVgc {
namespace {

class GCEventListenerTest : public GCFixture {};

class Recorder : public GCEventListener {
public:
    Recorder(GC* gc, std::string* log, char name) : GCEventListener(gc), m_log(log), m_name(name) {}
    void presweep() override { note("pre"); }
    void postsweep() override { note("post"); }

private:
    // Appends one entry such as "bpre+ ": the name, the hook, then + while the collector is
    // sweeping and - otherwise.
    void note(const char* what) { *m_log += std::string(1, m_name) + what + (collector()->isSweeping() ? "+" : "-") + " "; }

    std::string* m_log;
    char m_name;
};

TEST_F(GCEventListenerTest, HooksRunAroundTheSweepNewestListenerFirst)
{
    std::string log;
    Recorder first(gc, &log, 'a');
    Recorder second(gc, &log, 'b');
    collectFromRootsOnly();
    EXPECT_EQ(log, "bpre+ apre+ bpost- apost- ");
}

TEST_F(GCEventListenerTest, DestroyedListenerIsNoLongerCalled)
{
    std::string log;
    Recorder kept(gc, &log, 'k');
    auto gone = std::make_unique<Recorder>(gc, &log, 'g');
    gone.reset();
    collectFromRootsOnly();
    EXPECT_EQ(log, "kpre+ kpost- ");
}

class SelfRemoving : public GCEventListener {
public:
    SelfRemoving(GC* gc, std::unique_ptr<SelfRemoving>* owner) : GCEventListener(gc), m_owner(owner) {}
    // Destroys this object from inside its own call, so nothing may touch a member afterwards.
    void presweep() override { m_owner->reset(); }

private:
    std::unique_ptr<SelfRemoving>* m_owner;
};

TEST_F(GCEventListenerTest, HookMayDestroyItsOwnListener)
{
    std::string log;
    // Registered before self, so with the newest called first its turn comes after the removal.
    Recorder after(gc, &log, 'r');
    std::unique_ptr<SelfRemoving> self;
    self = std::make_unique<SelfRemoving>(gc, &self);
    collectFromRootsOnly();
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(log, "rpre+ rpost- ") << "the listener after it still ran";
}

TEST_F(GCEventListenerTest, ListenerOutlivingItsCollectorIsLeftUnlinked)
{
    std::string log;
    Recorder survivor(gc, &log, 's');
    delete gc;
    gc = nullptr;
    EXPECT_EQ(survivor.collector(), nullptr);
    // TearDown deletes gc and checks its pages, so a live collector is put back.
    gc = new GC(heap, collectorSettings());
}

} // namespace
} // namespace TVgc
