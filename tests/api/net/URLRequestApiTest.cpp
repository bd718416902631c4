// The script URL requests as content sees them: the request's checks raise
// their errors from script, the defaults belong to application content, and
// navigateToURL and sendToURL check in order before they queue; a send
// reaches a loopback server and its answer goes nowhere.

#include <csetjmp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LoopbackHttpServer.h"
#include "Eventually.h"
#include "api/ApiIndices.h"
#include "api/net/URLRequestDefaultsClass.h"
#include "api/net/URLRequestObject.h"
#include "host/uikit/DeviceProfile.h"
#include "player/core/legacy/PlayerLoaderHost.h"
#include "player/core/net/URLRequest.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/api/SandboxedTestMovie.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using vyr::LoopbackHttpServer;

// The two caller URLs turn up in the expected error texts, so a change here has to be made there
// as well.
constexpr const char* kRemoteUrl = "http://content.test/movie.swf";
constexpr const char* kAppUrl = "app:/main.swf";
// 64 lower-case digits, the length a digest must have. Lower case shows that reading it back gives
// upper case, and dropping one character gives the invalid one of 63.
const std::string kRequestDigest(64, 'a');

// A movie whose code both asks for permissions (as a script movie of a
// sandbox) and has a security context (as a loaded movie of the table).
class RequestCallerMovie : public SandboxedTestMovie {
public:
    // The URL and the sandbox name serve the permission side, the context serves the security
    // side. Nothing here compares them, so whoever creates the movie must pass a name and a
    // context of the same sandbox.
    RequestCallerMovie(const char* url, const char* sandboxName, SecurityContext* context)
        : SandboxedTestMovie(url), m_loaded(context)
    {
        // A member of the base class cannot be named in this constructor's initializer list, so it
        // is assigned here.
        sandbox = sandboxName;
    }
    // Returns a member's address: the movie must outlive any code context made for it.
    PlayerMovie* playerMovie() override { return &m_loaded; }

private:
    CallerMovie m_loaded;
};

class URLRequestApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        // The first language appears in the default user agent that the tests expect, "(iOS; U;
        // fr-FR)"; the second does not. The profile is installed before the base fixture starts,
        // so everything set up there already sees it.
        profile.preferredLanguages = {"fr-FR", "en"};
        host::DeviceProfile::install(&profile);
        SandboxCallerFixture::SetUp();
        core->setAppHost(&appHost);
        // Each movie pairs the sandbox name with a context of the matching type, made for the same
        // URL.
        remote = std::make_unique<RequestCallerMovie>(kRemoteUrl, "remote", sandbox(kRemoteUrl, kSandboxRemote));
        app = std::make_unique<RequestCallerMovie>(kAppUrl, "application", sandbox(kAppUrl, kSandboxApplication));
        loaderHost.emplace(*player);
        player->loading().loaderHost = &*loaderHost;
    }

    void TearDown() override
    {
        // Undone in reverse order: the pointers to the hosts go before the base teardown, and the
        // device profile goes after it, as it was installed before the base setup.
        player->loading().loaderHost = nullptr;
        core->setAppHost(nullptr);
        SandboxCallerFixture::TearDown();
        host::DeviceProfile::install(nullptr);
    }

    // The body's answer as text, or its error's, run as the movie's code.
    std::string as(RequestCallerMovie& movie, const std::function<Atom()>& body)
    {
        // The code context comes from the movie's script environment and is in force only while
        // the body runs. Rights are judged by the calling movie, so the same body can succeed for
        // app and raise for remote.
        return outcome([&] {
            CodeContextScope scope(core, core->movieScriptEnv(&movie)->codeContext());
            return body();
        });
    }

    Atom newObject(RequestCallerMovie& movie, uint32_t classId, std::initializer_list<Atom> arguments)
    {
        // Slot 0 is the class as receiver, which leaves room for three arguments. The list's
        // length is not checked, so a longer one would write past the array.
        Atom argv[4] = {apiClassAtom(classId)};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        // The new object leaves through this variable, because as returns only text.
        Atom made = razuvez::nullObjectAtom;
        const std::string error = as(movie, [&] {
            made = razuvez::atomObject(argv[0])->construct(argc, argv);
            return razuvez::undefinedAtom;
        });
        EXPECT_TRUE(razuvez::isObjectAtom(made)) << error;
        return hold(razuvez::atomObject(made))->toAtom();
    }

    // A copy of the text: str keeps the text it is given.
    Atom copied(const std::string& text) { return core->newStringFromUtf8CString(text.c_str())->toAtom(); }

    // A null url is passed to the constructor as a script null. It is not the same as an empty
    // string, and reads back as "null".
    Atom request(RequestCallerMovie& movie, const char* url)
    {
        return newObject(movie, classes::zephyl_net_URLRequest, {url ? copied(url) : razuvez::nullObjectAtom});
    }

    // Takes C strings that must not be null, as copied builds a std::string from each. A test that
    // needs a header without a name clears the name afterwards.
    Atom header(RequestCallerMovie& movie, const char* name, const char* value)
    {
        return newObject(movie, classes::zephyl_net_URLRequestHeader, {copied(name), copied(value)});
    }

    Atom list(std::initializer_list<Atom> values)
    {
        return razuvez::ArrayClass::of(toplevel)->newArrayFromValues(values.begin(), uint32_t(values.size()))->toAtom();
    }

    // Does not catch anything: a setter that raises leaves through the enclosing as, which turns
    // the error into text. Used outside as, it must be a property the request accepts.
    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    // The defaults are properties of the class itself, so the class atom is the object to read and
    // write.
    Atom defaults() { return apiClassAtom(classes::zephyl_net_URLRequestDefaults); }

    // The zephyl.net function called as the movie's code.
    std::string callNet(RequestCallerMovie& movie, const char* name, std::initializer_list<Atom> arguments)
    {
        // The function is looked up by its qualified name, such as "zephyl.net.sendToURL", in the
        // domain of the movie's code. Only the call itself runs inside as, so the text returned is
        // the function's own answer or error.
        PlayerCodeContext* code = core->movieScriptEnv(&movie)->codeContext();
        const std::string qualified = std::string("zephyl.net.") + name;
        const Atom function = toplevel->getDefinition(code, core->newStringFromUtf8CString(qualified.c_str()));
        // A null receiver, as these are package functions, followed by at most two arguments: the
        // request and, for navigateToURL, the window.
        Atom argv[3] = {razuvez::nullObjectAtom};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return as(movie, [&] { return razuvez::atomObject(function)->call(argc, argv); });
    }

    // Installed by address, so it has to outlive the player; TearDown uninstalls it last.
    host::DeviceProfile profile;
    RuntimeHost appHost{"/app", ""};
    // Optional because the host takes the player when it is built, which SetUp does after the base
    // fixture is ready.
    std::optional<PlayerLoaderHost> loaderHost;
    std::unique_ptr<RequestCallerMovie> remote;
    std::unique_ptr<RequestCallerMovie> app;
};

// IOErrors name themselves as Error does; DigestRaisesAnIOError tells them apart.
const char* const kDigestRefused = "Error: Error #2042: The digest property is not supported by this load operation.";
const char* const kOnlyApplication =
    "SecurityError: Error #3205: Only application-sandbox content can access this feature.";

// Each row acts on a new request of its movie and reads what the request
// answers next, or the error the act raised.
struct RequestCase {
    const char* label;
    bool application;
    // Returns what the row compares. A row that expects an error returns the request itself, whose
    // text cannot match the error, so a missing raise fails the row.
    std::function<Atom(Atom request)> act;
    const char* outcome;
};

TEST_F(URLRequestApiTest, ARequestsChecksRaiseFromScript)
{
    // Several rows fix the order of checks: "GET " fails the token test with 2004, while "PUT"
    // passes it and fails the test of accepted values with 2008. A method is kept as written, so
    // "post" stays in lower case.
    const RequestCase cases[] = {
        {"a method with a space is no token", false,
         [this](Atom r) { set(r, "method", str("GET ")); return r; },
         "ArgumentError: Error #2004: One of the parameters is invalid."},
        {"PUT without the right", false, [this](Atom r) { set(r, "method", str("PUT")); return r; },
         "ArgumentError: Error #2008: Parameter method must be one of the accepted values."},
        {"PUT with the right", true,
         [this](Atom r) {
             set(r, "method", str("PUT"));
             return get(r, "method");
         },
         "PUT"},
        {"post in lower case", false,
         [this](Atom r) {
             set(r, "method", str("post"));
             return get(r, "method");
         },
         "post"},
        {"a null method passes the token test as its text", false,
         [this](Atom r) { set(r, "method", razuvez::nullObjectAtom); return r; },
         "TypeError: Error #2007: Parameter method must be non-null."},
        {"a User-Agent header needs the right", false,
         [this](Atom r) { set(r, "requestHeaders", list({header(*remote, "User-Agent", "probe")})); return r; },
         kOnlyApplication},
        {"a User-Agent header becomes the agent", true,
         [this](Atom r) {
             set(r, "requestHeaders", list({header(*app, "user-AGENT", "probe"), str("kept")}));
             // The name is matched without regard to case. The header moves out of the list into
             // userAgent, so the agent reads "probe" and the list is left with "kept".
             return copied(text(get(r, "userAgent")) + " " + text(get(r, "requestHeaders")));
         },
         "probe kept"},
        {"a header without a name", false,
         [this](Atom r) {
             // Built with a name first and then stripped of it, because the helper cannot take a
             // null name. The error is raised only when the list is assigned to the request.
             const Atom nameless = header(*remote, "x", "1");
             set(nameless, "name", razuvez::nullObjectAtom);
             set(r, "requestHeaders", list({nameless}));
             return r;
         },
         "TypeError: Error #1009: Cannot access a property or method of a null object reference."},
        {"a negative idle time before the right", false,
         [this](Atom r) { set(r, "idleTimeout", razuvez::intAtom(-1)); return r; },
         "RangeError: Error #2006: The supplied index is out of bounds."},
        {"the idle time with the right", true,
         [this](Atom r) {
             set(r, "idleTimeout", razuvez::intAtom(1500));
             // With the right, 1500 is stored as given. The row before shows that -1 is refused
             // for its range even without the right, so the range is checked first.
             return get(r, "idleTimeout");
         },
         "1500"},
        {"a digest reads back in upper case", false,
         [this](Atom r) {
             set(r, "digest", copied(kRequestDigest));
             return get(r, "digest");
         },
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {"a digest of 63 digits", false,
         [this](Atom r) {
             // Made before the act: a raise leaves by a long jump past the text's destructor.
             const Atom short63 = copied(kRequestDigest.substr(1));
             set(r, "digest", short63);
             return r;
         },
         "ArgumentError: Error #2034: An invalid digest was supplied."},
        {"a redirected URL before any load", false,
         [this](Atom r) { return call(r, "useRedirectedURL", {request(*remote, "http://h.test/b")}); },
         "Error: Error #2037: Functions called in incorrect sequence, or earlier call was unsuccessful."},
        {"a redirected URL of a request without url", false,
         [this](Atom r) {
             set(r, "url", razuvez::nullObjectAtom);
             // Both this request's URL and the source are null, and the error names url: the
             // request's own URL is checked before the argument.
             return call(r, "useRedirectedURL", {razuvez::nullObjectAtom});
         },
         "TypeError: Error #2007: Parameter url must be non-null."},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.label);
        RequestCallerMovie& movie = c.application ? *app : *remote;
        // Every row starts from a new request, made by the movie that will also act on it, so no
        // property set by one row is seen by the next.
        const Atom r = request(movie, "http://h.test/a");
        EXPECT_EQ(as(movie, [&] { return c.act(r); }), c.outcome);
    }
}

TEST_F(URLRequestApiTest, ARedirectedUrlIsRewrittenByScriptsReplace)
{
    const Atom source = request(*remote, "http://h.test/start");
    // Stands in for a finished load. Without a recorded response URL, useRedirectedURL raises
    // Error #2037, as the table above shows.
    URLRequestObject::fromAtom(source, toplevel)->state().recordResponseUrl("http://cdn.test/files/v2/movie.swf?t=1");
    struct RedirectCase {
        const char* label;
        Atom whole;
        Atom pattern;
        // Null means that no replacement is given; the pattern is then ignored and the URL stays
        // as it was built. With "v2" and "v3" the folder becomes /files/v3/.
        const char* replacement;
        const char* opened;
    } const cases[] = {
        {"the origin and this path", razuvez::falseAtom, razuvez::nullObjectAtom, nullptr,
         "http://cdn.test/data/list.xml"},
        {"the response's folder and this file", razuvez::trueAtom, razuvez::nullObjectAtom, nullptr,
         "http://cdn.test/files/v2/list.xml"},
        {"a text pattern", razuvez::trueAtom, str("v2"), "v3", "http://cdn.test/files/v3/list.xml"},
        {"a pattern without replacement changes nothing", razuvez::trueAtom, str("v2"), nullptr,
         "http://cdn.test/files/v2/list.xml"},
    };
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.label);
        const Atom r = request(*remote, "http://h.test/data/list.xml");
        // The receiver followed by four arguments, hence the count of 4 in the call. A missing
        // replacement is passed as null, not left out.
        Atom argv[5] = {r, source, c.whole, c.pattern, c.replacement ? str(c.replacement) : razuvez::nullObjectAtom};
        const Atom method = get(r, "useRedirectedURL");
        EXPECT_EQ(as(*remote, [&] { return razuvez::atomObject(method)->call(4, argv); }), "undefined");
        std::string opened;
        // Reads the URL that would be opened from the native state. The call answers with an error
        // if there is none, so a false result means that opened was filled in.
        ASSERT_FALSE(URLRequestObject::fromAtom(r, toplevel)->state().effectiveUrl(opened));
        EXPECT_EQ(opened, c.opened);
    }
}

TEST_F(URLRequestApiTest, EveryTransferPropertyNeedsTheRightEvenToRead)
{
    const Atom r = request(*remote, "http://h.test/a");
    // Reading is refused as well as writing, so content without the right cannot learn the
    // settings. Writing true suits every property here: for idleTimeout it is not negative, so the
    // range check, which comes first, lets it pass on to the refusal.
    for (const char* name : {"followRedirects", "userAgent", "manageCookies", "useCache", "cacheResponse",
                             "authenticate", "idleTimeout"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(as(*remote, [&] { return get(r, name); }), kOnlyApplication);
        EXPECT_EQ(as(*remote, [&] {
                      set(r, name, razuvez::trueAtom);
                      return r;
                  }),
                  kOnlyApplication);
    }
    // The request must be made and read by application content; the text includes the language of
    // the installed profile.
    const Atom granted = request(*app, "http://h.test/a");
    EXPECT_EQ(as(*app, [&] { return get(granted, "userAgent"); }),
              "Mozilla/5.0 (iOS; U; fr-FR) AppleWebKit/533.19.4 (KHTML, like Gecko) KelvaneVyr/27.0");
    // Setting null removes a request's own agent, so reading gives the default one again.
    EXPECT_EQ(as(*app, [&] {
                  set(granted, "userAgent", razuvez::nullObjectAtom);
                  return get(granted, "userAgent");
              }),
              "Mozilla/5.0 (iOS; U; fr-FR) AppleWebKit/533.19.4 (KHTML, like Gecko) KelvaneVyr/27.0");
}

TEST_F(URLRequestApiTest, AConstructedRequestKeepsWhatScriptSet)
{
    // Shows the values of a request that nothing was set on: the method is GET, the header list is
    // empty, and url and digest are null.
    const Atom r = request(*remote, nullptr);
    EXPECT_EQ(text(get(r, "url")), "null");
    EXPECT_EQ(text(get(r, "method")), "GET");
    EXPECT_EQ(text(get(r, "requestHeaders")), "");
    EXPECT_EQ(text(get(r, "digest")), "null");
    // Any script object would do. The atoms are compared directly, so a copy or a conversion to
    // text would fail.
    const Atom data = newObject(*remote, classes::zephyl_net_URLRequestHeader, {});
    set(r, "data", data);
    EXPECT_EQ(get(r, "data"), data) << "the data is the value itself";
    set(r, "contentType", str("text/plain"));
    EXPECT_EQ(text(get(r, "contentType")), "text/plain");
}

TEST_F(URLRequestApiTest, DefaultsBelongToApplicationContent)
{
    const Atom d = defaults();
    // Even reading the defaults needs the application sandbox, and so does the method below, which
    // returns nothing.
    EXPECT_EQ(as(*remote, [&] { return get(d, "userAgent"); }), kOnlyApplication);
    EXPECT_EQ(as(*remote, [&] { return call(d, "setLoginCredentialsForHost", {str("h.test"), str("u"), str("p")}); }),
              kOnlyApplication);
    // An empty agent on the defaults reads back as the platform's own. The value stored is still
    // empty, as the new request further down shows.
    EXPECT_EQ(as(*app, [&] {
                  set(d, "userAgent", str(""));
                  return get(d, "userAgent");
              }),
              "Mozilla/5.0 (iOS; U; fr-FR) AppleWebKit/533.19.4 (KHTML, like Gecko) KelvaneVyr/27.0");
    EXPECT_EQ(as(*app, [&] {
                  set(d, "idleTimeout", razuvez::intAtom(-1));
                  return d;
              }),
              "RangeError: Error #2006: The supplied index is out of bounds.");

    // A new request starts from the defaults as they stand, an empty agent included.
    EXPECT_EQ(as(*app, [&] {
                  set(d, "followRedirects", razuvez::falseAtom);
                  set(d, "idleTimeout", razuvez::intAtom(250));
                  set(d, "userAgent", str(""));
                  return razuvez::undefinedAtom;
              }),
              "undefined");
    // Made after the defaults were changed, since a request takes them over when it is
    // constructed. It reads "" for the agent, where the defaults object itself answers with the
    // platform's agent.
    const Atom r = request(*app, "http://h.test/a");
    EXPECT_EQ(as(*app, [&] { return get(r, "followRedirects"); }), "false");
    EXPECT_EQ(as(*app, [&] { return get(r, "idleTimeout"); }), "250");
    EXPECT_EQ(as(*app, [&] { return get(r, "userAgent"); }), "");

    // The host is given as "Secure.test" and found as "secure.test", so its case does not matter.
    EXPECT_EQ(as(*app, [&] { return call(d, "setLoginCredentialsForHost", {str("Secure.test"), str("u"), str("p")}); }),
              "undefined");
    const URLRequestDefaultsState& state = URLRequestDefaultsClass::of(toplevel)->state();
    // Asserted, because the next line reads through the pointer. The credentials are found for
    // https on port 443 but not for http on port 80.
    ASSERT_NE(state.credentialsFor("https", "secure.test", 443), nullptr);
    EXPECT_EQ(state.credentialsFor("https", "secure.test", 443)->user, "u");
    EXPECT_EQ(state.credentialsFor("http", "secure.test", 80), nullptr);
}

TEST_F(URLRequestApiTest, MethodNamesAreTheirOwnTexts)
{
    // The constants are read from the class itself, and each holds its own name as text.
    const Atom methods = apiClassAtom(classes::zephyl_net_URLRequestMethod);
    for (const char* name : {"POST", "GET", "PUT", "DELETE", "HEAD", "OPTIONS"})
        EXPECT_EQ(text(get(methods, name)), name);
}

// A request of the movie for navigation or sending, as a row describes it.
struct NetCall {
    const char* label;
    bool application;
    const char* url;
    // Used by navigateToURL alone; callWith does not pass it to sendToURL.
    const char* window = nullptr;
    bool userEvent = false;
    int32_t networking = 0;
    int32_t scriptAccess = CorePlayer::kScriptAccessUnset;
    std::vector<std::pair<const char*, const char*>> headers = {};
    const char* digest = nullptr;
    // The error's text; "undefined" when the call went through.
    const char* outcome = "undefined";
};

class NetFunctionApiTest : public URLRequestApiTest {
protected:
    // Builds the request a row describes and calls the function as the row's movie. The request is
    // prepared outside as, so headers and digest must be acceptable to the setters; the refusal
    // has to come from the function under test.
    std::string callWith(const char* function, const NetCall& c)
    {
        // The settings stay on the player, so each call sets all three and no row inherits them
        // from the one before.
        EXPECT_TRUE(player->setAllowNetworking(c.networking));
        EXPECT_TRUE(player->setAllowScriptAccess(c.scriptAccess));
        player->userActions().userEventActive = c.userEvent;
        RequestCallerMovie& movie = c.application ? *app : *remote;
        const Atom r = request(movie, c.url);
        std::vector<Atom> headers;
        for (const auto& [name, value] : c.headers)
            headers.push_back(header(movie, name, value));
        set(r, "requestHeaders",
            razuvez::ArrayClass::of(toplevel)->newArrayFromValues(headers.data(), uint32_t(headers.size()))->toAtom());
        if (c.digest)
            set(r, "digest", copied(c.digest));
        // sendToURL takes the request as its one argument. For navigateToURL a missing window is
        // passed as a script null, and the request then targets "_blank".
        if (std::string(function) == "sendToURL")
            return callNet(movie, function, {r});
        return callNet(movie, function, {r, c.window ? str(c.window) : razuvez::nullObjectAtom});
    }

    LoopbackHttpServer server;
};

TEST_F(NetFunctionApiTest, NavigationChecksInOrderFromScript)
{
    const std::string longPath = "http://h.test/" + std::string(8200, 'p');
    // A row may break several rules to show which check comes first. The first one has networking
    // switched off, a blocked port, a custom header and a digest, and only the networking error is
    // reported.
    const NetCall calls[] = {
        {"networking off comes first", false, "http://h.test:22/", nullptr, false, 1, 0, {{"X-Custom", "1"}},
         kRequestDigest.c_str(),
         "SecurityError: Error #2146: Security sandbox violation: http://content.test/movie.swf cannot call "
         "navigateToURL because the HTML/container parameter allowNetworking has the value internal."},
        {"a null url", false, nullptr, nullptr, false, 0, 0, {}, nullptr,
         "TypeError: Error #2007: Parameter url must be non-null."},
        {"a digest before the headers", false, "http://h.test/", nullptr, false, 0, 0, {{"X-Custom", "1"}},
         kRequestDigest.c_str(), kDigestRefused},
        {"custom headers before any access check", false, "http://h.test:22/", nullptr, false, 0, 0,
         {{"X-Custom", "1"}}, nullptr,
         "SecurityError: Error #3769: Security sandbox violation: Only simple headers can be used with "
         "navigateToUrl() or sendToUrl()."},
        {"the access rule's refusal", false, "http://h.test:22/", nullptr, true, 0, 0, {}, nullptr,
         "SecurityError: Error #2156: Port 22 may not be accessed using protocol http. Calling SWF was "
         "http://content.test/movie.swf."},
        {"remote content outside user interaction, even http", false, "http://h.test/", nullptr, false, 0, 0, {},
         nullptr,
         "SecurityError: Error #2193: Security sandbox violation: navigateToURL: http://content.test/movie.swf "
         "cannot access http://h.test/."},
        {"remote content during user interaction", false, "http://h.test/", nullptr, true},
        {"application content outside user interaction", true, "http://h.test/"},
        {"asfunction", true, "asfunction:f,1", nullptr, false, 0, 0, {}, nullptr,
         "SecurityError: Error #2157: Rejecting URL asfunction:f,1 because the 'asfunction:' protocol may only be "
         "used for link targets, not for networking APIs."},
        {"a scripting URL the page refuses", true, "JavaScript:alert(1)", "_self", false, 0,
         CorePlayer::kScriptAccessNever, {}, nullptr,
         "SecurityError: Error #2051: Security sandbox violation: app:/main.swf cannot evaluate scripting URLs "
         "within <unknown> (allowScriptAccess is never). Attempted URL was JavaScript:alert(1)."},
        {"the page's own window", true, "http://h.test/", "_TOP", false, 0, CorePlayer::kScriptAccessNever, {}, nullptr,
         "SecurityError: Error #2137: Security sandbox violation: app:/main.swf cannot navigate window _TOP within "
         "<unknown> (allowScriptAccess is never). Attempted URL was http://h.test/."},
    };
    for (const NetCall& c : calls) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(callWith("navigateToURL", c), c.outcome);
        URLRequest* queued = player->urlRequests().head();
        // A request is queued exactly when the call returned without an error, so a refusal must
        // not leave one behind.
        EXPECT_EQ(queued != nullptr, std::string(c.outcome) == "undefined");
        if (queued) {
            EXPECT_EQ(queued->url, c.url);
            EXPECT_EQ(queued->target, c.window ? c.window : "_blank");
        }
        // Runs the queue so that the next row finds only its own request at the head.
        player->doUrlRequests(true);
    }
}

TEST_F(NetFunctionApiTest, NavigationNeedsACallerAndARequest)
{
    EXPECT_EQ(callNet(*app, "navigateToURL", {razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter request must be non-null.");
    const Atom r = request(*app, "http://h.test/");
    const Atom function = toplevel->getDefinition(core->movieScriptEnv(app.get())->codeContext(),
                                                  core->internCString("zephyl.net.navigateToURL"));
    // Uses outcome instead of as, so no CodeContextScope is entered and the function finds no
    // calling movie. The request is valid, which leaves the missing caller as the one reason to
    // refuse.
    EXPECT_EQ(outcome([&] {
                  Atom argv[2] = {razuvez::nullObjectAtom, r};
                  return razuvez::atomObject(function)->call(1, argv);
              }),
              "SecurityError: Error #2000: No active security context.");
}

TEST_F(NetFunctionApiTest, ANavigationTheQueueRefusesRaisesAnIOError)
{
    // Local files are barred to all but trusted content; the queue drops
    // the record and the caller hears of it.
    globals->localFileReadDisable = true;
    player->userActions().userEventActive = true;
    // A movie of its own, as neither of the fixture's two belongs to the local sandbox. The URL is
    // the same for both of its sides.
    RequestCallerMovie local("file:///content/movie.swf", "localWithFile",
                             sandbox("file:///content/movie.swf", kSandboxLocalWithFile));
    const Atom r = request(local, "file:///content/other.html");
    EXPECT_EQ(callNet(local, "navigateToURL", {r}),
              "Error: Error #2026: An error occurred navigating to the URL file:///content/other.html.");
    // The dropped record must not stay behind in the queue.
    EXPECT_EQ(player->urlRequests().head(), nullptr);
}

TEST_F(NetFunctionApiTest, DigestRaisesAnIOError)
{
    for (const char* function : {"navigateToURL", "sendToURL"}) {
        SCOPED_TRACE(function);
        const Atom r = request(*app, "http://h.test/");
        set(r, "digest", copied(kRequestDigest));
        PlayerCodeContext* code = core->movieScriptEnv(app.get())->codeContext();
        const Atom f = toplevel->getDefinition(
            code, core->newStringFromUtf8CString((std::string("zephyl.net.") + function).c_str()));
        // outcome gives only the text, and an IOError's text begins with "Error:" like a plain
        // Error's. The frame is set up by hand to get at the error object and test its class.
        razuvez::TryFrame frame;
        frame.enter(core);
        // setjmp returns 0 the first time. An error raised in the call jumps back here with
        // another value, and control goes on after the block.
        if (setjmp(frame.jmpbuf()) == 0) {
            CodeContextScope scope(core, code);
            Atom argv[2] = {razuvez::nullObjectAtom, r};
            razuvez::atomObject(f)->call(1, argv);
            // Reached only if nothing was raised. The frame has to be left on this path too,
            // before the loop goes on to the next function.
            frame.leave();
            ADD_FAILURE() << "nothing raised";
            continue;
        }
        // Taken while the exception is still the current one, before the frame resumes and is
        // left.
        const Atom error = core->currentException()->value();
        frame.resumeInCatch();
        frame.leave();
        const Atom ioError = toplevel->builtinClass(razuvez::Toplevel::kIOErrorClass)->toAtom();
        EXPECT_EQ(toplevel->instanceOf(error, ioError), razuvez::trueAtom);
    }
}

TEST_F(NetFunctionApiTest, SendChecksInOrderFromScript)
{
    // 8200 characters, so this one value already exceeds the limit of 8192. The row keeps a
    // pointer into the string, which must therefore outlive the table.
    const std::string longValue(8200, 'v');
    // "javascript:x" appears twice: with a custom header the header error wins, and without one
    // the access rule answers. So the headers are checked before the URL's scheme.
    const NetCall calls[] = {
        {"a digest", true, "http://h.test/", nullptr, false, 0, 0, {}, kRequestDigest.c_str(),
         kDigestRefused},
        {"a null url", true, nullptr, nullptr, false, 0, 0, {}, nullptr,
         "TypeError: Error #2007: Parameter url must be non-null."},
        {"custom headers before any access check", true, "javascript:x", nullptr, false, 0, 0, {{"X-Custom", "1"}},
         nullptr,
         "SecurityError: Error #3769: Security sandbox violation: Only simple headers can be used with "
         "navigateToUrl() or sendToUrl()."},
        {"the access rule names the send", false, "javascript:x", nullptr, false, 0, 0, {}, nullptr,
         "SecurityError: Error #2169: The method sendToURL may not be used for browser scripting.  The URL "
         "javascript:x requested by http://content.test/movie.swf is being ignored.  If you intend to call browser "
         "script, use navigateToURL instead."},
        {"a header block of 8192 characters or more", true, "http://h.test/", nullptr, false, 0, 0,
         {{"Accept", longValue.c_str()}}, nullptr,
         "ArgumentError: Error #2145: Cumulative length of requestHeaders must be less than 8192 characters."},
    };
    for (const NetCall& c : calls) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(callWith("sendToURL", c), c.outcome);
    }
    EXPECT_EQ(callNet(*app, "sendToURL", {razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter request must be non-null.");
}

TEST_F(NetFunctionApiTest, ASendReachesTheServerAndItsAnswerGoesNowhere)
{
    struct SendCase {
        const char* label;
        bool application;
        const char* method;
        const char* path;
        const char* data;
        std::vector<std::pair<const char*, const char*>> headers;
        // What the server heard: nothing when the method is null.
        const char* heardMethod;
        // The target as the server received it, with the query. For GET the data joins what is
        // there: "/page?x=1" and "y=2" give "/page?x=1&y=2", and the body is empty.
        const char* heardTarget;
        const char* heardBody;
    } const cases[] = {
        {"a POST with a simple header", true, "POST", "/form", "a=1", {{"Accept", "text/plain"}}, "POST", "/form",
         "a=1"},
        {"GET data joins the query as a field", true, "GET", "/page?x=1", "y=2", {}, "GET", "/page?x=1&y=2", ""},
        {"remote content's POST, sent while the user acts, waits for a policy file, and none allows it", false,
         "POST", "/form", "a=1", {}, nullptr, nullptr, nullptr},
    };
    PlayerAsyncTaskList& tasks = player->globals()->asyncTasks();
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The server keeps its requests over all rows, so each row compares with the count before
        // its call.
        const size_t heardBefore = server.requests().size();
        server.respond(LoopbackHttpServer::response(200, "an answer nobody reads"));
        RequestCallerMovie& movie = c.application ? *app : *remote;
        // Remote content sends while the user acts, application content without it, so the remote
        // row is held back by the policy check and not by a lack of user action.
        player->userActions().userEventActive = !c.application;
        // The URL is a temporary string that lives until the end of this statement; request copies
        // its text into the script string.
        const Atom r = request(movie, server.url(c.path).c_str());
        set(r, "method", str(c.method));
        set(r, "data", str(c.data));
        std::vector<Atom> headers;
        for (const auto& [name, value] : c.headers)
            headers.push_back(header(movie, name, value));
        set(r, "requestHeaders",
            razuvez::ArrayClass::of(toplevel)->newArrayFromValues(headers.data(), uint32_t(headers.size()))->toAtom());
        ASSERT_EQ(callNet(movie, "sendToURL", {r}), "undefined");

        // A send has no object to listen on, so its end is read from the task list. Each round
        // delivers stream data, services the player and purges the list before asking whether the
        // player still has a task.
        ASSERT_TRUE(eventually([&] {
            player->urlStreams().drain(*player, tasks, false, nullptr);
            player->serviceAsync(50);
            tasks.purge(player);
            return !tasks.hasTaskOf(player);
        })) << "the load ends its task once the answer is in";
        const auto heard = server.requests();
        if (!c.heardMethod) {
            // The call itself answered undefined, since the refusal comes later. It shows only in
            // the server having heard nothing new.
            EXPECT_EQ(heard.size(), heardBefore);
            continue;
        }
        ASSERT_EQ(heard.size(), heardBefore + 1);
        const vyr::RecordedHttpRequest& sent = heard.back();
        EXPECT_EQ(sent.method, c.heardMethod);
        EXPECT_EQ(sent.target, c.heardTarget);
        EXPECT_EQ(sent.body, c.heardBody);
        // No row sets a content type, so this is the request's default, and it is sent with the
        // GET as well as with the POST.
        EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
        for (const auto& [name, value] : c.headers)
            EXPECT_EQ(sent.header(name), value);
    }
}

} // namespace
} // namespace coreplayer::api
