/*
 * Exercises message channels between workers: what a send and a receive give, which worker may do
 * either, how a blocked call is woken, how closing proceeds and which events are heard. Most tests
 * drive the channel through its script object on the test's thread. Where another worker must act,
 * a std::thread uses the native channel that the script object wraps, on behalf of an isolate that
 * runs no script. Those tests wait for isBlocked() before acting, so that the wait itself is
 * tested and not a value that was already there, and join the thread before checking results.
 */
#include <atomic>
#include <string>
#include <thread>

#include "api/ApiIndices.h"
#include "api/worker/MessageChannelObject.h"
#include "api/worker/WorkerObject.h"
#include "player/core/vm/ScriptTimeoutGuard.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/EventRecorder.h"
#include "tests/vm/builtins/concurrent/WorkerTestSupport.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/concurrent/ChannelItem.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {
namespace {

// Helpers shared by the tests. Script errors come back as short texts that can be compared, and
// events gather in heard through the recorder.
class MessageChannelApiTest : public RecordingFixture<ApiCallFixture> {
protected:
    razuvez::Atom classAtom(uint32_t id) { return toplevel->apiClass(id)->toAtom(); }

    // What the call gave as text, or the error's "#id" when it raised.
    std::string outcome(razuvez::Atom object, const char* name, std::initializer_list<razuvez::Atom> arguments = {})
    {
        razuvez::Atom result = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { result = call(object, name, arguments); });
        if (!error.raised)
            return text(result);
        // An error is cut to '#' and four digits, such as "#3738", so that the wording of the
        // message does not matter; a text without '#' is returned whole. A call without a result
        // reads as "undefined".
        const size_t mark = error.text.find('#');
        return mark == std::string::npos ? error.text : error.text.substr(mark, 5);
    }

    razuvez::Atom current() { return get(classAtom(classes::zephyl_system_Worker), "current"); }

    // The script object standing for an isolate, which lets a channel name a worker that has never
    // been started.
    razuvez::Atom workerOf(razuvez::Isolate* isolate) { return WorkerObject::wrapperOf(toplevel, isolate)->toAtom(); }

    // Creates the channel with the sender as the calling object and the receiver as the argument.
    // A failure is reported with EXPECT because ASSERT cannot be used in a function that returns a
    // value; undefined is then returned.
    razuvez::Atom channelBetween(razuvez::Atom sender, razuvez::Atom receiver)
    {
        razuvez::Atom channel = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { channel = call(sender, "createMessageChannel", {receiver}); });
        EXPECT_FALSE(error.raised) << error.text;
        return channel;
    }

    // The native channel behind the script object, for use from other threads. The cast is
    // unchecked, so the atom must be a channel object.
    MessageChannel* shared(razuvez::Atom channel)
    {
        return static_cast<MessageChannelObject*>(razuvez::atomObject(channel))->channel();
    }

    razuvez::Atom newObjectWithA(int32_t a)
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        razuvez::Atom argv[1] = {objectClass->toAtom()};
        const razuvez::Atom made = objectClass->construct(0, argv);
        toplevel->setPublicProperty(made, core->internCString("a"), razuvez::intAtom(a));
        return made;
    }

    void listen(razuvez::Atom target, const char* type, razuvez::Atom listener)
    {
        const RaisedError error =
            raised([&] { call(target, "addEventListener", {core->internCString(type)->toAtom(), listener}); });
        EXPECT_FALSE(error.raised) << error.text;
    }

    // The types of the events heard so far, with or without first delivering
    // what was posted to the player.
    std::vector<std::string> heardTypes(bool deliver = true)
    {
        // Events posted to the player reach the listeners only when it is serviced. Passing false
        // therefore shows what was dispatched synchronously. The list is not cleared between
        // calls, so counts in a test are running totals.
        if (deliver)
            player->serviceAsync(100);
        std::vector<std::string> types;
        for (razuvez::VmObject* event : heard)
            types.push_back(text(get(event->toAtom(), "type")));
        return types;
    }

    // Creates an isolate under the test's own without starting it; a test plays its part by
    // passing it to the native channel. The returned reference must be held for as long as the raw
    // pointer is in use.
    razuvez::FixedHeapRef<razuvez::Isolate> backgroundIsolate()
    {
        razuvez::Isolate* primordial = core->isolate();
        return primordial->aggregate()->newIsolate(primordial);
    }
};

TEST_F(MessageChannelApiTest, ValuesArriveInOrderAsTheirChannelItemsGiveThem)
{
    const razuvez::Atom channel = channelBetween(current(), current());
    EXPECT_EQ(text(get(channel, "state")), "open");
    EXPECT_EQ(get(channel, "messageAvailable"), razuvez::falseAtom);
    const razuvez::Atom original = newObjectWithA(7);
    // One value of each kind: integer, fraction, undefined, plain object, boolean and a channel,
    // here the very one it travels through.
    const razuvez::Atom sent[] = {razuvez::intAtom(5), core->atomFromDouble(2.5), razuvez::undefinedAtom, original,
                                  razuvez::trueAtom, channel};
    for (razuvez::Atom value : sent)
        EXPECT_EQ(outcome(channel, "send", {value}), "undefined");
    EXPECT_EQ(get(channel, "messageAvailable"), razuvez::trueAtom);

    razuvez::Atom received[6] = {};
    // Starts as null, so that the undefined expected below must come from the seventh receive on
    // the empty queue. As undefined is also one of the values sent, messageAvailable is what tells
    // an empty queue from a queued undefined.
    razuvez::Atom drained = razuvez::nullObjectAtom;
    const RaisedError error = raised([&] {
        for (razuvez::Atom& value : received)
            value = call(channel, "receive", {});
        drained = call(channel, "receive", {});
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(received[0], razuvez::intAtom(5));
    EXPECT_EQ(text(received[1]), "2.5");
    EXPECT_EQ(received[2], razuvez::undefinedAtom);
    ASSERT_TRUE(razuvez::isObjectAtom(received[3]));
    EXPECT_NE(received[3], original) << "any other object arrives as a copy";
    EXPECT_EQ(get(received[3], "a"), razuvez::intAtom(7));
    EXPECT_EQ(received[4], razuvez::trueAtom);
    EXPECT_EQ(received[5], channel) << "a channel arrives as the worker's object for it";
    EXPECT_EQ(drained, razuvez::undefinedAtom);
    EXPECT_EQ(get(channel, "messageAvailable"), razuvez::falseAtom);
}

TEST_F(MessageChannelApiTest, AClosingChannelDeliversWhatRemainsThenCloses)
{
    const razuvez::Atom channel = channelBetween(current(), current());
    outcome(channel, "send", {razuvez::intAtom(1)});
    outcome(channel, "send", {razuvez::intAtom(2)});
    // With 1 and 2 still queued the channel only goes to closing: new sends are refused, receives
    // go on. Taking 2 empties the queue and makes it closed, after which a receive raises the same
    // error as a send, while a second close does nothing.
    EXPECT_EQ(outcome(channel, "close"), "undefined");
    EXPECT_EQ(text(get(channel, "state")), "closing");
    EXPECT_EQ(outcome(channel, "send", {razuvez::intAtom(3)}), "#3738");
    EXPECT_EQ(outcome(channel, "receive"), "1");
    EXPECT_EQ(text(get(channel, "state")), "closing");
    // A blocking receive returns at once here, since an item is queued.
    EXPECT_EQ(outcome(channel, "receive", {razuvez::trueAtom}), "2");
    EXPECT_EQ(text(get(channel, "state")), "closed");
    EXPECT_EQ(outcome(channel, "receive"), "#3738");
    EXPECT_EQ(outcome(channel, "close"), "undefined");

    // With nothing queued, close skips the closing state.
    const razuvez::Atom empty = channelBetween(current(), current());
    outcome(empty, "close");
    EXPECT_EQ(text(get(empty, "state")), "closed");
    EXPECT_EQ(outcome(empty, "send", {razuvez::intAtom(1)}), "#3738");
}

TEST_F(MessageChannelApiTest, OnlyTheNamedWorkersSendAndReceive)
{
    razuvez::FixedHeapRef<razuvez::Isolate> background = backgroundIsolate();
    ASSERT_TRUE(background);
    const razuvez::Atom other = workerOf(background.get());
    const razuvez::Atom outgoing = channelBetween(current(), other);
    const razuvez::Atom incoming = channelBetween(other, current());
    const razuvez::Atom between = channelBetween(other, other);
    const razuvez::Atom argv[1] = {classAtom(classes::zephyl_system_MessageChannel)};
    // A channel constructed directly, not through createMessageChannel, has no worker at either
    // end and so refuses both calls.
    razuvez::Atom unbound = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
                     unbound = toplevel->apiClass(classes::zephyl_system_MessageChannel)->construct(0,
                         const_cast<razuvez::Atom*>(argv));
                 }).raised);
    // #3736 is raised when the caller is not the sender, #3737 when it is not the receiver. The
    // incoming channel gives undefined for a receive because it is permitted but the queue is
    // empty.
    const struct {
        razuvez::Atom channel;
        const char* send;
        const char* receive;
    } cases[] = {
        {outgoing, "undefined", "#3737"},
        {incoming, "#3736", "undefined"},
        {between, "#3736", "#3737"},
        {unbound, "#3736", "#3737"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.channel, "send", {razuvez::intAtom(1)}), c.send);
        EXPECT_EQ(outcome(c.channel, "receive"), c.receive);
    }
    EXPECT_EQ(text(get(unbound, "state")), "closed");
    EXPECT_EQ(get(unbound, "messageAvailable"), razuvez::falseAtom);
    listen(unbound, "channelMessage", recorder());
    listen(unbound, "channelState", recorder());
    // The receiver check comes before both the wait and the state check: a blocking receive raises
    // #3737 instead of hanging, and not #3738 although the channel is closed.
    EXPECT_EQ(outcome(unbound, "receive", {razuvez::trueAtom}), "#3737");
    EXPECT_EQ(outcome(unbound, "toString"), "[object MessageChannel]");
    EXPECT_TRUE(heardTypes().empty());
    EXPECT_EQ(outcome(unbound, "close"), "undefined");
    EXPECT_EQ(outcome(current(), "createMessageChannel", {razuvez::nullObjectAtom}), "#2007");
    EXPECT_EQ(shared(outgoing)->senderId(), core->isolate()->id());
    EXPECT_EQ(shared(outgoing)->receiverId(), background->id());
}

TEST_F(MessageChannelApiTest, ABlockingReceiveWaitsForTheSenderOfAnotherThread)
{
    razuvez::FixedHeapRef<razuvez::Isolate> background = backgroundIsolate();
    ASSERT_TRUE(background);
    const razuvez::Atom channel = channelBetween(workerOf(background.get()), current());
    // Made on the test's thread before the sender starts, because making an item uses this core's
    // toplevel.
    razuvez::FixedHeapRef<razuvez::ChannelItem> item(razuvez::ChannelItem::make(toplevel, razuvez::intAtom(42)));
    razuvez::Isolate* receiver = core->isolate();
    std::thread sender([&] {
        // Sending before the receiver blocks would let the receive find a queued item and never
        // wait.
        if (eventually([&] { return receiver->isBlocked(); }))
            shared(channel)->send(background.get(), item.get(), -1);
    });
    const std::string received = outcome(channel, "receive", {razuvez::trueAtom});
    sender.join();
    EXPECT_EQ(received, "42");
}

TEST_F(MessageChannelApiTest, ASendWithAQueueLimitWaitsUntilTheReceiverTakesOne)
{
    razuvez::FixedHeapRef<razuvez::Isolate> background = backgroundIsolate();
    ASSERT_TRUE(background);
    const razuvez::Atom channel = channelBetween(current(), workerOf(background.get()));
    // Two items are queued, and the third send carries a limit of 2, so it must wait. Once the
    // receiver takes 1, the queue is down to one item and the send completes.
    outcome(channel, "send", {razuvez::intAtom(1)});
    outcome(channel, "send", {razuvez::intAtom(2)});
    razuvez::Isolate* senderIsolate = core->isolate();
    std::atomic<bool> tookOne{false};
    std::thread receiver([&] {
        if (eventually([&] { return senderIsolate->isBlocked(); })) {
            // The receive hands over a reference to the item, which the caller has to release.
            // Passing false keeps this thread from blocking.
            shared(channel)->receive(background.get(), false)->release();
            tookOne = true;
        }
    });
    const std::string sent = outcome(channel, "send", {razuvez::intAtom(3), razuvez::intAtom(2)});
    receiver.join();
    // Set only after the sender was seen blocked, so this also proves that the limited send did
    // wait.
    EXPECT_TRUE(tookOne);
    EXPECT_EQ(sent, "undefined");
    EXPECT_EQ(text(get(channel, "state")), "open");
}

// The watchdog's time-out ends the wait; the channel is still open, so the
// receive gives undefined and the interrupt stops the script.
TEST_F(MessageChannelApiTest, TheWatchdogsTimeOutEndsABlockingReceive)
{
    const razuvez::Atom channel = channelBetween(current(), current());
    razuvez::Isolate* isolate = core->isolate();
    std::atomic<bool> timedOut{false};
    std::string received;
    {
        // The guard spans both the receive and the interrupt check. The watchdog step is run from
        // a second thread because this one is blocked, and the test clock is moved forward instead
        // of waiting in real time.
        ScriptTimeoutGuard run(core);
        std::thread watchdog([&] {
            if (eventually([&] { return isolate->isBlocked(); })) {
                clock.advanceMs(15001);
                core->watchdogStep();
                timedOut = true;
            }
        });
        received = outcome(channel, "receive", {razuvez::trueAtom});
        watchdog.join();
        // The time-out does not surface as an error of the receive, which returns undefined; it
        // stays pending until the next interrupt check raises it.
        EXPECT_TRUE(interruptCheck().raised);
    }
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(received, "undefined");
    EXPECT_EQ(text(get(channel, "state")), "open");
}

TEST_F(MessageChannelApiTest, TerminationEndsABlockingReceiveOfABackgroundWorker)
{
    razuvez::FixedHeapRef<razuvez::Isolate> background = backgroundIsolate();
    ASSERT_TRUE(background);
    razuvez::Aggregate* aggregate = background->aggregate();
    const razuvez::Atom channel = channelBetween(current(), workerOf(background.get()));
    // No thread of its own ever ran this isolate, so its state is set by hand before termination
    // is requested.
    aggregate->setIsolateState(background.get(), razuvez::Isolate::kRunning);
    std::atomic<bool> ended{false};
    razuvez::ChannelItem* received = nullptr;
    std::thread worker([&] {
        received = shared(channel)->receive(background.get(), true);
        ended = true;
    });
    ASSERT_TRUE(eventually([&] { return background->isBlocked(); }));
    EXPECT_TRUE(aggregate->requestTermination(background->id(), toplevel));
    const bool woken = eventually([&] { return ended.load(); });
    // If termination did not wake the receive, closing the channel is the fallback that lets the
    // thread end, so that join can return. The test still fails, since woken was read before.
    if (!woken)
        shared(channel)->close();
    worker.join();
    EXPECT_TRUE(woken);
    EXPECT_EQ(received, nullptr);
    // Never started: nothing else ends it, and the core waits for it.
    aggregate->setIsolateState(background.get(), razuvez::Isolate::kTerminated);
}

TEST_F(MessageChannelApiTest, AChannelMessageListenerAddedLateHearsEveryMessageThatArrivedAtOnce)
{
    const razuvez::Atom channel = channelBetween(current(), current());
    for (int32_t i = 0; i < 3; ++i)
        outcome(channel, "send", {razuvez::intAtom(i)});
    // Servicing the player with no listener attached records nothing, yet the three messages stay
    // queued for the listener added next.
    EXPECT_TRUE(heardTypes().empty());
    listen(channel, "channelMessage", recorder());
    // Nothing is serviced here, so all three events must have been dispatched by addEventListener
    // itself. The fourth message then brings the total to 4, which shows that the first three are
    // not repeated.
    EXPECT_EQ(heardTypes(false).size(), 3u) << "within addEventListener";
    outcome(channel, "send", {razuvez::intAtom(3)});
    EXPECT_EQ(heardTypes().size(), 4u) << "then one event a message";
    EXPECT_EQ(heardTypes().front(), "channelMessage");
}

TEST_F(MessageChannelApiTest, TheSendersOwnChannelObjectHearsItsMessagesArrive)
{
    // The receiving worker never runs or takes anything; both events come from the arrival of the
    // messages alone.
    razuvez::FixedHeapRef<razuvez::Isolate> background = backgroundIsolate();
    ASSERT_TRUE(background);
    const razuvez::Atom channel = channelBetween(current(), workerOf(background.get()));
    listen(channel, "channelMessage", recorder());
    outcome(channel, "send", {razuvez::intAtom(1)});
    outcome(channel, "send", {razuvez::intAtom(2)});
    EXPECT_THAT(heardTypes(), ::testing::ElementsAre("channelMessage", "channelMessage"));
}

TEST_F(MessageChannelApiTest, ClosingWithTwoQueuedReportsEachNewStateOnce)
{
    const razuvez::Atom channel = channelBetween(current(), current());
    listen(channel, "channelState", recorder());
    outcome(channel, "send", {razuvez::intAtom(1)});
    outcome(channel, "send", {razuvez::intAtom(2)});
    outcome(channel, "close");
    EXPECT_EQ(text(get(channel, "state")), "closing");
    // The total is 1 after close. Taking the first item leaves the channel closing and adds
    // nothing; taking the second closes it and adds the other event. The last close finds it
    // closed already and must stay silent, so the total ends at 2.
    EXPECT_EQ(heardTypes().size(), 1u) << "closing";
    EXPECT_EQ(outcome(channel, "receive"), "1");
    EXPECT_EQ(heardTypes().size(), 1u);
    EXPECT_EQ(outcome(channel, "receive"), "2");
    EXPECT_EQ(text(get(channel, "state")), "closed");
    outcome(channel, "close");
    EXPECT_THAT(heardTypes(), ::testing::ElementsAre("channelState", "channelState")) << "closed, once";
}

TEST_F(MessageChannelApiTest, WorkersAndChannelsPrintAsTheirClasses)
{
    const razuvez::Atom worker = current();
    const razuvez::Atom channel = channelBetween(worker, worker);
    std::string workerText;
    std::string channelText;
    // Converting to text happens inside raised(), so that an error in it is reported with its
    // message.
    const RaisedError error = raised([&] {
        workerText = text(worker);
        channelText = text(channel);
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(workerText, "[object Worker]");
    EXPECT_EQ(channelText, "[object MessageChannel]");
}

} // namespace
} // namespace coreplayer::api
