// The context loaded content gets by its Loader's security-domain mode, and
// when it needs a script domain of its own.

#include <string>

#include "SecurityFixture.h"
#include "player/net/security/LoadedContentContext.h"

namespace coreplayer {
namespace {

// LoadedContentContext::choose is run against a SecurityContextTable, and the returned context is
// identified by its URL. Depending on the mode and the two hosts, that is the content's own URL,
// an import URL under the Loader's host, or a dynamic URL under the Loader's own.
// needsOwnApplicationDomain is then asked about the chosen context and the Loader's, so it judges
// the result of the choice and not the raw content URL. A null return is how choose refuses.
class LoadedContentContextTest : public SecurityFixture {};

TEST_F(LoadedContentContextTest, ModeAndDomainsChooseOwnImportedOrDynamicContexts)
{
    struct Case {
        const char* name;
        const char* loaderUrl;
        const char* contentUrl;
        int32_t mode;
        const char* contextUrl;
        bool ownApplicationDomain;
    };
    const Case cases[] = {
        {"own domain, another host", "http://a.example/main.swf", "http://b.example/pic.png", LoadedContent::kOwnDomain,
         "http://b.example/pic.png", true},
        {"own domain, the Loader's host", "http://a.example/main.swf", "http://a.example/pic.png", LoadedContent::kOwnDomain,
         "http://a.example/pic.png", false},
        {"https content of the Loader's http host", "http://a.example/main.swf", "https://a.example/pic.png",
         LoadedContent::kOwnDomain, "https://a.example/pic.png", true},
        {"into the Loader's domain from another host", "http://a.example/main.swf", "http://b.example/lib/pic.png",
         LoadedContent::kLoaderDomain, "http://a.example/[[IMPORT]]/b.example/lib/pic.png", false},
        {"into the Loader's domain from its own host", "http://a.example/main.swf", "http://a.example/pic.png",
         LoadedContent::kLoaderDomain, "http://a.example/pic.png", false},
        {"made at run time", "http://a.example/main.swf", "http://b.example/pic.png", LoadedContent::kDynamicContent,
         "http://a.example/main.swf/[[DYNAMIC]]/1", false},
        {"without a Loader", nullptr, "http://b.example/pic.png", LoadedContent::kLoaderDomain, "http://b.example/pic.png", false},
        {"a local file into a local Loader's domain", "file:///app/main.swf", "file:///app/pic.png", LoadedContent::kOwnDomain,
         "file:///app/pic.png", false},
    };
    for (const Case& c : cases) {
        // Each row gets a fresh table, because several rows share the same Loader URL and must not
        // meet contexts left by an earlier row.
        table = std::make_unique<SecurityContextTable>(gc, &host);
        SecurityContext* loader = c.loaderUrl ? movie(c.loaderUrl, 10) : nullptr;
        const UrlResolution url = urlOf(c.contentUrl);
        SecurityContext* content = LoadedContentContext::choose(*table, {url, 10, true, false, c.mode, loader});
        // The lines below dereference content, so a null has to end the test here.
        ASSERT_NE(content, nullptr) << c.name;
        EXPECT_STREQ(content->url().url().text(), c.contextUrl) << c.name;
        EXPECT_EQ(LoadedContentContext::needsOwnApplicationDomain(content, loader), c.ownApplicationDomain) << c.name;
        if (c.mode == LoadedContent::kDynamicContent) {
            // Dynamic content must also be linked to the Loader's context as its parent, which its
            // URL alone would not prove.
            EXPECT_EQ(content->parent(), loader) << c.name;
        }
    }
}

TEST_F(LoadedContentContextTest, NoContextWithoutAnImportNameOrWhenTheTableRefuses)
{
    SecurityContext* bareHost = movie("http://a.example", 10);
    const UrlResolution other = urlOf("http://b.example/pic.png");
    EXPECT_EQ(LoadedContentContext::choose(*table, {other, 10, true, false, LoadedContent::kLoaderDomain, bareHost}), nullptr)
        << "a Loader's URL without a '/' after its host names no import";

    const UrlResolution olderUrl = urlOf("http://a.example/old.swf");
    // The URL's context is made first, with false as the third argument, and the content then asks
    // for the same URL with true. The order matters: the refusal depends on the earlier context
    // being there.
    SecurityContext* older = table->contextForMovie(olderUrl, 10, false, SecurityContextTable::kLocalWithFile, false);
    EXPECT_EQ(LoadedContentContext::choose(*table, {olderUrl, 10, true, false, LoadedContent::kOwnDomain, older}), nullptr)
        << "the URL's context runs the other script kind";
}

TEST_F(LoadedContentContextTest, OnlyLocalContentAskingForTheNetworkIsLocalWithNetwork)
{
    EXPECT_EQ(LoadedContentContext::localKind(urlOf("file:///a/b.swf"), true), SecurityContextTable::kLocalWithNetwork);
    EXPECT_EQ(LoadedContentContext::localKind(urlOf("file:///a/b.swf"), false), SecurityContextTable::kLocalWithFile);
    // Content from the network gets kLocalWithFile even when it asks for the network, so that
    // value alone does not show that content is local.
    EXPECT_EQ(LoadedContentContext::localKind(urlOf("http://a.example/b.swf"), true), SecurityContextTable::kLocalWithFile);
}

} // namespace
} // namespace coreplayer
