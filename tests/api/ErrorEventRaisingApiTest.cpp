// The error events the player raises: with a listener on the flow the
// event carries its text and id; with none, one console line tells what
// went unhandled, so that no error is lost. The test core has no message
// texts: a message is its number.

#include <functional>
#include <string>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "api/events/EventRaising.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/MessageTexts.h"

namespace coreplayer::api {
namespace {

class ErrorEventRaisingApiTest : public EventApiFixture {
public:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
    }
    void TearDown() override
    {
        core->setConsoleStream(nullptr);
        EventApiFixture::TearDown();
    }

    EventDispatcherObject* target() { return EventDispatcherObject::fromObject(objectOf(c)); }
    razuvez::String* string(const char* text) { return core->internLatin1(text); }

    std::string console;

    // A raise the way the player makes one: inside its own try frame.
    bool raiseHere(const std::function<bool()>& raise)
    {
        bool answer = false;
        const RaisedError error = raised([&] { answer = raise(); });
        EXPECT_FALSE(error.raised) << error.text;
        return answer;
    }
};

struct ErrorRaise {
    const char* what;
    const char* type;
    std::function<bool(ErrorEventRaisingApiTest&)> raise;
    // What a listener sees (empty: no event goes out), and the console line without one.
    std::string heard;
    std::string unhandled;
};

TEST_F(ErrorEventRaisingApiTest, AnErrorGoesToItsListenersOrToTheConsole)
{
    const ErrorRaise raises[] = {
        {"an ErrorEvent", "error",
         [](ErrorEventRaisingApiTest& t) {
             return t.raiseHere([&] {
                 return EventRaising::dispatchErrorEvent(t.target(), t.string("error"), false, false,
                                                         t.string("it broke"), 7);
             });
         },
         "[ErrorEvent type=\"error\" bubbles=false cancelable=false eventPhase=1 text=\"it broke\" errorID=7] 7",
         "Error #2044 text=it broke"},
        {"an ErrorEvent without a text goes nowhere", "error",
         [](ErrorEventRaisingApiTest& t) {
             return t.raiseHere([&] {
                 return EventRaising::dispatchErrorEvent(t.target(), t.string("error"), false, false, nullptr, 7);
             });
         },
         "", "Error #2044"},
        {"an IOErrorEvent shows no URL without a debugger", "ioError",
         [](ErrorEventRaisingApiTest& t) {
             return t.raiseHere([&] {
                 return EventRaising::dispatchIOErrorEventWithUrl(t.target(), t.string("ioError"), false, false, 2038,
                                                                  t.string("http://host/file"));
             });
         },
         "[IOErrorEvent type=\"ioError\" bubbles=false cancelable=false eventPhase=1 text=\"Error #2038\" "
         "errorID=2038] 2038",
         "Error #2044 text=Error #2038"},
        {"a SecurityErrorEvent fills in its message", "securityError",
         [](ErrorEventRaisingApiTest& t) {
             return t.raiseHere([&] {
                 return EventRaising::dispatchSecurityErrorEvent(t.target(), 2048, {t.string("a.swf"), t.string("b")});
             });
         },
         "[SecurityErrorEvent type=\"securityError\" bubbles=false cancelable=false eventPhase=1 text=\"Error #2048\" "
         "errorID=2048] 2048",
         "Error #2044 text=Error #2048"},
    };
    showTree();
    for (const ErrorRaise& r : raises) {
        console.clear();
        EXPECT_FALSE(r.raise(*this)) << r.what;
        EXPECT_EQ(console, r.unhandled + "\n") << r.what;

        std::string seen;
        const razuvez::Atom function = listener("L", [&](EventObject* e) {
            seen = text(call(e->toAtom(), "toString", {})) + " " + text(get(e->toAtom(), "errorID"));
        });
        add(atomOf(b), r.type, function, true);
        console.clear();
        EXPECT_FALSE(r.raise(*this)) << r.what;
        EXPECT_EQ(seen, r.heard) << r.what;
        EXPECT_EQ(console, "") << r.what;
        remove(atomOf(b), r.type, function, true);
    }
}

// With a debugger attached the event's text names the URL as given, user
// information and all; the console line, which reaches the log, never does.
TEST_F(ErrorEventRaisingApiTest, AnUnheardInputErrorsConsoleLineKeepsTheUrlsUserInformationOut)
{
    MessageTexts texts(core);
    const auto raise = [&] {
        return raiseHere([&] {
            return EventRaising::dispatchIOErrorEventWithUrl(target(), string("ioError"), false, false, 2038,
                                                             string("http://user:secret@host/file"));
        });
    };
    showTree();
    console.clear();
    EXPECT_FALSE(raise());
    EXPECT_EQ(console.find("secret"), std::string::npos) << console;
    EXPECT_EQ(console.rfind("Error #2044", 0), 0u) << console;

    std::string seen;
    const razuvez::Atom function = listener("L", [&](EventObject* e) { seen = text(get(e->toAtom(), "text")); });
    add(atomOf(b), "ioError", function, true);
    EXPECT_FALSE(raise());
    EXPECT_NE(seen.find(" URL: http://user:secret@host/file"), std::string::npos) << seen;
    remove(atomOf(b), "ioError", function, true);
}

TEST_F(ErrorEventRaisingApiTest, OnlyAStatusOfLevelErrorNobodyHearsIsWrittenToTheConsole)
{
    showTree();
    auto raiseStatus = [&](const char* level) {
        raiseHere([&] {
            return EventRaising::dispatchStatusEvent(target(), string("status"), false, false, string("Device.Gone"),
                                                     string(level));
        });
    };
    raiseStatus("status");
    EXPECT_EQ(console, "");
    raiseStatus("error");
    EXPECT_EQ(console, "Error #2044 level=error, code=Device.Gone\n");
    std::string seen;
    add(atomOf(c), "status", listener("S", [&](EventObject* e) {
            seen = text(get(e->toAtom(), "code")) + " " + text(get(e->toAtom(), "level"));
        }));
    console.clear();
    raiseStatus("error");
    EXPECT_EQ(seen, "Device.Gone error");
    EXPECT_EQ(console, "");
}

TEST_F(ErrorEventRaisingApiTest, AListenerThatPreventsTheDefaultIsAnswered)
{
    showTree();
    add(atomOf(c), "error", listener("L", [](EventObject* e) { EventObject::preventDefault(e, nullptr); }));
    bool prevented = false;
    const RaisedError error = raised(
        [&] { prevented = EventRaising::dispatchErrorEventById(target(), string("error"), false, true, 2038); });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_TRUE(prevented);
}

} // namespace
} // namespace coreplayer::api
