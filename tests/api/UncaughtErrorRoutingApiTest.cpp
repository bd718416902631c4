// Errors nobody heard go as an UncaughtErrorEvent through the
// uncaughtErrorEvents dispatchers of the loaders that brought the movie in
// (here a stand-in for the loading classes: the root's LoaderInfo L0, and
// the pairs (-, D0) and (L1, D1) outward): captured from the outermost in,
// at L0, bubbling back out. A listener that prevents the default takes the
// console's report over; what such a listener raises is dropped.

#include <map>
#include <string>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "api/events/EventRaising.h"
#include "api/events/UncaughtErrorRoute.h"
#include "tests/api/EventTestSupport.h"

namespace coreplayer::api {
namespace {

using Journal = std::vector<std::string>;

class LoaderChain : public UncaughtErrorRoute {
public:
    razuvez::VmObject* rootInfo = nullptr;
    std::vector<razuvez::VmObject*> pairs;
    std::map<razuvez::VmObject*, EventDispatcherObject*> dispatchers;

    razuvez::VmObject* rootLoaderInfo(PlayerMovie*) override { return rootInfo; }
    void appendPath(PlayerMovie*, TVgc::GCList<razuvez::VmObject>& path) override
    {
        for (razuvez::VmObject* object : pairs)
            path.add(object);
    }
    EventDispatcherObject* uncaughtErrorEvents(razuvez::VmObject* owner) override
    {
        const auto found = dispatchers.find(owner);
        return found == dispatchers.end() ? nullptr : found->second;
    }
};

class UncaughtErrorRoutingApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
        showTree();
        chain.rootInfo = owner("L0");
        chain.pairs = {nullptr, owner("D0"), owner("L1"), owner("D1")};
        installed = uncaughtErrorRoute();
        setUncaughtErrorRoute(&chain);
    }
    void TearDown() override
    {
        setUncaughtErrorRoute(installed);
        core->setConsoleStream(nullptr);
        EventApiFixture::TearDown();
    }

    // A LoaderInfo or Loader of the chain, with its uncaughtErrorEvents.
    razuvez::VmObject* owner(const char* name)
    {
        razuvez::VmObject* made = razuvez::atomObject(newDispatcher(name));
        razuvez::VmObject* eventsClass = toplevel->apiClass(classes::zephyl_events_UncaughtErrorEvents);
        razuvez::Atom argv[1] = {eventsClass->toAtom()};
        razuvez::VmObject* events = hold(razuvez::atomObject(eventsClass->construct(0, argv)));
        chain.dispatchers[made] = EventDispatcherObject::fromObject(events);
        return made;
    }
    razuvez::Atom eventsOf(razuvez::VmObject* owner) { return chain.dispatchers.at(owner)->toAtom(); }

    void listen(razuvez::VmObject* owner, const std::string& label, bool capture,
                std::function<void(EventObject*)> act = {})
    {
        add(eventsOf(owner), "uncaughtError", listener(label, std::move(act)), capture);
    }

    // An ErrorEvent nobody on the sprite's flow hears.
    void raiseUnheardError()
    {
        const RaisedError error = raised([&] {
            EventRaising::dispatchErrorEvent(EventDispatcherObject::fromObject(objectOf(c)),
                                             core->internCString("error"), false, false,
                                             core->internCString("lost"), 7);
        });
        EXPECT_FALSE(error.raised) << error.text;
    }

    void preventDefault(EventObject* event)
    {
        razuvez::Atom argv[1] = {event->toAtom()};
        razuvez::atomObject(get(event->toAtom(), "preventDefault"))->call(0, argv);
    }

    LoaderChain chain;
    // The loading classes' route, back in force after the test.
    UncaughtErrorRoute* installed = nullptr;
    std::string console;
};

TEST_F(UncaughtErrorRoutingApiTest, TheEventIsCapturedFromTheOutermostLoaderHeardAtTheRootAndBubblesBackOut)
{
    for (razuvez::VmObject* owner : {chain.rootInfo, chain.pairs[1], chain.pairs[2], chain.pairs[3]}) {
        listen(owner, "capture", true);
        listen(owner, "bubble", false);
    }
    raiseUnheardError();
    EXPECT_EQ(journal, (Journal{"capture:1@L1", "capture:1@D1", "capture:1@D0", "bubble:2@L0", "bubble:3@D0",
                                "bubble:3@L1", "bubble:3@D1"}));
    EXPECT_NE(console.find("Error #2044"), std::string::npos) << "nobody prevented the default: " << console;
}

TEST_F(UncaughtErrorRoutingApiTest, StopsEndTheRouteAsTheyEndAFlow)
{
    listen(chain.pairs[2], "stopper", true, [](EventObject* event) { EventObject::stopPropagation(event, nullptr); });
    listen(chain.pairs[3], "same pair", true);
    listen(chain.rootInfo, "root", false);
    raiseUnheardError();
    EXPECT_EQ(journal, (Journal{"stopper:1@L1", "same pair:1@D1"})) << "a pair ends its turn before the stop";
}

TEST_F(UncaughtErrorRoutingApiTest, APreventedDefaultTakesTheConsoleLineAndTheCoresReportOver)
{
    listen(chain.rootInfo, "preventer", false, [&](EventObject* event) { preventDefault(event); });
    raiseUnheardError();
    EXPECT_EQ(journal, (Journal{"preventer:2@L0"}));
    EXPECT_EQ(console.find("Error #2044"), std::string::npos) << console;

    // A listener's error on the sprite reaches the core's report, then the loaders.
    journal.clear();
    add(atomOf(c), "ping", listener("thrower", [&](EventObject*) { toplevel->throwTypeError(1009); }));
    EXPECT_EQ(dispatch(atomOf(c), newEvent("ping")), "true");
    EXPECT_EQ(journal, (Journal{"thrower:2@c", "preventer:2@L0"}));
    EXPECT_EQ(console.find("Error #1009"), std::string::npos) << console;
}

TEST_F(UncaughtErrorRoutingApiTest, WhatAnUncaughtErrorListenerRaisesIsDropped)
{
    listen(chain.rootInfo, "thrower", false, [&](EventObject*) { toplevel->throwTypeError(1010); });
    listen(chain.rootInfo, "next", false);
    raiseUnheardError();
    EXPECT_EQ(journal, (Journal{"thrower:2@L0", "next:2@L0"}));
    EXPECT_EQ(console.find("Error #1010"), std::string::npos) << console;
}

} // namespace
} // namespace coreplayer::api
