// ExternalInterface as script meets it: without a container, as on this
// platform, nothing is available; with a recording container installed,
// the exact expressions and requests its codecs write, the replies they
// read back, and callbacks the container calls.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "player/core/external/ExternalContainer.h"
#include "player/core/external/ExternalInterfaceCallback.h"
#include "player/core/external/ExternalInterfaceGlobalData.h"
#include "player/core/player/RootMovieInfo.h"
#include "tests/api/SandboxCallerFixture.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Script-side calls to ExternalInterface are checked here as text: the expressions and requests
// that reach the container, the values read back, and the errors raised. A recording container
// stands at the far end; a test installs it in the player, sets its replies, calls as a chosen
// security context and then reads what was recorded. The other direction starts in script too:
// addCallback registers a function, the test looks its record up in the player's external
// interface data and invokes it as a container would. The player refers to the container and root
// movie inside the fixture, so TearDown detaches both before the base class tears down.
constexpr char kNotAvailable[] =
    "Error: Error #2067: The ExternalInterface is not available in this container. ExternalInterface requires "
    "Internet Explorer ActiveX, Firefox, Mozilla 1.7.5 and greater, or other browsers that support NPRuntime.";

// Keeps what the player sent; answers what the test sets.
class RecordingContainer : public ExternalContainer {
public:
    // The view is copied into a string of the recorder's own before answering, so the record
    // outlives the caller's buffer. The reply is not used up: it answers later evaluations too,
    // the library's included, until the test changes it.
    std::optional<std::string> evaluate(std::string_view expression) override
    {
        evaluated.emplace_back(expression);
        return evaluateReply;
    }
    // With no reply set the script's call answers null, which is what most tests expect of a call
    // whose request went out.
    std::optional<std::string> callOut(std::string_view request) override
    {
        sent.emplace_back(request);
        return callOutReply;
    }
    void announceCallback(std::string_view name) override { announced.emplace_back(name); }
    std::optional<std::string> objectID() override { return id; }
    bool isActiveX() override { return activeX; }

    std::vector<std::string> evaluated;
    std::vector<std::string> sent;
    std::vector<std::string> announced;
    // While this is empty, a call goes on from its evaluated expression to its request, so both
    // forms get recorded.
    std::optional<std::string> evaluateReply;
    std::optional<std::string> callOutReply;
    // Takes effect in the expression when activeX is set as well: it becomes the argument of
    // getElementById.
    std::optional<std::string> id;
    bool activeX = false;
};

// Supplies the content version that string quoting depends on. The player holds a pointer to it,
// so a test can change `version` between two calls and the next call follows the new value. The
// default of 25 selects the wider escaping.
class VersionedRoot : public RootMovieInfo {
public:
    int32_t swfVersion() const override { return version; }
    bool namesUndefinedAsText() const override { return true; }
    int32_t version = 25;
};

class ExternalInterfaceApiTest : public SandboxCallerFixture {
protected:
    // The base class goes first, since the player and the sandboxes are used right after it. The
    // container is not installed here: a test that skips install() sees the player without one.
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        player->setRootMovie(&root);
        page = sandbox("http://a.example/movie.swf", 0);
    }

    // Both pointers lead to members of this fixture. They are cleared while the player can still
    // be reached, so its teardown finds neither the container nor the root movie.
    void TearDown() override
    {
        player->setExternalContainer(nullptr);
        player->setRootMovie(nullptr);
        SandboxCallerFixture::TearDown();
    }

    Atom interfaceClass() { return apiClassAtom(classes::zephyl_external_ExternalInterface); }

    void install() { player->setExternalContainer(&container); }

    // ExternalInterface.call with the arguments, as the page's code.
    std::string callOf(std::initializer_list<Atom> arguments, SecurityContext* caller = nullptr)
    {
        // The result is text in either case: the answer as a string, or the error's name, number
        // and message when the call raised. Without an explicit caller the call runs as `page`.
        return callAs(caller ? caller : page, interfaceClass(), "call", arguments);
    }

    // The expression and the request a call of f with the one value writes.
    struct Written {
        // Stays empty when nothing was evaluated, so a comparison fails with a readable difference
        // instead of reading the end of an empty vector.
        std::string expression;
        std::string request;
    };
    // Clears the records, calls f with the value and returns the last entry of each list. The last
    // one matters: a player's first call evaluates the library before its own expression. No reply
    // may be set beforehand, since the answer is expected to be null. For 1.5 the expression holds
    // f(1.5) and the request <number>1.5</number>.
    Written writtenFor(Atom value)
    {
        container.evaluated.clear();
        container.sent.clear();
        const std::string answer = callOf({str("f"), value});
        EXPECT_EQ(answer, "null");
        Written written;
        if (!container.evaluated.empty())
            written.expression = container.evaluated.back();
        if (!container.sent.empty())
            written.request = container.sent.back();
        return written;
    }

    // Has the container answer one call of f with `reply` and returns the resulting value as text.
    // Objects and arrays go through JSON.stringify, so nested contents can be compared: an array
    // of true and null reads "[true,null]". A raised error comes back as its text.
    std::string replyRead(const char* reply)
    {
        container.callOutReply = reply;
        const std::string answer = asCallerIn(page, [&] {
            const Atom value = call(interfaceClass(), "call", {str("f")});
            // The type name of null is "object" too, so null is excluded here and keeps its plain
            // text. In the argument array the first slot is the receiver, which the count of 1
            // leaves out; the temporary array lives until the whole expression, call included, is
            // done.
            return core->typeOf(value)->toAtom() == str("object") && !razuvez::isNull(value)
                       ? razuvez::atomObject(get(toplevel->builtinClass(razuvez::builtin::classes::JSON)->toAtom(),
                                                 "stringify"))
                             ->call(1, std::array<Atom, 2>{razuvez::nullObjectAtom, value}.data())
                       : value;
        });
        // Reached after a raise as well, because asCallerIn turns the error into text; the next
        // call then starts without a reply.
        container.callOutReply.reset();
        return answer;
    }

    // Builds a plain script object with the given public properties. Their order in the list does
    // not fix the order in which they are enumerated, so exact-text comparisons need a single
    // written property.
    Atom object(std::initializer_list<std::pair<const char*, Atom>> properties)
    {
        const Atom made = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId)->construct(0, std::array<Atom, 1>{}.data());
        for (const auto& [name, value] : properties)
            toplevel->setPublicProperty(made, core->internCString(name), value);
        return hold(razuvez::atomObject(made))->toAtom();
    }

    // The time is in milliseconds since the epoch. argv[0] is the class itself and is not part of
    // the argument count.
    Atom date(double time)
    {
        razuvez::VmObject* dateClass = toplevel->builtinClass(razuvez::builtin::classes::Date);
        Atom argv[2] = {dateClass->toAtom(), core->atomFromDouble(time)};
        return hold(razuvez::atomObject(dateClass->construct(1, argv)))->toAtom();
    }

    // The switch is a property of the class, not of one call, so it holds for the calls after it.
    // With it off, an <exception> reply reads as undefined; with it on, the same reply is raised
    // as an error.
    void setMarshall(bool on)
    {
        toplevel->setPublicProperty(interfaceClass(), core->internCString("marshallExceptions"),
                                    razuvez::booleanAtom(on));
    }

    // A builtin function serves as callback without any compiled script, and its answer shows
    // which arguments arrived: 2 and 7 give 7.
    Atom mathMax() { return get(toplevel->builtinClass(razuvez::builtin::classes::Math)->toAtom(), "max"); }

    RecordingContainer container;
    VersionedRoot root;
    SecurityContext* page = nullptr;
};

TEST_F(ExternalInterfaceApiTest, WithoutAContainerNothingIsAvailableAndNothingIsEvaluated)
{
    // The three properties answer quietly without a container, whereas call and addCallback below
    // raise an error.
    EXPECT_EQ(getAs(page, interfaceClass(), "available"), "false");
    EXPECT_EQ(getAs(page, interfaceClass(), "objectID"), "null");
    EXPECT_EQ(getAs(page, interfaceClass(), "activeX"), "false");
    // 2067 comes before the function name or the callback is looked at.
    EXPECT_EQ(callOf({str("f"), razuvez::intAtom(1)}), kNotAvailable);
    // With a container installed this name would raise error 2004; here the missing container is
    // reported first.
    EXPECT_EQ(callOf({str("not a name()")}), kNotAvailable);
    EXPECT_EQ(callAs(page, interfaceClass(), "addCallback", {razuvez::nullObjectAtom, razuvez::nullObjectAtom}),
              kNotAvailable);
    EXPECT_FALSE(player->externalInterfaceData().libraryInstalled());
}

TEST_F(ExternalInterfaceApiTest, ACallEvaluatesItsExpressionThenSendsItsRequest)
{
    install();
    EXPECT_EQ(getAs(page, interfaceClass(), "available"), "true");
    EXPECT_EQ(callOf({str("f"), razuvez::intAtom(1), str("a")}), "null");
    ASSERT_EQ(container.evaluated.size(), 2u) << "the library, then the call";
    EXPECT_NE(container.evaluated[0].find("__zephyl__toXML = function"), std::string::npos);
    // Outside ActiveX the reply is the value of the try statement itself. A failure in the called
    // function yields the <undefined/> text, because exceptions do not travel yet.
    EXPECT_EQ(container.evaluated[1], "try { __zephyl__toXML(f(1,\"a\")) ; } catch (e) { \"<undefined/>\"; }");
    ASSERT_EQ(container.sent.size(), 1u);
    EXPECT_EQ(container.sent[0],
              "<invoke name=\"f\" returntype=\"xml\"><arguments><number>1</number><string>a</string></arguments>"
              "</invoke>");

    // The library goes once per player; an ActiveX host's element takes the
    // value, and errors travel when asked to.
    container.activeX = true;
    container.id = "player";
    setMarshall(true);
    EXPECT_EQ(callOf({str("g.h")}), "null");
    // Two evaluations from the first call plus one: the library was not evaluated again, although
    // the container's kind and the exception setting changed in between.
    ASSERT_EQ(container.evaluated.size(), 3u);
    EXPECT_EQ(container.evaluated[2],
              "try { document.getElementById(\"player\").SetReturnValue(__zephyl__toXML(g.h()) ); } catch (e) { "
              "document.getElementById(\"player\").SetReturnValue(\"<exception>\" + e + \"</exception>\"); }");
}

// A name that is no dotted path of identifiers would run as code in the
// container, or end the request's attribute.
TEST_F(ExternalInterfaceApiTest, FunctionNamesThatAreNoDottedIdentifierPathsAreRefused)
{
    install();
    // The list covers an empty name, empty path parts, a leading digit, and characters with a
    // meaning in script or in XML.
    const char* const refused[] = {"", "f()", "a;b", "a..b", "1a", ".a", "a.", "a b", "a\"", "a[0]", "x</invoke>"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        // rfind with position 0 can match only at the start, so a result of 0 means the answer
        // begins with this text and the rest of the message stays open.
        EXPECT_EQ(callOf({str(name)}).rfind("ArgumentError: Error #2004", 0), 0u);
    }
    EXPECT_EQ(callOf({razuvez::nullObjectAtom}).rfind("ArgumentError: Error #2004", 0), 0u);
    // Counted over all the refused names and the null one, since the record is not cleared in
    // between.
    EXPECT_EQ(container.sent.size(), 0u);
    // Digits are accepted after the first character, and `_` and `$` in any position, even as the
    // whole name.
    for (const char* name : {"f", "a.b.c", "_x$1", "$"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(callOf({str(name)}), "null");
    }
}

TEST_F(ExternalInterfaceApiTest, ValuesAreWrittenAsTheContainersScriptAndAsXml)
{
    install();
    // `this->` is required: inside its own initializer the new local already hides the fixture's
    // method of the same name.
    const Atom array = this->array({razuvez::intAtom(1), str("x")});
    // Each value is checked in both notations, which escape differently. In the string case the
    // script form escapes just the double quote, while the XML form replaces all five of < & " '
    // >. Property names are quoted in the script form, so a name containing `})` remains a key.
    const struct Case {
        const char* what;
        Atom value;
        const char* expression;
        const char* xml;
    } cases[] = {
        {"number", core->atomFromDouble(1.5), "1.5", "<number>1.5</number>"},
        {"string", str("a<&\"'>b"), "\"a<&\\\"'>b\"", "<string>a&lt;&amp;&quot;&apos;&gt;b</string>"},
        {"null", razuvez::nullObjectAtom, "null", "<null/>"},
        {"undefined", razuvez::undefinedAtom, "undefined", "<undefined/>"},
        {"true", razuvez::trueAtom, "true", "<true/>"},
        {"false", razuvez::falseAtom, "false", "<false/>"},
        {"date at 0", date(0), "new Date (0)", "<date>0</date>"},
        {"array", array, "[1,\"x\"]",
         "<array><property id=\"0\"><number>1</number></property><property id=\"1\"><string>x</string></property>"
         "</array>"},
        // One property each: several enumerate in the order of their hash.
        {"object", object({{"a", str("t")}}), "({\"a\":\"t\"})",
         "<object><property id=\"a\"><string>t</string></property></object>"},
        {"a name with a quote", object({{"x\"y", razuvez::intAtom(1)}}), "({\"x\\\"y\":1})",
         "<object><property id=\"x&quot;y\"><number>1</number></property></object>"},
        {"a name with a space", object({{"a b", razuvez::intAtom(2)}}), "({\"a b\":2})",
         "<object><property id=\"a b\"><number>2</number></property></object>"},
        {"a name that would run", object({{"a:1})+evil();({b", razuvez::intAtom(3)}}),
         "({\"a:1})+evil();({b\":3})",
         "<object><property id=\"a:1})+evil();({b\"><number>3</number></property></object>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Written written = writtenFor(c.value);
        EXPECT_EQ(written.expression,
                  std::string("try { __zephyl__toXML(f(") + c.expression + ")) ; } catch (e) { \"<undefined/>\"; }");
        EXPECT_EQ(written.request,
                  std::string("<invoke name=\"f\" returntype=\"xml\"><arguments>") + c.xml + "</arguments></invoke>");
    }
}

// Neither an XML value's text nor the element's name the page gave can
// end its literal in the expression and run as the container's code.
TEST_F(ExternalInterfaceApiTest, XmlTextAndTheElementsNameGoInAsLiterals)
{
    install();
    razuvez::VmObject* xmlClass = toplevel->builtinClass(razuvez::builtin::classes::XML);
    // Written without quotes this text would turn the expression into f(1);evil(), two statements
    // instead of one argument.
    Atom argv[2] = {xmlClass->toAtom(), str("1);evil(")};
    const Atom xml = hold(razuvez::atomObject(xmlClass->construct(1, argv)))->toAtom();
    EXPECT_EQ(writtenFor(xml).expression,
              "try { __zephyl__toXML(f(\"1);evil(\")) ; } catch (e) { \"<undefined/>\"; }");

    container.activeX = true;
    // The name occurs in both the try and the catch branch, so its quotes have to be escaped in
    // each.
    container.id = "p\");evil(\"";
    EXPECT_EQ(callOf({str("g")}), "null");
    EXPECT_EQ(container.evaluated.back(),
              "try { document.getElementById(\"p\\\");evil(\\\"\").SetReturnValue(__zephyl__toXML(g()) ); } "
              "catch (e) { document.getElementById(\"p\\\");evil(\\\"\").SetReturnValue(\"<undefined/>\"); }");
}

TEST_F(ExternalInterfaceApiTest, TheScriptFormLeavesFunctionsOutAndTheXmlFormRefusesAFalseLength)
{
    install();
    container.evaluateReply = "<null/>";
    // The function-valued property is dropped and one property remains, so the expected text does
    // not depend on enumeration order.
    EXPECT_EQ(callOf({str("f"), object({{"n", razuvez::intAtom(1)}, {"fn", mathMax()}})}), "null");
    EXPECT_EQ(container.evaluated.back(), "try { __zephyl__toXML(f(({\"n\":1}))) ; } catch (e) { \"<undefined/>\"; }");
    // Without an evaluated answer the next call goes on to the XML form, which is where the length
    // raises.
    container.evaluateReply.reset();
    // An own "length" that is no Array's: the XML form coerces it to one.
    EXPECT_EQ(callOf({str("f"), object({{"length", razuvez::intAtom(1)}})}).rfind("TypeError: Error #1034", 0), 0u);
}

// Content of SWF 25 and later escapes every control character and '/';
// earlier content only line breaks and quotes. Both escape the backslash,
// which no literal may leave bare.
TEST_F(ExternalInterfaceApiTest, QuotingFollowsTheContentsVersionAndAlwaysEscapesTheBackslash)
{
    install();
    const struct Case {
        int32_t version;
        const char16_t* text;
        const char* quoted;
    } cases[] = {
        {25, u"\t/\x01", "\"\\t\\/\\u0001\""},
        {24, u"\t/\x01", "\"\t/\x01\""},
        {25, u"\b\f\n\r\"", "\"\\b\\f\\n\\r\\\"\""},
        {24, u"\b\f\n\r\"", "\"\b\f\\n\\r\\\"\""},
        {25, u"a\\\"", "\"a\\\\\\\"\""},
        {24, u"a\\\"", "\"a\\\\\\\"\""},
        {24, u"\\\");evil();(\"", "\"\\\\\\\");evil();(\\\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        // Has to be set before writtenFor, because the call quotes by the version in force at that
        // moment.
        root.version = c.version;
        const std::u16string units = c.text;
        const Written written = writtenFor(core->newStringFromUtf16(units.data(), int32_t(units.size()))->toAtom());
        EXPECT_EQ(written.expression,
                  std::string("try { __zephyl__toXML(f(") + c.quoted + ")) ; } catch (e) { \"<undefined/>\"; }");
    }
}

TEST_F(ExternalInterfaceApiTest, RepliesAreReadBackIntoScriptValues)
{
    install();
    const struct Case {
        const char* reply;
        const char* value;
    } cases[] = {
        {"<number>2.5</number>", "2.5"},
        {"<string>a &amp; b</string>", "a & b"},
        {"<true/>", "true"},
        {"<false/>", "false"},
        {"<null/>", "null"},
        {"<undefined/>", "undefined"},
        {"<object><property id=\"a\"><number>3</number></property><property id=\"b\"><string>x</string></property>"
         "</object>",
         "{\"a\":3,\"b\":\"x\"}"},
        {"<array><property id=\"0\"><true/></property><property id=\"1\"><null/></property></array>", "[true,null]"},
        {"<exception>boom</exception>", "undefined"},
        {"<unknown/>", "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(replyRead(c.reply), c.value);
    }
    // Dates are kept out of the table, since replyRead would show their JSON text; reading `time`
    // compares the number itself, here one day of 24 * 60 * 60 * 1000 milliseconds.
    container.callOutReply = "<date>86400000</date>";
    EXPECT_EQ(asCallerIn(page, [&] { return get(call(interfaceClass(), "call", {str("f")}), "time"); }), "86400000");
    // Comes after the table, which expects the same <exception> reply to read as undefined.
    setMarshall(true);
    EXPECT_EQ(replyRead("<exception>boom</exception>"), "Error: boom");
}

// A container's reply nests as deep as it likes and an argument may contain
// itself: either ends in the script's stack overflow error, not a crash.
TEST_F(ExternalInterfaceApiTest, DeepOrSelfContainingValuesRaiseAStackOverflow)
{
    install();
    std::string reply;
    constexpr int kDepth = 4000;
    // Every opened element is closed again below, so the reply is well formed and its depth alone
    // causes the error.
    for (int i = 0; i < kDepth; ++i)
        reply += "<array><property id=\"0\">";
    reply += "<null/>";
    for (int i = 0; i < kDepth; ++i)
        reply += "</property></array>";
    const std::string deep = replyRead(reply.c_str());
    EXPECT_EQ(deep.rfind("StackOverflowError: Error #1023", 0), 0u) << deep.substr(0, 200);

    const Atom selfContaining = object({});
    toplevel->setPublicProperty(selfContaining, core->internCString("o"), selfContaining);
    // The call in replyRead recorded a request of its own; without clearing it the check for an
    // empty list at the end would fail.
    container.sent.clear();
    const std::string looped = callOf({str("f"), selfContaining});
    EXPECT_EQ(looped.rfind("StackOverflowError: Error #1023", 0), 0u) << looped.substr(0, 200);
    EXPECT_TRUE(container.sent.empty());
}

// A reply that does not parse raises the parser's error and leaves the
// XML class's white-space setting as it was.
TEST_F(ExternalInterfaceApiTest, AMalformedReplyLeavesTheWhiteSpaceSettingAsItWas)
{
    install();
    const Atom xmlClass = toplevel->builtinClass(razuvez::builtin::classes::XML)->toAtom();
    // Both settings are tried: code that merely put back a fixed default after the error would
    // pass for one of them and fail for the other.
    for (const Atom setting : {razuvez::trueAtom, razuvez::falseAtom}) {
        toplevel->setPublicProperty(xmlClass, core->internCString("ignoreWhitespace"), setting);
        // The mismatched end tag makes the parser raise, so the setting has to be restored on the
        // error path too.
        EXPECT_EQ(replyRead("<a><b></a>").rfind("TypeError: Error #1085", 0), 0u);
        EXPECT_EQ(get(xmlClass, "ignoreWhitespace"), setting);
    }
}

TEST_F(ExternalInterfaceApiTest, TheContainerCallsARegisteredCallbackAndGetsItsAnswer)
{
    install();
    EXPECT_EQ(callAs(page, interfaceClass(), "addCallback", {str("biggest"), mathMax()}), "undefined");
    EXPECT_EQ(container.announced, std::vector<std::string>{"biggest"});
    auto* record = static_cast<ExternalInterfaceCallback*>(player->externalInterfaceData().findCallback("biggest"));
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->hasNullCallback());
    EXPECT_EQ(record->kind(), 1);
    std::optional<std::string> reply;
    // The lambda must return an atom for asCallerIn, so the callback's answer leaves through the
    // captured `reply` instead.
    asCallerIn(page, [&] {
        reply = record->invoke("<invoke name=\"biggest\" returntype=\"xml\"><arguments><number>2</number>"
                               "<number>7</number></arguments></invoke>",
                               nullptr);
        return razuvez::undefinedAtom;
    });
    EXPECT_EQ(reply, "<number>7</number>");
    asCallerIn(page, [&] {
        // The request's returntype picks the notation of the answer: "xml" gave an element above,
        // "javascript" gives a script literal. The string "b" converts to no number, hence NaN.
        reply = record->invoke("<invoke name=\"biggest\" returntype=\"javascript\"><arguments><string>b</string>"
                               "</arguments></invoke>",
                               nullptr);
        return razuvez::undefinedAtom;
    });
    EXPECT_EQ(reply, "NaN");
    asCallerIn(page, [&] {
        // Arguments can also arrive as a script array beside an empty request; the answer then is
        // plain text without an element around it.
        reply = record->invoke("", razuvez::atomObject(array({razuvez::intAtom(3), razuvez::intAtom(4)}))->asArrayObject());
        return razuvez::undefinedAtom;
    });
    EXPECT_EQ(reply, "4");
}

// The callback's failure goes back to the container as an exception only
// when exceptions travel; otherwise the container gets no answer.
TEST_F(ExternalInterfaceApiTest, ACallbackThatThrowsAnswersAnExceptionWhenExceptionsTravel)
{
    install();
    // Registering null succeeds and leaves a record behind; the failure shows up when the record
    // is invoked.
    EXPECT_EQ(callAs(page, interfaceClass(), "addCallback", {str("none"), razuvez::nullObjectAtom}), "undefined");
    auto* record = static_cast<ExternalInterfaceCallback*>(player->externalInterfaceData().findCallback("none"));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->hasNullCallback());
    const char* request = "<invoke name=\"none\" returntype=\"xml\"><arguments/></invoke>";
    // Starts with a value, so that finding it empty afterwards proves invoke returned no answer.
    std::optional<std::string> reply = "unset";
    asCallerIn(page, [&] {
        reply = record->invoke(request, nullptr);
        return razuvez::undefinedAtom;
    });
    EXPECT_EQ(reply, std::nullopt) << "the raise stays in the player";
    // The same record and request are used again, so the setting is read at the time of the
    // invocation, not at registration.
    setMarshall(true);
    asCallerIn(page, [&] {
        reply = record->invoke(request, nullptr);
        return razuvez::undefinedAtom;
    });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->rfind("<exception>TypeError: Error #1009", 0), 0u) << *reply;
}

TEST_F(ExternalInterfaceApiTest, ANameRegisteredAgainReplacesItsCallbackOnlyForARegistrantThatMayAccessIt)
{
    install();
    SecurityContext* other = sandbox("http://b.example/other.swf", 0);
    const Atom first = mathMax();
    const Atom second = get(toplevel->builtinClass(razuvez::builtin::classes::Math)->toAtom(), "min");
    EXPECT_EQ(callAs(page, interfaceClass(), "addCallback", {str("pick"), first}), "undefined");
    // Looks the record up anew on each use, so it sees a replacement. The arguments 3 and 4 tell
    // the two functions apart: max answers 4, min answers 3.
    const auto answer = [&] {
        std::optional<std::string> reply;
        asCallerIn(page, [&] {
            reply = player->externalInterfaceData().findCallback("pick")->invoke(
                "", razuvez::atomObject(array({razuvez::intAtom(3), razuvez::intAtom(4)}))->asArrayObject());
            return razuvez::undefinedAtom;
        });
        return reply.value_or("(nothing)");
    };
    EXPECT_EQ(answer(), "4");
    // Refusal is raised to the second registrant and names both movies.
    EXPECT_EQ(callAs(other, interfaceClass(), "addCallback", {str("pick"), second}),
              "SecurityError: Error #2059: Security sandbox violation: http://b.example/other.swf cannot overwrite an "
              "ExternalInterface callback added by http://a.example/movie.swf.");
    EXPECT_EQ(answer(), "4") << "the first stays";
    EXPECT_EQ(callAs(page, interfaceClass(), "addCallback", {str("pick"), second}), "undefined");
    EXPECT_EQ(answer(), "3") << "its own registrant replaces it";
}

TEST_F(ExternalInterfaceApiTest, ContentThatMayNotScriptTheHostPageIsRefused)
{
    install();
    SecurityContext* local = sandbox("file:///movie.swf", 1);
    EXPECT_EQ(callOf({str("f")}, local),
              "SecurityError: Error #2060: Security sandbox violation: ExternalInterface caller file:///movie.swf "
              "cannot access <unknown>.");
    // The refusal comes before any evaluation, so not even the library reached the container.
    EXPECT_TRUE(container.evaluated.empty());
}

} // namespace
} // namespace coreplayer::api
