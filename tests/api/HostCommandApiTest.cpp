// VXCommand and the authoring tool's classes as content of each sandbox
// calls them: the request a command queues for the host, the check that
// keeps content that may not script the page to the host's five commands,
// and the errors raised outside the authoring tool after the null checks.

#include <string>

#include "player/core/net/URLRequest.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/api/ScriptProbeFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// The queued requests' URLs and targets in order; the queue is dropped.
std::string takeQueuedRequests(CorePlayer& player)
{
    std::string queued;
    for (URLRequest* request = player.urlRequests().head(); request; request = request->next)
        queued += request->url + "|" + request->target + ";";
    player.doUrlRequests(true);
    return queued;
}

class HostCommandApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        remote = sandbox("http://h.test/c.swf", kSandboxRemote);
    }

    Atom commands() { return apiClassAtom(classes::zephyl_system_VXCommand); }

    std::string send(SecurityContext* caller, Atom command, Atom args)
    {
        return callAs(caller, commands(), "_vxcommand", {command, args});
    }

    std::string takeQueued() { return takeQueuedRequests(*player); }

    SecurityContext* remote = nullptr;
};

TEST_F(HostCommandApiTest, TheHostsOwnCommandsPassFromAnySandboxOthersNeedScriptingRights)
{
    ASSERT_TRUE(player->setAllowScriptAccess(CorePlayer::kScriptAccessNever));
    for (const char* command : {"quit", "exec", "allowscale", "fullscreen", "trapAllKeys"}) {
        EXPECT_EQ(send(remote, str(command), str("true")), "undefined") << command;
        EXPECT_EQ(takeQueued(), std::string("VXCommand:") + command + "|true;") << command;
    }
    const std::string refused =
        "SecurityError: Error #2149: Security sandbox violation: http://h.test/c.swf cannot make vxcommand calls "
        "to <unknown> (allowScriptAccess is never).";
    for (const char* command : {"Quit", "showmenu", "EXEC", "anything"}) {
        EXPECT_EQ(send(remote, str(command), str("x")), refused) << command;
        EXPECT_EQ(takeQueued(), "") << command;
    }
}

TEST_F(HostCommandApiTest, ARequestCarriesItsCallerAndWhetherThePlayerTrustsIt)
{
    SecurityContext* application = sandbox("app:/game.swf", kSandboxApplication);
    EXPECT_EQ(send(application, str("showmenu"), razuvez::nullObjectAtom), "undefined");
    URLRequest* request = player->urlRequests().head();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->url, "VXCommand:showmenu");
    EXPECT_EQ(request->target, "") << "no argument, no target";
    EXPECT_EQ(request->securityContext, application);
    EXPECT_EQ(request->trusted, player->isContextTrusted(application));
    takeQueued();

    EXPECT_EQ(send(remote, razuvez::nullObjectAtom, str("x")),
              "TypeError: Error #2007: Parameter command must be non-null.");
}

TEST_F(HostCommandApiTest, TheAuthoringClassesCheckTheirNamesThenRefuse)
{
    const Atom customActions = apiClassAtom(classes::kelvane_utils_CustomActions);
    const Atom xmlui = apiClassAtom(classes::kelvane_utils_XMLUI);
    // The errors package's instances carry Error's own name.
    const std::string authoring = "Error: Error #2013: Feature can only be used in Zephyl Authoring.";
    const std::string nullName = "TypeError: Error #2007: Parameter name must be non-null.";
    const Atom null = razuvez::nullObjectAtom;
    const struct {
        Atom receiver;
        const char* member;
        std::initializer_list<Atom> arguments;
        std::string raised;
    } cases[] = {
        {customActions, "installActions", {null, null}, nullName},
        {customActions, "installActions", {str("a"), null}, "TypeError: Error #2007: Parameter data must be non-null."},
        {customActions, "installActions", {str("a"), str("<x/>")}, authoring},
        {customActions, "uninstallActions", {null}, nullName},
        {customActions, "uninstallActions", {str("a")}, authoring},
        {customActions, "getActions", {null}, nullName},
        {customActions, "getActions", {str("a")}, authoring},
        {xmlui, "getProperty", {null}, authoring},
        {xmlui, "setProperty", {null, null}, authoring},
        {xmlui, "accept", {}, authoring},
        {xmlui, "cancel", {}, authoring},
    };
    for (const auto& c : cases)
        EXPECT_EQ(callAs(remote, c.receiver, c.member, c.arguments), c.raised) << c.member;
    EXPECT_EQ(getAs(remote, customActions, "actionsList"), authoring);
}

class HostCommandFunctionTest : public ScriptProbeFixture {};

TEST_F(HostCommandFunctionTest, ThePackageFunctionSendsAnEmptyArgumentByDefault)
{
    movie->setSecurityContext(player->defaultSecurityContext());
    EXPECT_EQ(callFunction("zephyl.system", "vxcommand", {str("quit")}), "undefined");
    EXPECT_EQ(callFunction("zephyl.system", "vxcommand", {str("exec"), str("tool")}), "undefined");
    EXPECT_EQ(takeQueuedRequests(*player), "VXCommand:quit|;VXCommand:exec|tool;");
}

} // namespace
} // namespace coreplayer::api
