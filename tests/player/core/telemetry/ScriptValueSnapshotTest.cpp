// A script value taken as a snapshot (written to bytes of its own and read
// back before the session writes it) goes to the peer byte for byte as the
// value converted straight into the session would: shared and cyclic
// references, dynamic members, arrays with an associative part, bytes and
// dates survive the round.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/core/telemetry/ScriptValueSnapshot.h"
#include "player/core/telemetry/Telemetry.h"
#include "player/core/telemetry/TelemetryScriptValues.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/player/core/telemetry/KeptTransport.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer {
namespace {

using razuvez::Atom;

// Two sessions, each with a transport that keeps what it is sent, run side by side. `send` gives
// one value to both, converted straight for `direct` and by way of a snapshot for `snapshotted`,
// and the test then compares what the two transports kept.
class ScriptValueSnapshotTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        direct.start();
        snapshotted.start();
        // What starting a session wrote is flushed out first and then dropped, so the kept bytes
        // begin with the first value sent.
        direct.flush();
        snapshotted.flush();
        directTransport.sent.clear();
        snapshotTransport.sent.clear();
    }

    Atom object()
    {
        auto* objectClass =
            static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::builtin::classes::Object));
        return hold(objectClass->constructObject())->toAtom();
    }
    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments = {})
    {
        razuvez::VmObject* classObject = toplevel->builtinClass(classId);
        // Slot 0 holds the class itself and the arguments follow it, so at most three fit. The
        // count passed to `construct` leaves slot 0 out.
        Atom argv[4] = {classObject->toAtom()};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        return hold(razuvez::atomObject(classObject->construct(int32_t(arguments.size()), argv)))->toAtom();
    }
    void set(Atom object, const char* member, Atom value)
    {
        toplevel->setPublicProperty(object, core->internLatin1(member), value);
    }

    // The bytes each session wrote for the value.
    void send(Atom value)
    {
        Amf3Value converted;
        toAmf3Value(toplevel, value, converted);
        direct.sendAmf3Value(".x", converted);
        converted.destroy();
        ScriptValueSnapshot snapshot;
        Atom thrown = razuvez::undefinedAtom;
        // A failed ASSERT leaves only this helper, which is why the test wraps the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(snapshot.take(toplevel, value, thrown));
        snapshotted.sendAmf3Value(".x", snapshot.value());
        direct.flush();
        snapshotted.flush();
    }

    // The transports are declared before the sessions that refer to them, so they are built first
    // and destroyed last.
    telemetry_test::KeptTransport directTransport;
    telemetry_test::KeptTransport snapshotTransport;
    Telemetry direct{directTransport};
    Telemetry snapshotted{snapshotTransport};
};

TEST_F(ScriptValueSnapshotTest, TheSnapshotGoesOutAsTheValueWould)
{
    const Atom cyclic = object();
    set(cyclic, "me", cyclic);
    set(cyclic, "n", razuvez::intAtom(7));
    const Atom shared = object();
    set(shared, "s", core->internLatin1("text")->toAtom());
    const Atom pair = object();
    set(pair, "a", shared);
    set(pair, "b", shared);
    // The function stands at index 2 among the integers, so the elements after it show whether
    // both ways treat it alike without shifting the rest.
    const Atom function = toplevel->getPublicProperty(object(), core->internLatin1("toString"));
    const Atom values[] = {razuvez::intAtom(1), razuvez::intAtom(2), function, razuvez::intAtom(3)};
    const Atom array = hold(razuvez::ArrayClass::of(toplevel)->newArrayFromValues(values, 4))->toAtom();
    set(array, "named", core->atomFromDouble(0.5));
    // 86400000 milliseconds is one day after the epoch.
    const Atom date = construct(razuvez::builtin::classes::Date, {core->atomFromDouble(86400000)});
    const struct {
        const char* what;
        Atom value;
    } cases[] = {
        {"an object that refers to itself", cyclic},
        {"an object met twice", pair},
        {"an array with a function and a name", array},
        {"a date", date},
        {"undefined", razuvez::undefinedAtom},
        {"a text", core->internLatin1("plain")->toAtom()},
    };
    // The sessions are not restarted between cases. Both get the same values in the same order, so
    // whatever they remember from earlier cases has to stay in step as well.
    for (const auto& c : cases) {
        directTransport.sent.clear();
        snapshotTransport.sent.clear();
        ASSERT_NO_FATAL_FAILURE(send(c.value)) << c.what;
        // Without this check two empty transports would pass as equal.
        EXPECT_FALSE(directTransport.sent.empty()) << c.what;
        EXPECT_EQ(snapshotTransport.sent, directTransport.sent) << c.what;
    }
}

} // namespace
} // namespace coreplayer
