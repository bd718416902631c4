// Which context a URL or a movie gets, which sandbox a new context's URL
// earns, and how later lookups with other versions or local kinds change it.

#include "SecurityFixture.h"

#include "player/core/vm/ScriptDomainSlots.h"
#include "player/net/security/SecurityUrls.h"

namespace coreplayer {
namespace {

using Table = SecurityContextTable;

// Adds nothing to the fixture but a suite name. Googletest builds a new fixture object for each
// test, so every test starts with an empty table and a host with default answers, and may reuse
// URLs that appear in others.
class SecurityTable : public SecurityFixture {};

TEST_F(SecurityTable, OnlyTheSettingsAddressAndPathsBelowItGetTheSettingsContext)
{
    const std::string address = Table::kSettingsManagerUrl;
    SecurityContext* settings = table->settingsContext();
    ASSERT_TRUE(settings->isTrustedDomain());
    EXPECT_EQ(7, settings->swfVersion());
    // The path is judged after its dot segments are resolved. Thus "sub/../panel.swf" stays below
    // the address, while "sub/../../x.swf" goes one level down and two up and falls outside.
    // Escaped dots count as dots in either case, and a leading blank is enough to lose the match.
    const struct {
        std::string url;
        bool settings;
    } cases[] = {
        {address, true},
        {address + "panel.swf", true},
        {address + "sub/../panel.swf?x=1", true},
        {address + "../x.swf", false},
        {address + "%2e%2E/x.swf", false},
        {address + "sub/../../x.swf", false},
        {"https://settings.vyr.invalid/managerx.swf", false},
        {"https://settings.vyr.invalid/other/manager/", false},
        {" " + address, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The predicate and both lookups have to agree on each URL. If one of them matched more
        // loosely than the others, a URL could get the trusted context by one route and an
        // ordinary one by another.
        EXPECT_EQ(c.settings, isSettingsManagerUrl(c.url.c_str(), Table::kSettingsManagerUrl));
        const UrlResolution url = urlOf(c.url.c_str());
        EXPECT_EQ(c.settings, table->contextForUrl(url, 9) == settings);
        EXPECT_EQ(c.settings, table->contextForMovie(url, 5, false, Table::kLocalWithNetwork, false) == settings);
        EXPECT_EQ(c.settings, table->contextForUrl(url, 9)->isTrustedDomain());
    }
}

// A context is found by its URL, and its version only ever goes up: 7 becomes 9 on the second
// request, and the request with 6 returns the same context still at 9.
TEST_F(SecurityTable, ALaterVersionRaisesAContextAndAnEarlierOneKeepsIt)
{
    SecurityContext* context = movie("http://v.example/m.swf", 7);
    EXPECT_EQ(7, context->swfVersion());
    EXPECT_EQ(context, movie("http://v.example/m.swf", 9));
    EXPECT_EQ(9, context->swfVersion());
    EXPECT_TRUE(context->exactSettings());
    EXPECT_EQ(context, movie("http://v.example/m.swf", 6));
    EXPECT_EQ(9, context->swfVersion());
    // In lookup-only mode a known address answers its context even for version 0 and leaves the
    // version alone. An unknown address answers null instead of getting a new context.
    EXPECT_EQ(context, table->findOrCreateContext(urlOf("http://v.example/m.swf"), 0, true, false, Table::kLookupOnly, false));
    EXPECT_EQ(nullptr, table->findOrCreateContext(urlOf("http://w.example/m.swf"), 9, true, false, Table::kLookupOnly, false));
}

// A request that conflicts with how a context was first set up answers null. It neither changes
// the context nor creates a second one for the URL, so callers of contextForMovie must be ready
// for null.
TEST_F(SecurityTable, LocalContentKeepsTheLocalKindItWasFirstGiven)
{
    ASSERT_NE(nullptr, movie("file:///k.swf", 9, Table::kLocalWithFile));
    EXPECT_EQ(nullptr, movie("file:///k.swf", 9, Table::kLocalWithNetwork));
    ASSERT_NE(nullptr, movie("file:///n.swf", 9, Table::kLocalWithNetwork));
    EXPECT_EQ(nullptr, movie("file:///n.swf", 9, Table::kLocalWithFile));
    ASSERT_NE(nullptr, movie("http://s.example/a.swf", 9));
    // Only the third argument differs from the request before it: the movie helper passes true for
    // version 9 and this call passes false. That difference alone makes the lookup answer null,
    // even for remote content.
    EXPECT_EQ(nullptr, table->contextForMovie(urlOf("http://s.example/a.swf"), 9, false, Table::kLocalWithFile, false));
}

TEST_F(SecurityTable, AProvisionalLocalWithFileContextCompletedForNetworkMovesToNewRecords)
{
    SecurityContext* page = table->contextForHostPage(urlOf("file:///host.swf"));
    ASSERT_TRUE(page->provisional());
    ASSERT_EQ(kSandboxLocalWithFile, page->sandboxType());
    // The record is kept for comparison because the completion below replaces it in the same
    // context object.
    SecurityDomainRecord* before = page->exactRecord();
    EXPECT_EQ(page, table->contextForHostPage(urlOf("file:///host.swf")));

    // While a context is provisional its local kind can still change. Callers holding the page
    // keep a valid pointer, but its domain records are exchanged: a record carries a sandbox type
    // of its own, so the local-with-file one cannot serve local-with-network content. Version 6
    // also gives the context a super record of the new type.
    EXPECT_EQ(page, movie("file:///host.swf", 6, Table::kLocalWithNetwork));
    EXPECT_FALSE(page->provisional());
    EXPECT_EQ(6, page->swfVersion());
    EXPECT_NE(before, page->exactRecord());
    EXPECT_EQ(kSandboxLocalWithNetwork, page->exactRecord()->sandboxType());
    ASSERT_NE(nullptr, page->superRecord());
    EXPECT_EQ(kSandboxLocalWithNetwork, page->superRecord()->sandboxType());
}

TEST_F(SecurityTable, Swf9LocalTrustedContentIsReclassifiedWhenNoLongerTrusted)
{
    host.trustedUrls.insert("file:///t.swf");
    SecurityContext* page = table->contextForHostPage(urlOf("file:///t.swf"));
    ASSERT_EQ(kSandboxLocalTrusted, page->sandboxType());
    // Trust is withdrawn between the host page and the movie. Completing the context asks the host
    // again, so the page drops to local-with-file, the kind the movie helper requests by default,
    // instead of keeping the trust it started with.
    host.trustedUrls.clear();
    EXPECT_EQ(page, movie("file:///t.swf", 9));
    EXPECT_EQ(kSandboxLocalWithFile, page->sandboxType());
    EXPECT_EQ(nullptr, page->superRecord());
}

TEST_F(SecurityTable, ClassifiesUrlsBySchemeEnforcementAndLegacyAction)
{
    // The legacy action counts only below SWF 8: with action 3 a file is trusted at version 7 but
    // stays local-with-file at 8, and at 7 the actions 0 and 2 do not give trust. The requested
    // local kind matters only for local URLs, and app-storage: is treated as local while app: is
    // the application.
    const struct {
        const char* url;
        int32_t version;
        int32_t localKind;
        int32_t legacyAction;
        int32_t sandbox;
    } cases[] = {
        {"http://a.example/m.swf", 9, Table::kLocalWithFile, 0, kSandboxRemote},
        {"rtmp://a.example/app", 9, Table::kLocalWithFile, 0, kSandboxRemote},
        {"app:/m.swf", 9, Table::kLocalWithFile, 0, kSandboxApplication},
        {"file:///a.swf", 9, Table::kLocalWithNetwork, 3, kSandboxLocalWithNetwork},
        {"file:///a.swf", 8, Table::kLocalWithFile, 3, kSandboxLocalWithFile},
        {"file:///a.swf", 7, Table::kLocalWithFile, 3, kSandboxLocalTrusted},
        {"file:///a.swf", 7, Table::kLocalWithFile, 2, kSandboxLocalWithFile},
        {"file:///a.swf", 7, Table::kLocalWithFile, 0, kSandboxLocalWithFile},
        {"app-storage:/a.swf", 9, Table::kLocalWithFile, 0, kSandboxLocalWithFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.url << " " << c.version << " " << c.localKind << " " << c.legacyAction);
        host.legacyAction = c.legacyAction;
        EXPECT_EQ(c.sandbox, table->classifyUrl(urlOf(c.url), c.version, c.localKind));
    }
    // The host's trust list overrides the requested local kind. The legacy action is still 0 from
    // the last row and has no share in this result.
    host.trustedUrls.insert("file:///trusted.swf");
    EXPECT_EQ(kSandboxLocalTrusted, table->classifyUrl(urlOf("file:///trusted.swf"), 9, Table::kLocalWithFile));
}

// The switch can be set until the first classification reads it. After that set(true) has no
// effect, so one run cannot judge some local content with enforcement and some without.
TEST_F(SecurityTable, LocalEnforcementFreezesAtTheFirstClassification)
{
    host.enforcement.set(false);
    EXPECT_EQ(kSandboxLocalTrusted, table->classifyUrl(urlOf("file:///a.swf"), 9, Table::kLocalWithFile));
    EXPECT_EQ(kSandboxLocalTrusted, table->classifyUrl(urlOf("app-storage:/a.swf"), 9, Table::kLocalWithFile));
    host.enforcement.set(true);
    EXPECT_TRUE(host.enforcement.frozen());
    EXPECT_FALSE(host.enforcement.isEnforced());
    // This URL was not classified before, so it is the switch that stays fixed and not just the
    // answers already given.
    EXPECT_EQ(kSandboxLocalTrusted, table->classifyUrl(urlOf("file:///b.swf"), 9, Table::kLocalWithFile));
}

TEST_F(SecurityTable, ExactRecordsTellHttpsFromHttp)
{
    SecurityContext* secure = movie("https://h.example/a.swf", 9);
    SecurityContext* plain = movie("http://h.example/b.swf", 9);
    EXPECT_NE(secure->exactRecord(), plain->exactRecord());
    EXPECT_EQ(secure->exactRecord(), movie("HTTPS://H.example/c.swf", 9)->exactRecord());
    // A leading blank and the wrappers jar:, feed: and blob: are looked through, also when nested.
    // Behind blob: the colon may be escaped, as in "blob:https%3a//", but without a wrapper
    // "https%3a//" does not count as https.
    const struct {
        const char* url;
        bool https;
    } cases[] = {
        {"https://h.example/", true},
        {" HTTPS://h.example/", true},
        {"jar:feed:https://h.example/", true},
        {"blob:https%3a//h.example/", true},
        {"feed:blob:https%3A//h.example/", true},
        {"https%3a//h.example/", false},
        {"http://h.example/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(c.https, isHttpsUrl(c.url));
    }
}

TEST_F(SecurityTable, ContextsAndRecordsOutliveTheTableDetached)
{
    SecurityContext* local = movie("file:///lwf.swf", 9);
    SecurityContext* remote = movie("http://a.example/m.swf", 9);
    // The collector scope is still open, so the contexts can be used after the table is gone. The
    // reset in TearDown then finds an empty pointer and does nothing.
    table.reset();
    EXPECT_EQ(nullptr, local->table());
    EXPECT_EQ(nullptr, local->exactRecord()->table());
    // Reporting is requested and the host has it switched on, yet nothing is recorded: the context
    // reaches the host through its table, which is now null. The decision still has to be a
    // refusal and must not fail.
    EXPECT_FALSE(local->canAccess(remote, true));
    EXPECT_TRUE(host.traces.empty());
    EXPECT_TRUE(host.dialogs.empty());
}

TEST_F(SecurityTable, ImportContextsAreNamedAfterBothHosts)
{
    SecurityContext* importer = movie("http://hosta.example/main.swf", 9);
    // The name takes the importer's address up to its host, the marker, and then the imported host
    // and path, so main.swf drops out. An imported "rtmp:hostb/x" works without slashes after the
    // scheme, but a URL that ends at its host gives no context on either side.
    const struct {
        const char* importerUrl;
        const char* importedUrl;
        const char* name; // null: no context
    } cases[] = {
        {"http://hosta.example/main.swf", "http://hostb.example/lib.swf", "http://hosta.example/[[IMPORT]]/hostb.example/lib.swf"},
        {"http://hosta.example/main.swf", "rtmp:hostb/x", "http://hosta.example/[[IMPORT]]/hostb/x"},
        {"http://hosta.example", "http://hostb.example/lib.swf", nullptr},
        {"http://hosta.example/main.swf", "http://hostb.example", nullptr},
        {"a:b/c", "http://hostb.example/lib.swf", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.importerUrl + std::string(" ") + c.importedUrl);
        SecurityContext* from = movie(c.importerUrl, 9);
        SecurityContext* context = table->importContext(from, urlOf(c.importedUrl), false);
        if (!c.name) {
            EXPECT_EQ(nullptr, context);
            continue;
        }
        ASSERT_NE(nullptr, context);
        EXPECT_STREQ(c.name, context->url().url().text());
        // The made-up name identifies the context, while the root URL record keeps the address the
        // content came from. The domain record is the importer's, so imported code acts in the
        // importer's domain and not in that of hostb.example.
        EXPECT_STREQ(c.importedUrl, context->rootUrlRecord().url().text());
        EXPECT_EQ(from->exactRecord(), context->exactRecord());
        EXPECT_EQ(nullptr, context->superRecord());
        EXPECT_TRUE(context->isScriptVersion3());
    }
    SecurityContext* first = table->importContext(importer, urlOf("http://hostb.example/lib.swf"), true);
    // The same importer and imported URL make the same name and so find the same context, even
    // though the last argument differs between the two calls.
    EXPECT_EQ(first, table->importContext(importer, urlOf("http://hostb.example/lib.swf"), false));
}

// The numbers do not restart for each parent: after 1, 2 and 3 below the movie, the context nested
// in number 3 gets 4. Names therefore stay distinct, and the root URL leads past all nested levels
// to the movie's address.
TEST_F(SecurityTable, DynamicContextsCountFromOneAndLeadBackToTheirParent)
{
    SecurityContext* parent = movie("http://p.example/m.swf", 9);
    const char* names[] = {"http://p.example/m.swf/[[DYNAMIC]]/1", "http://p.example/m.swf/[[DYNAMIC]]/2",
        "http://p.example/m.swf/[[DYNAMIC]]/3"};
    SecurityContext* last = nullptr;
    for (const char* name : names) {
        last = table->dynamicContext(parent, false, true);
        EXPECT_STREQ(name, last->url().url().text());
        EXPECT_EQ(parent, last->parent());
        EXPECT_EQ(parent->exactRecord(), last->exactRecord());
        EXPECT_STREQ("http://p.example/m.swf", last->rootUrlRecord().url().text());
    }
    // With true as the second argument the new context is URL-only. Its name is built on that of
    // the dynamic context above it.
    SecurityContext* nested = table->dynamicContext(last, true, true);
    EXPECT_STREQ("http://p.example/m.swf/[[DYNAMIC]]/3/[[DYNAMIC]]/4", nested->url().url().text());
    EXPECT_TRUE(nested->urlOnly());
    EXPECT_STREQ("http://p.example/m.swf", nested->rootUrlRecord().url().text());
}

// A clone has its source's URL but is hidden from lookups, so asking for that URL keeps returning
// the source. Sharing both records lets the clone reach its source. A context that is no clone
// names itself as its source, which spares callers a null check.
TEST_F(SecurityTable, ClonesShareTheRecordsAndAreNeverFoundByUrl)
{
    SecurityContext* source = movie("http://c.example/m.swf", 6);
    SecurityContext* clone = table->cloneContext(source);
    EXPECT_TRUE(clone->hidden());
    EXPECT_EQ(source, clone->cloneSource());
    EXPECT_EQ(source, source->cloneSource());
    EXPECT_EQ(source->exactRecord(), clone->exactRecord());
    EXPECT_EQ(source->superRecord(), clone->superRecord());
    EXPECT_EQ(source, table->contextForUrl(urlOf("http://c.example/m.swf"), 6));
    EXPECT_TRUE(clone->canAccess(source, false));
}

// A bare domain and a full URL lead to one record, the same one an http movie of that domain uses.
// Schemes other than web and ftp, here rtmp and file, answer null, which callers have to expect.
TEST_F(SecurityTable, PolicyRecordsAreExactRemoteRecordsOfWebAndFtpDomains)
{
    SecurityDomainRecord* web = table->policyRecordFor("p.example");
    ASSERT_NE(nullptr, web);
    EXPECT_TRUE(web->exact());
    EXPECT_EQ(kSandboxRemote, web->sandboxType());
    EXPECT_EQ(web, table->policyRecordFor("http://p.example/crossdomain.xml"));
    EXPECT_EQ(web, movie("http://p.example/m.swf", 9)->exactRecord());
    EXPECT_NE(nullptr, table->policyRecordFor("ftp://f.example/"));
    EXPECT_EQ(nullptr, table->policyRecordFor("rtmp://r.example/"));
    EXPECT_EQ(nullptr, table->policyRecordFor("file:///x"));
}

// The script core keeps one toplevel per exact domain in the record's slots.
TEST_F(SecurityTable, ContextsOfOneExactDomainShareTheirScriptSlots)
{
    SecurityContext* game = movie("http://a.example/game.swf", 10);
    SecurityContext* level = movie("http://a.example/level.swf", 10);
    SecurityContext* other = movie("http://b.example/game.swf", 10);
    ScriptDomainSlots* slots = game->exactRecord()->scriptSlots();
    ASSERT_NE(slots, nullptr);
    // Asking twice gives the same object, so the slots stay with the record and are not made anew
    // per call. New slots hold no toplevel yet.
    EXPECT_EQ(game->exactRecord()->scriptSlots(), slots);
    EXPECT_EQ(level->exactRecord()->scriptSlots(), slots);
    EXPECT_NE(other->exactRecord()->scriptSlots(), slots);
    EXPECT_EQ(slots->toplevel(), nullptr);
    EXPECT_FALSE(slots->keptOverReset());
}

} // namespace
} // namespace coreplayer

namespace coreplayer {
namespace {

TEST_F(SecurityTable, SandboxDomainsFollowTheContextsDomainSettings)
{
    SecurityContext* old = movie("http://www.a.example/old.swf", 6);
    SecurityContext* current = movie("http://www.a.example/new.swf", 10);
    SecurityContext* trusted = table->settingsContext();
    // Without the exact flag the context decides: SWF 6 content gets the parent domain and SWF 10
    // content the full host. The settings context gets the parent domain although its version is
    // 7, and so does a null context. User, password and port are dropped, and an address is never
    // cut to a parent.
    const struct {
        const char* url;
        const SecurityContext* context;
        bool exact;
        const char* domain;
    } cases[] = {
        {"file:///c/m.swf", current, true, "local"},
        {"http://www.a.example/x", old, false, "a.example"},
        {"http://www.a.example/x", old, true, "www.a.example"},
        {"http://www.a.example/x", current, false, "www.a.example"},
        {"http://www.a.example/x", trusted, false, "a.example"},
        {"http://www.a.example/x", nullptr, false, "a.example"},
        {"ftp://u:p@010.0.0.1:2121/f", old, false, "10.0.0.1"},
        {"rtmp://www.a.example/app", old, false, "a.example"},
        {"mailto:x@www.a.example", old, false, "mailto:x@www.a.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + (c.exact ? " exact" : ""));
        ZephylString out;
        urlOf(c.url).sandboxDomain(out, c.context, c.exact);
        EXPECT_STREQ(c.domain, out.text());
    }
}

} // namespace
} // namespace coreplayer
