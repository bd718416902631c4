// The classes whose instances the native support layer makes: IME and
// System's cache of it, Responder and its guarded calls, PrintJob; and
// PermissionError's printed form.

#include <string>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "api/system/ResponderObject.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/ScriptProbeFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Offers two ways to make an instance: makeAsMovie runs the constructor through asMovie, construct
// runs it straight from native code. The difference is visible in what is made: a Responder from
// the first carries the movie's security context, one from the second carries none.
class SupportLayerApiTest : public ScriptProbeFixture {
protected:
    Atom classAtom(uint32_t id) { return toplevel->apiClass(id)->toAtom(); }

    // A new instance of the class made by the movie's code.
    Atom makeAsMovie(uint32_t id, std::initializer_list<Atom> arguments = {})
    {
        // The instance leaves the lambda through this variable, because asMovie itself answers
        // only the printed outcome. It stays undefined if the constructor raises.
        Atom made = razuvez::undefinedAtom;
        const std::string outcome = asMovie([&] {
            made = construct(id, arguments);
            return made;
        });
        // The outcome is searched for "Error" anywhere, so a class whose instances print that word
        // cannot be made this way; the PermissionError test calls construct for that reason. A
        // failure here does not stop the test, and the undefined atom is still returned.
        EXPECT_EQ(outcome.find("Error"), std::string::npos) << outcome;
        return made;
    }

    // The class goes in argv[0] as the receiver and the arguments follow from argv[1], while argc
    // counts the arguments alone. With {called, fails}, argc ends at 2 and three slots are filled.
    // The array has room for three arguments at most.
    Atom construct(uint32_t id, std::initializer_list<Atom> arguments)
    {
        Atom argv[4] = {classAtom(id)};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return hold(razuvez::atomObject(razuvez::atomObject(argv[0])->construct(argc, argv)))->toAtom();
    }
};

// Each IME constructed becomes its toplevel's; System makes one on its
// first read and answers that one after.
TEST_F(SupportLayerApiTest, TheLastImeMadeIsTheToplevelsAndSystemKeepsItsOwn)
{
    EXPECT_EQ(toplevel->imeObject(), nullptr);
    const Atom first = makeAsMovie(classes::zephyl_system_IME);
    EXPECT_EQ(text(first), "[object IME]");
    EXPECT_EQ(toplevel->imeObject(), razuvez::atomObject(first));
    const Atom second = makeAsMovie(classes::zephyl_system_IME);
    EXPECT_EQ(toplevel->imeObject(), razuvez::atomObject(second));

    const Atom system = classAtom(classes::zephyl_system_System);
    // Assigned inside the lambda below, so that the atom can be compared by identity after asMovie
    // has reduced the result to text.
    Atom kept = razuvez::undefinedAtom;
    ASSERT_EQ(asMovie([&] { return kept = get(system, "ime"); }), "[object IME]");
    // The toplevel already has an IME at this point, yet System makes its own instead of taking
    // over the second one.
    EXPECT_NE(kept, first);
    EXPECT_NE(kept, second);
    EXPECT_EQ(toplevel->imeObject(), razuvez::atomObject(kept)) << "System's is made like any other";
    // This moves the toplevel's IME on to a newer object, so the reads below show that System
    // answers from its own cache and does not follow the toplevel.
    makeAsMovie(classes::zephyl_system_IME);
    EXPECT_EQ(asMovie([&] { return get(system, "ime"); }), "[object IME]");
    EXPECT_EQ(get(system, "ime"), kept) << "made once";
}

// The input method is inert: nothing it is told is kept or done.
TEST_F(SupportLayerApiTest, TheImeClassKeepsNothingItIsTold)
{
    const Atom ime = classAtom(classes::zephyl_system_IME);
    const Atom japanese = core->internCString("JAPANESE_HIRAGANA")->toAtom();
    const std::pair<const char*, Atom> settings[] = {{"conversionMode", japanese}, {"enabled", razuvez::trueAtom}};
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.first);
        // The lambda returns undefined after the set, so any other text here would mean that the
        // setter raised.
        EXPECT_EQ(asMovie([&] {
            toplevel->setPublicProperty(ime, core->internCString(setting.first), setting.second);
            return razuvez::undefinedAtom;
        }), "undefined");
    }
    // Compared as an atom and not through text(), so a real string spelling "null" would not pass.
    EXPECT_EQ(get(ime, "conversionMode"), razuvez::nullStringAtom) << "null after a set";
    EXPECT_EQ(text(get(ime, "enabled")), "false");
    EXPECT_EQ(text(get(ime, "isSupported")), "false");
    EXPECT_EQ(text(call(ime, "setCompositionString", {japanese})), "undefined");
    EXPECT_EQ(text(call(ime, "compositionSelectionChanged", {razuvez::intAtom(1), razuvez::intAtom(3)})),
              "undefined");
    EXPECT_EQ(text(call(ime, "doConversion", {})), "undefined");
    EXPECT_EQ(text(call(ime, "compositionAbandoned", {})), "undefined");
}

// The printed form holds the message alone; the id stays readable apart.
TEST_F(SupportLayerApiTest, APermissionErrorPrintsItsMessageWithoutItsId)
{
    const Atom error = construct(classes::zephyl_errors_PermissionError,
                                 {core->internCString("This call requires Camera permission.")->toAtom(),
                                  razuvez::intAtom(3800)});
    EXPECT_EQ(text(call(error, "toString", {})), "PermissionError: 'This call requires Camera permission.'");
    EXPECT_EQ(text(error), "PermissionError: 'This call requires Camera permission.'");
    EXPECT_EQ(text(get(error, "errorID")), "3800");
    EXPECT_EQ(text(get(error, "name")), "PermissionError");
}

// A responder keeps its functions and its maker's sandbox; a call answers
// whether the function ran to its end, and what a function raises is
// reported and goes no further.
TEST_F(SupportLayerApiTest, AResponderCallsItsFunctionsGuardedAndReportsWhatTheyRaise)
{
    const Atom probeObject = probe();
    const Atom called = get(probeObject, "called");
    const Atom fails = get(probeObject, "fails");
    auto* responder = static_cast<ResponderObject*>(
        razuvez::atomObject(makeAsMovie(classes::zephyl_net_Responder, {called, fails})));
    EXPECT_EQ(responder->resultFunction(), razuvez::atomObject(called));
    EXPECT_EQ(responder->statusFunction(), razuvez::atomObject(fails));
    // Taken from the code that was running during construction; the responder made outside script
    // further down has a null one.
    EXPECT_EQ(responder->securityContext(), movieCode->securityContext());

    struct Case {
        const char* name;
        razuvez::VmObject* function;
        bool ran;
        const char* journal;
        bool reported;
    };
    // The function is passed beside the responder, so the last row can pass null: the call answers
    // false, and nothing is journalled or reported.
    const Case cases[] = {
        {"result", responder->resultFunction(), true, "called(7)", false},
        {"status that raises", responder->statusFunction(), false, "fails", true},
        {"none", nullptr, false, "", false},
    };
    for (const Case& c : cases) {
        // Both logs accumulate across calls. Without clearing, "called(7)" from the first row
        // would still be there when the second expects just "fails".
        journal.clear();
        console.clear();
        // Starts as the opposite of the expected answer, so a call that never assigns it fails the
        // check below.
        bool ran = !c.ran;
        const RaisedError error = raised(
            [&] { ran = ResponderObject::invokeResponderCallback(responder, c.function, razuvez::intAtom(7)); });
        EXPECT_FALSE(error.raised) << c.name << ": " << error.text;
        EXPECT_EQ(ran, c.ran) << c.name;
        std::string heard;
        // Joining all the lines also catches a function called twice, which would read
        // "called(7)called(7)".
        for (const std::string& line : journal)
            heard += line;
        EXPECT_EQ(heard, c.journal) << c.name;
        EXPECT_EQ(console.find("1009") != std::string::npos, c.reported) << c.name << ": " << console;
    }

    auto* outside =
        static_cast<ResponderObject*>(razuvez::atomObject(construct(classes::zephyl_net_Responder, {called})));
    EXPECT_EQ(outside->securityContext(), nullptr) << "made outside script";
    EXPECT_EQ(outside->statusFunction(), nullptr);
}

TEST_F(SupportLayerApiTest, APrintJobIsAnEventDispatcherOfTheMainPlayer)
{
    const Atom job = makeAsMovie(classes::zephyl_printing_PrintJob);
    EXPECT_EQ(text(job), "[object PrintJob]");
    EXPECT_NE(EventDispatcherObject::fromObject(razuvez::atomObject(job)), nullptr);
}

// A worker's player: its own toplevel under a primordial player.
class WorkerSupportLayerApiTest : public ApiCallFixture {
protected:
    CorePlayer* makePlayer() override
    {
        // The primordial player has to exist first, because the worker's player takes it as a
        // constructor argument.
        primordial = globals->createPlatformPlayer(gc);
        return new CorePlayer(globals.get(), gc, primordial);
    }
    void TearDown() override
    {
        // This fixture owns the primordial player through a raw pointer and deletes it before the
        // base class tears down the rest.
        delete primordial;
        ApiCallFixture::TearDown();
    }

    // Null until makePlayer runs, which keeps the delete in TearDown harmless if no player was
    // made.
    CorePlayer* primordial = nullptr;
};

TEST_F(WorkerSupportLayerApiTest, AWorkersPlayerHasNoPrintJobNoImeAndNoClipboard)
{
    // Must outlive the calls below: the refusal is checked for its full message, not just its
    // number.
    const MessageTexts texts(core);
    ASSERT_TRUE(player->isWorkerPlayer());
    // Looking up the class succeeds in a worker too; the refusal comes only when it is
    // constructed.
    const Atom printJob = toplevel->apiClass(classes::zephyl_printing_PrintJob)->toAtom();
    const std::string refused = outcome([&] {
        Atom argv[1] = {printJob};
        return razuvez::atomObject(printJob)->construct(0, argv);
    });
    EXPECT_NE(refused.find("Error #3731: This feature is not available within this context."), std::string::npos)
        << refused;
    const Atom system = toplevel->apiClass(classes::zephyl_system_System)->toAtom();
    EXPECT_EQ(outcome([&] { return get(system, "ime"); }), "null");
    // In the main player a null text raises TypeError #2007. Here the same argument gives
    // undefined, which shows that the call returns before that check.
    EXPECT_EQ(outcome([&] { return call(system, "setClipboard", {razuvez::nullStringAtom}); }), "undefined")
        << "nothing to check: a worker has no clipboard";
}

} // namespace
} // namespace coreplayer::api
