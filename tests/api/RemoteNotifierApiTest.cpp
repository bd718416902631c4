// RemoteNotifier and its subscription options over a player that notes
// the platform's registrations: the styles kept, the cached list of
// supported ones, and the process's notifier registry as listeners come
// and go.

#include <optional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "player/core/player/RemoteNotifierRegistry.h"
#include "tests/api/ScriptProbeFixture.h"
#include "vm/builtins/StringClass.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Notes each subscription: its styles joined by commas, or "null".
class NotifyingPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;

    // The expected texts below depend on these three names, their order and their lower case.
    std::vector<std::string> supportedNotificationStyles() override { return {"alert", "sound", "badge"}; }
    // Null and an empty list are noted differently: null gives "subscribe null", an empty list
    // gives "subscribe " with nothing after it.
    void subscribeRemoteNotifications(const std::vector<std::string>* styles) override
    {
        std::string line = "subscribe ";
        if (!styles)
            line += "null";
        // The null test is repeated in the condition because the loop also runs after the null
        // branch above. The comma goes before each style but the first, so two styles give
        // "badge,alert".
        for (size_t i = 0; styles && i < styles->size(); ++i)
            line += (i ? "," : "") + (*styles)[i];
        registrations.push_back(line);
    }
    // Goes into the same list as the subscriptions, so a test can check the order of both kinds of
    // call.
    void unsubscribeRemoteNotifications() override { registrations.push_back("unsubscribe"); }

    std::vector<std::string> registrations;
};

// Puts a NotifyingPlayer in place of the plain player and wraps the script calls the tests share.
// Objects made by its helpers go through hold, so a test that wants its object collected has to
// build it without them.
class RemoteNotifierApiTest : public ScriptProbeFixture {
protected:
    // The same object is returned and remembered: the fixture gets it as a CorePlayer, while
    // notifying keeps the derived type through which the tests read registrations.
    CorePlayer* makePlayer() override { return notifying = new NotifyingPlayer(globals.get(), gc, nullptr); }

    Atom construct(uint32_t classId)
    {
        razuvez::VmObject* made = toplevel->apiClass(classId);
        // The class is its own receiver in slot 0; the count of 0 given to construct leaves it
        // out.
        Atom argv[1] = {made->toAtom()};
        return hold(razuvez::atomObject(made->construct(0, argv)))->toAtom();
    }

    Atom notifierClass() { return toplevel->apiClass(classes::zephyl_notifications_RemoteNotifier)->toAtom(); }

    // Builds a script vector whose element type is String. Each value goes straight to str, so the
    // list should hold no null pointers.
    Atom strings(const std::vector<const char*>& values)
    {
        auto* stringClass =
            static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::StringClass::kClassId));
        razuvez::VectorBaseObject* vector = razuvez::VectorClass::of(toplevel)->newVector(stringClass, 0);
        // Writing at the current length appends, so the vector starts at length 0 and grows by one
        // for each value, repeats included.
        for (const char* value : values)
            vector->setByIndex(vector->getLength(), str(value));
        return hold(vector)->toAtom();
    }

    std::string stylesOf(Atom options)
    {
        return outcome([&] { return get(options, "notificationStyles"); });
    }

    // The registry is keyed by the object's address and can hold the same notifier more than once,
    // so this is a count and not a yes or no.
    uint32_t registered(Atom notifier) { return RemoteNotifierRegistry::process().entriesOf(razuvez::atomObject(notifier)); }

    NotifyingPlayer* notifying = nullptr;
};

TEST_F(RemoteNotifierApiTest, SupportedStylesAreOneVectorForEveryCall)
{
    const Atom first = get(notifierClass(), "supportedNotificationStyles");
    EXPECT_EQ(text(first), "alert,sound,badge");
    // Compares the atoms and not their text, so a second vector with equal contents would fail.
    EXPECT_EQ(get(notifierClass(), "supportedNotificationStyles"), first);
}

TEST_F(RemoteNotifierApiTest, OptionsKeepOnlyKnownStylesInOrderWithRepeats)
{
    const Atom options = construct(classes::zephyl_notifications_RemoteNotifierSubscribeOptions);
    EXPECT_EQ(stylesOf(options), "null") << "before any is set";
    const struct {
        const char* label;
        // No value stands for script null, which is a different case from an empty list.
        std::optional<std::vector<const char*>> given;
        const char* kept;
    } cases[] = {
        {"a repeat stays, another text goes", std::vector<const char*>{"alert", "x", "alert"}, "alert,alert"},
        {"the given order", std::vector<const char*>{"badge", "Sound", "sound", "alert"}, "badge,sound,alert"},
        {"null keeps an empty vector", std::nullopt, ""},
    };
    // The rows share one options object, so the null row also shows that the styles kept from the
    // row before are replaced.
    for (const auto& c : cases) {
        const Atom given = c.given ? strings(*c.given) : razuvez::nullObjectAtom;
        // The outcome of the write is dropped; the row is judged by what the options hold
        // afterwards.
        raised([&] { toplevel->setPublicProperty(options, core->internLatin1("notificationStyles"), given); });
        const Atom kept = get(options, "notificationStyles");
        EXPECT_EQ(text(kept), c.kept) << c.label;
        EXPECT_FALSE(razuvez::isNull(kept)) << c.label;
        EXPECT_NE(kept, given) << c.label << ": a vector of its own";
    }
}

TEST_F(RemoteNotifierApiTest, SubscribePassesTheOptionsStylesOrNull)
{
    const Atom notifier = construct(classes::zephyl_notifications_RemoteNotifier);
    const Atom options = construct(classes::zephyl_notifications_RemoteNotifierSubscribeOptions);
    // Null options and options whose styles were never set both reach the player as a null list.
    // The third subscription carries "badge" alone, since "weather" was dropped when the styles
    // were set.
    outcome([&] { return call(notifier, "subscribe", {razuvez::nullObjectAtom}); });
    outcome([&] { return call(notifier, "subscribe", {options}); });
    toplevel->setPublicProperty(options, core->internLatin1("notificationStyles"), strings({"badge", "weather"}));
    outcome([&] { return call(notifier, "subscribe", {options}); });
    outcome([&] { return call(notifier, "unsubscribe", {}); });
    EXPECT_EQ(notifying->registrations,
              (std::vector<std::string>{"subscribe null", "subscribe null", "subscribe badge", "unsubscribe"}));
    EXPECT_EQ(registered(notifier), 0u) << "subscribing is not listening";
}

TEST_F(RemoteNotifierApiTest, TheRegistryHoldsANotifierFromItsFirstCountedListenerToItsLast)
{
    const Atom notifier = construct(classes::zephyl_notifications_RemoteNotifier);
    const Atom token = listener("token");
    const Atom status = listener("status");
    const struct {
        bool adds;
        const char* type;
        Atom function;
        uint32_t entries;
    } steps[] = {
        {true, "token", token, 1},
        {true, "status", status, 1},
        {false, "status", status, 1},
        {false, "token", token, 0},
        {true, "notification", token, 1},
        {false, "notification", token, 0},
    };
    for (const auto& step : steps) {
        if (step.adds)
            add(notifier, step.type, step.function);
        else
            remove(notifier, step.type, step.function);
        EXPECT_EQ(registered(notifier), step.entries) << (step.adds ? "add " : "remove ") << step.type;
    }
}

// A listener of another type enters the notifier once more while no counted
// one holds it, so that one entry outlasts the counted listeners; the
// notifier's end takes it out.
TEST_F(RemoteNotifierApiTest, AnEntryOfAnotherListenerTypeLeavesWithTheNotifier)
{
    razuvez::VmObject* notifierClassObject = toplevel->apiClass(classes::zephyl_notifications_RemoteNotifier);
    Atom argv[1] = {notifierClassObject->toAtom()};
    // Constructed here and not through construct(), whose hold would keep the notifier alive past
    // the collection this test waits for.
    Atom notifier = notifierClassObject->construct(0, argv);
    // The registry is the process's, shared with every other test: only
    // this notifier's own entries are counted.
    const void* address = razuvez::atomObject(notifier);
    RemoteNotifierRegistry& registry = RemoteNotifierRegistry::process();
    // Held only until the listeners are done with, so that the collection
    // below can take the notifier.
    std::optional<TVgc::GCRoot> held(std::in_place, gc, &notifier, sizeof notifier);
    const Atom token = listener("token");
    // The click listener must come first, while no counted listener holds the notifier. It makes
    // one entry and token a second; removing token leaves the one made for click.
    add(notifier, "click", listener("click"));
    add(notifier, "token", token);
    EXPECT_EQ(registered(notifier), 2u);
    remove(notifier, "token", token);
    EXPECT_EQ(registered(notifier), 1u);
    // The root covers the local variable, so it is released first. Both stack slots are then
    // overwritten so that neither still carries a reference when the collection runs.
    held.reset();
    notifier = razuvez::undefinedAtom;
    argv[0] = razuvez::undefinedAtom;
    collectNow();
    // The variable no longer names the notifier, so the address saved earlier serves as the key.
    // The test itself does not read through it.
    EXPECT_EQ(registry.entriesOf(address), 0u) << "no entry outlives its notifier";
}

TEST(RemoteNotifierRegistryTest, RemovalTakesTheFirstEntryAndKeepsTheOrder)
{
    // A registry of the test's own, so that count() is exact and not mixed with entries other
    // tests leave in the process's registry.
    RemoteNotifierRegistry registry;
    // Only the addresses matter; the integers are neither set nor read.
    int marks[300];
    for (int& mark : marks)
        registry.add(&mark);
    // The first address is now entered twice, at the front and at the end, which makes 301
    // entries. One removal leaves 300, with a single entry for that address.
    registry.add(&marks[0]);
    registry.remove(&marks[0]);
    EXPECT_EQ(registry.entriesOf(&marks[0]), 1u) << "only the first entry goes";
    EXPECT_EQ(registry.count(), 300u);
}

} // namespace
} // namespace coreplayer::api
