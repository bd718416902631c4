// A file reference's download through the scripted save dialog: what the
// object hears and what stands at the chosen path, as a scripted stream
// delivers the answer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileReferenceFixture.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/net/file/DownloadLoader.h"

namespace coreplayer {
namespace {

// Each test queues the save dialog's answer, starts the download through begin(), then plays the
// server by scripting the stream and ticking with idle(). The movie sits on a.test like the
// default address, so tests that need a cross-domain policy check move the movie to z.test first.
class DownloadLoaderTest : public FileReferenceFixture {
protected:
    void SetUp() override
    {
        FileReferenceFixture::SetUp();
        player->seams().policyFileChecks = &checks;
        core->setSecurityContext(context("http://a.test/movie.swf"));
        // The path is named but no file is made there, so saved() stays false until a download
        // puts one in place.
        destination = folder.path() + "/saved.txt";
    }
    void TearDown() override
    {
        // The seams hold a plain pointer to a member of this class, so it is cleared while the
        // player still exists and before the member goes.
        player->seams().policyFileChecks = nullptr;
        FileReferenceFixture::TearDown();
    }

    // The dialog answered, the stream opened and started.
    void begin(const char* url = "http://a.test/files/data.txt")
    {
        dialogs.answerSave(destination);
        // A failed ASSERT returns from this helper and not from the test that called it, which is
        // also why begin() returns void.
        ASSERT_EQ(manager->download(*core, url, ""), FileReferenceManager::kDownloadStarted);
        idle(2);
        // Content of another domain waits for the target's policy file.
        if (!checks.held.empty())
            checks.answer(true);
        ASSERT_NE(host->lastStream, nullptr);
    }
    bool saved() const { return std::filesystem::exists(destination); }

    HeldPolicyChecks checks;
    std::string destination;
};

TEST_F(DownloadLoaderTest, FileAppearsOnlyAfterComplete)
{
    begin();
    stream().head(200, 11);
    stream().data("hello world");
    idle();
    EXPECT_FALSE(saved());
    stream().end();
    idle();
    EXPECT_TRUE(saved());
    EXPECT_EQ(vyr::test::fileContents(destination), "hello world");
    // Eleven bytes are too few for progress.
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"select", "open", "complete"}));
    EXPECT_EQ(core->activeOperation(), FileReferenceCore::kNoOperation);
}

TEST_F(DownloadLoaderTest, ProgressFromTwelveBytes)
{
    begin();
    stream().head(200, 20);
    // Twelve bytes arrive in the first tick and eight in the second, giving 12/20 and then 20/20,
    // which is told before "complete" although the end came in the same tick.
    stream().data("twelve bytes");
    idle();
    stream().data("and more");
    stream().end();
    idle();
    EXPECT_EQ(owner.heard,
              (std::vector<std::string>{"select", "open", "progress 12/20", "progress 20/20", "complete"}));
    EXPECT_EQ(vyr::test::fileContents(destination), "twelve bytesand more");
}

// Nothing received, or an HTTP error's body: no file, an I/O error.
TEST_F(DownloadLoaderTest, NothingCommittedWithoutAGoodAnswer)
{
    struct Case {
        const char* label;
        int32_t status;
        const char* body;
    };
    const Case cases[] = {{"nothing received", 200, ""}, {"404 with a body", 404, "not here"},
                          {"500 with a body", 500, "broken"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        owner.heard.clear();
        begin();
        // The announced length matches the body, 8 for "not here" and 0 for the empty one, so the
        // failure does not come from a length mismatch.
        stream().head(c.status, int32_t(std::string(c.body).size()));
        if (*c.body)
            stream().data(c.body);
        stream().end();
        idle();
        EXPECT_FALSE(saved());
        // The partial file beside the destination has to be gone as well.
        EXPECT_FALSE(std::filesystem::exists(destination + ".part"));
        EXPECT_EQ(owner.heard,
                  (std::vector<std::string>{"select", "open", "ioError 2038 http://a.test/files/data.txt"}));
    }
}

TEST_F(DownloadLoaderTest, RedirectHoldsBytesUntilItsCheck)
{
    core->setSecurityContext(context("http://z.test/movie.swf"));
    begin();
    ASSERT_TRUE(stream().redirectTo(302, "http://a.test/moved.txt"));
    // The first check, for a.test from a z.test movie, was answered and removed in begin(), so the
    // one held here belongs to the redirect.
    ASSERT_EQ(checks.held.size(), 1u);
    stream().head(200, 24);
    stream().data("held while checked, ");
    stream().data("then");
    // The stream ends while the check is pending: the end waits for it.
    stream().end();
    idle();
    EXPECT_FALSE(saved());
    checks.answer(true);
    idle();
    EXPECT_EQ(vyr::test::fileContents(destination), "held while checked, then");
    // The two pieces of 20 and 4 bytes waited together, so one progress line covers them.
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"select", "open", "progress 24/24", "complete"}));
}

TEST_F(DownloadLoaderTest, RefusedRedirectIsASecurityError)
{
    core->setSecurityContext(context("http://z.test/movie.swf"));
    begin();
    ASSERT_TRUE(stream().redirectTo(302, "http://a.test/moved.txt"));
    stream().data("secret");
    checks.answer(false);
    idle();
    EXPECT_FALSE(saved());
    ASSERT_EQ(owner.heard.size(), 2u);
    // The texts are the movie's address and the address first asked for, not the redirect's
    // target.
    EXPECT_EQ(owner.heard[1], "securityError 2048 http://z.test/movie.swf http://a.test/files/data.txt");
}

TEST_F(DownloadLoaderTest, CancelledDownloadTellsNothingMore)
{
    begin();
    stream().head(200, 100);
    stream().data("partial bytes here");
    // No tick runs between the 18 bytes and the cancel, so progress that a tick would have told
    // must stay unheard.
    core->cancel();
    idle();
    EXPECT_FALSE(saved());
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"select", "open"}));
}

} // namespace
} // namespace coreplayer
