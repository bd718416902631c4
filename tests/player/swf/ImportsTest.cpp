// Characters shared between older-engine movies: the exporter's names, the
// importer's placeholders, the wait for an exporter that has not loaded with
// the importer's actions held meanwhile, the policy check between the two
// movies, and the cases that import nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/core/player/PlayerMovie.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/swf/ActionList.h"
#include "player/swf/MovieScriptSide.h"
#include "player/swf/TagTestSupport.h"
#include "player/swf/TimelineScriptObject.h"

namespace coreplayer::test {
namespace {

// Both addresses share a folder and a host. The relative "lib.swf" of the import tags therefore
// resolves to this one, and no policy check stands in the way. Tests that want the check use
// another host.
constexpr const char* kLibraryUrl = "http://content.test/lib.swf";
constexpr const char* kMainUrl = "http://content.test/main.swf";

// The exporter: shape 3 under "box", shape 4 unexported, and the
// DoInitAction of sprite 5.
std::string exporterText(int32_t version)
{
    // Sprite 5 is exported as "clip" and has the init action, while shape 3 is exported as "box".
    // The action is two bytes long, the length that a later test finds in the queue.
    return "movie version " + std::to_string(version)
           + "\nshape 3\n fill solid #ff0000\n move 0 0\n fill1 1\n to 20 0\n to 20 20\n to 0 0\nend\n"
             "shape 4\n fill solid #00ff00\n move 0 0\n fill1 1\n to 20 0\n to 20 20\n to 0 0\nend\n"
             "sprite 5\n frame\nend\nexport 3 \"box\" 5 \"clip\"\ndo_init_action 5 hex:0700\nframe\n";
}

// The older engine's object of a timeline, with the sandbox its actions run in.
class HeldTestObject : public TimelineScriptObject {
public:
    SecurityContext* securityContext() const override { return context; }
    uint32_t handledEvents() const override { return 0; }
    // Filled in by levelMovie with the movie's own context. The object only points to it and does
    // not own it.
    SecurityContext* context = nullptr;
};

// Policy checks kept until the test answers them.
class HeldPolicyChecks : public PolicyFileChecks {
public:
    // Gives back the references of checks that a test left unanswered.
    ~HeldPolicyChecks() override
    {
        for (PolicyCheckRequest* check : held)
            check->release();
    }
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        // The check is answered after this call has returned, so it needs a reference of its own
        // until then. answer or the destructor releases it.
        request.retain();
        held.push_back(&request);
    }
    void loadPolicyFile(const char*, SecurityContext*) override {}
    void answer(bool allowed)
    {
        for (PolicyCheckRequest* check : held) {
            // Completing comes before the release, which may drop the last reference to the
            // request.
            check->complete(allowed);
            check->release();
        }
        held.clear();
    }
    std::vector<PolicyCheckRequest*> held;
};

// Plays the exporter and the importer as movies on the player's level chain. The exporter's tags
// are run first to give it names, then the importer's are dispatched, and the results are read
// from its characters, its pending import and the player's action lists.
class ImportsTest : public TagFixture {
protected:
    void TearDown() override
    {
        player->setMovies(nullptr);
        // A test's HeldPolicyChecks is local to its body and already gone here, so the player must
        // not keep a pointer to it while the base class tears down.
        player->seams().policyFileChecks = nullptr;
        TagFixture::TearDown();
    }

    SecurityContext* contextFor(const char* url, int32_t version)
    {
        return player->securityContexts().contextForMovie(UrlResolution::fromString(url, nullptr), version, version >= 9,
                                                          SecurityContextTable::kLocalWithFile, false);
    }

    // A movie of the player's level chain, loaded from the URL; its
    // timeline's actions run in its sandbox.
    ScriptPlayer* levelMovie(const std::string& text, const char* url, int32_t level, int32_t version, bool complete)
    {
        ScriptPlayer* loaded = arrive(text);
        loaded->setUrl(url);
        // Given before any tag runs, because importing compares the sandboxes of the two movies.
        loaded->setSecurityContext(contextFor(url, version));
        // The vector owns the object and the movie is given a bare pointer, so the object stays
        // until the fixture goes.
        objects.emplace_back(std::make_unique<HeldTestObject>());
        objects.back()->context = loaded->securityContext();
        loaded->setScriptObject(objects.back().get());
        // With complete false the load stays open, and the test ends it later by calling
        // loadComplete itself.
        if (complete)
            loaded->loadComplete(true, version);
        PlayerMovie& side = loaded->scriptSide();
        side.level = level;
        // The new movie is put at the head of the chain and points to the former head, so the
        // movie added last is met first.
        side.nextMovie = player->movies();
        player->setMovies(&side);
        return loaded;
    }
    // The exporter, its tags run: its names are given.
    ScriptPlayer* exporter(int32_t level = PlayerLoadState::kFirstImportLevel, int32_t version = 6)
    {
        ScriptPlayer* library = levelMovie(exporterText(version), kLibraryUrl, level, version, true);
        // An exporter's names exist only once its export tag has been run, hence the full dispatch
        // and the check for "box" after it.
        EXPECT_EQ(dispatchAll(*library), TagDispatcher::kEnded);
        EXPECT_NE(library->findExport("box"), nullptr);
        // Running the exporter queued its own init action. Clearing the list leaves the later
        // counts with only what an import adds.
        player->actionLists().init->clear();
        return library;
    }
    ScriptPlayer* importer(const std::string& body, int32_t version = 6, const char* url = kMainUrl)
    {
        // An importer sits at level 0 with its load complete, so whatever makes it wait comes from
        // the import itself.
        return levelMovie("movie version " + std::to_string(version) + "\n" + body, url, 0, version, true);
    }

    std::vector<std::unique_ptr<HeldTestObject>> objects;
};

TEST_F(ImportsTest, ALoadedExportersNamesBecomePlaceholdersOfTheImporter)
{
    ScriptPlayer* library = exporter();
    // One import tag meets three situations: id 3 is free and its name is exported, id 9 is
    // already defined, and id 6 names something the exporter does not have and is defined only
    // after the tag.
    ScriptPlayer* main = importer("shape 9\n fill solid #0000ff\n move 0 0\n fill1 1\n to 20 0\n to 0 20\n to 0 0\nend\n"
                                  "import \"lib.swf\" 3 \"box\" 9 \"box\" 6 \"nothing\"\n"
                                  "shape 6\n fill solid #0000ff\n move 0 0\n fill1 1\n to 20 0\n to 0 20\n to 0 0\nend\n"
                                  "frame\n");
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kEnded);

    SCharacter* placeholder = main->findCharacter(3);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder, library->findCharacter(3)) << "followed to the exporter's record";
    ASSERT_NE(main->findCharacter(9), nullptr);
    EXPECT_EQ(main->findCharacter(9)->movie, main) << "a defined id is kept";
    ASSERT_NE(main->findCharacter(6), nullptr) << "an unexported name leaves the id free for a definition";
    EXPECT_EQ(main->findCharacter(6)->movie, main);
    ASSERT_NE(main->findExport("box"), nullptr) << "re-exported under its name";
    // The importer's entry points to the exporter's character, so a third movie importing "box"
    // from here would reach the same record.
    EXPECT_EQ(main->findExport("box")->importTarget, library->findCharacter(3));
    // A level of -1 means that no import is being waited for.
    EXPECT_EQ(main->pendingImport().level, -1);
    EXPECT_EQ(player->actionLists().init->count(), 1) << "the exporter's DoInitAction";
}

TEST_F(ImportsTest, ActionsWaitInTheHoldUntilTheExporterCompletesAndItsCheckAnswers)
{
    HeldPolicyChecks checks;
    player->seams().policyFileChecks = &checks;
    // One action stands on each side of the import tag. The first shows that earlier actions are
    // held back too, the second that the timeline stops at the tag.
    ScriptPlayer* main = importer("do_action hex:0600\nimport \"http://other.test/lib.swf\" 3 \"box\"\n"
                                  "do_action hex:0700\nframe\n");
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kWaiting);
    EXPECT_EQ(main->pendingImport().level, PlayerLoadState::kFirstImportLevel) << "the exporter loads into a level of its own";
    EXPECT_EQ(player->actionLists().frame->count(), 0);
    EXPECT_EQ(main->heldActions(ScriptThread::kHeldFrame)->count(), 1) << "the action before the tag";
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kWaiting) << "no exporter yet";

    // The exporter now exists and has given its names, but its load is left open to show that
    // names alone do not end the wait.
    ScriptPlayer* library = levelMovie(exporterText(6), "http://other.test/lib.swf", PlayerLoadState::kFirstImportLevel, 6, false);
    EXPECT_EQ(dispatchAll(*library), TagDispatcher::kEnded);
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kWaiting) << "the exporter's load has not completed";
    library->loadComplete(true, 6);
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kWaiting) << "the policy check of the other domain";
    ASSERT_EQ(checks.held.size(), 1u);
    EXPECT_TRUE(main->importCheckPending());
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kWaiting);
    // The importer was dispatched twice while the check was open. A second request here would mean
    // that each dispatch asks again.
    EXPECT_EQ(checks.held.size(), 1u) << "one check while it waits";

    // Removes the init action that the exporter queued for itself while its tags ran.
    player->actionLists().init->clear();
    // The answer itself finishes the import and frees the held action, before the importer is
    // dispatched again. The next dispatch then only runs the tags that are left.
    checks.answer(true);
    EXPECT_EQ(player->actionLists().frame->count(), 1) << "released at the answer";
    ASSERT_NE(library->findCharacter(3), nullptr);
    EXPECT_EQ(main->findCharacter(3), library->findCharacter(3));
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kEnded);
    EXPECT_EQ(player->actionLists().frame->count(), 2) << "the action after the tag, in its turn";
}

TEST_F(ImportsTest, ARefusedCheckReleasesTheActionsAndImportsNothing)
{
    HeldPolicyChecks checks;
    player->seams().policyFileChecks = &checks;
    // Loaded completely before the importer starts, so the policy check is the only thing left to
    // wait for.
    ScriptPlayer* library = levelMovie(exporterText(6), "http://other.test/lib.swf", PlayerLoadState::kFirstImportLevel, 6, true);
    EXPECT_EQ(dispatchAll(*library), TagDispatcher::kEnded);
    player->actionLists().init->clear();
    ScriptPlayer* main = importer("do_action hex:0600\nimport \"http://other.test/lib.swf\" 3 \"box\"\nframe\n");
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kWaiting);
    checks.answer(false);
    EXPECT_EQ(main->findCharacter(3), nullptr);
    // A refusal drops the import but not the action held meanwhile, and the timeline then runs to
    // its end.
    EXPECT_EQ(player->actionLists().frame->count(), 1);
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kEnded);
}

TEST_F(ImportsTest, TheVersionsAndTagsThatImportNothingLetTheTimelineRunOn)
{
    const struct {
        const char* name;
        int32_t version;
        std::string tags;
    } cases[] = {
        {"ImportAssets2 that asks no load", 6, "import version 2 \"lib.swf\" 3 \"box\" reserved 0 0\n"},
        {"ImportAssets in a SWF 8 movie", 8, "import \"lib.swf\" 3 \"box\"\n"},
        {"an empty URL", 6, "import \"\" 3 \"box\"\n"},
        {"a URL the access rule refuses", 6, "import \"file:///tmp/lib.swf\" 3 \"box\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The action before the import shows whether anything was held: it has to reach the
        // player's frame list at once.
        ScriptPlayer* main = importer("do_action hex:0600\n" + c.tags + "frame\n", c.version);
        EXPECT_EQ(dispatchAll(*main), TagDispatcher::kEnded);
        EXPECT_EQ(main->pendingImport().level, -1);
        EXPECT_EQ(main->findCharacter(3), nullptr);
        EXPECT_EQ(player->actionLists().frame->count(), 1) << "nothing held";
        // The cases share one player, so its action list and its chain of movies are emptied for
        // the next.
        player->actionLists().frame->clear();
        player->setMovies(nullptr);
    }
}

TEST_F(ImportsTest, ASwf8MovieReadsImportAssets2PastItsReservedBytes)
{
    ScriptPlayer* library = exporter(PlayerLoadState::kFirstImportLevel, 8);
    // In version 8 the older form of the tag imports nothing, as the test above shows, so the same
    // names are asked for with version 2 of the tag.
    ScriptPlayer* main = importer("import version 2 \"lib.swf\" 3 \"box\"\nframe\n", 8);
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kEnded);
    ASSERT_NE(main->findCharacter(3), nullptr);
    EXPECT_EQ(main->findCharacter(3), library->findCharacter(3));
}

// The reserved bytes belong to the tag, not to the version: a SWF 7
// movie's ImportAssets2 is read past them too.
TEST_F(ImportsTest, ASwf7MoviesImportAssets2IsReadPastItsReservedBytes)
{
    ScriptPlayer* library = exporter(PlayerLoadState::kFirstImportLevel, 7);
    // Two names in one tag make the reading stricter: starting at the wrong byte would spoil the
    // count and the ids that follow it.
    ScriptPlayer* main = importer("import version 2 \"lib.swf\" 3 \"box\" 4 \"clip\"\nframe\n", 7);
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kEnded);
    ASSERT_NE(main->findCharacter(3), nullptr);
    EXPECT_EQ(main->findCharacter(3), library->findCharacter(3));
    // The ids on the two sides need not match. The name "clip" joins the importer's 4 to the
    // exporter's 5.
    EXPECT_EQ(main->findCharacter(4), library->findCharacter(5));
    EXPECT_FALSE(player->life().aborting);
}

TEST_F(ImportsTest, TwoImportersQueueTheExportersInitActionsOnceEach)
{
    exporter();
    // The same exporter is named in two tags of one importer, and its init action is still queued
    // for that importer only once.
    ScriptPlayer* first = importer("import \"lib.swf\" 3 \"box\"\nimport \"lib.swf\" 5 \"clip\"\nframe\n");
    ScriptPlayer* second = importer("import \"lib.swf\" 5 \"clip\"\nframe\n", 6, "http://content.test/second.swf");
    EXPECT_EQ(dispatchAll(*first), TagDispatcher::kEnded);
    EXPECT_EQ(player->actionLists().init->count(), 1) << "one importer, one table";
    EXPECT_EQ(dispatchAll(*second), TagDispatcher::kEnded);
    ASSERT_EQ(player->actionLists().init->count(), 2);
    // The queue keeps the order of the imports, and each entry runs on the importer, not on the
    // exporter that holds the action's bytes.
    EXPECT_EQ(player->actionLists().init->head()->target, first);
    EXPECT_EQ(player->actionLists().init->tail()->target, second);
    EXPECT_EQ(player->actionLists().init->tail()->length, 2) << "the body after the sprite id";
}

TEST_F(ImportsTest, OlderMoviesCompleteAtOnceOnlyFromOlderExporters)
{
    const struct {
        int32_t importerVersion;
        int32_t exporterVersion;
        bool imported;
    } cases[] = {{5, 5, true}, {5, 6, false}, {6, 5, true}};
    // A version 5 importer gets nothing from a version 6 exporter, yet its timeline still ends
    // rather than waits. The other way round, and between two of version 5, the import succeeds.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.importerVersion) + " from " + std::to_string(c.exporterVersion));
        ScriptPlayer* library = exporter(PlayerLoadState::kFirstImportLevel, c.exporterVersion);
        ScriptPlayer* main = importer("import \"lib.swf\" 3 \"box\"\nframe\n", c.importerVersion);
        EXPECT_EQ(dispatchAll(*main), TagDispatcher::kEnded);
        EXPECT_EQ(main->findCharacter(3), c.imported ? library->findCharacter(3) : nullptr);
        // Empties the chain, so that the next case finds its own exporter at the library's address
        // and not this one.
        player->setMovies(nullptr);
    }
}

// Two movies that import from each other wait for each other: the question
// ends instead of going round for ever.
TEST_F(ImportsTest, MoviesImportingFromEachOtherWaitWithoutEnd)
{
    // Both loads are left open at first, so that each movie reaches its import tag before the
    // other could be complete.
    ScriptPlayer* library = levelMovie("movie version 6\nimport \"main.swf\" 1 \"x\"\nframe\n", kLibraryUrl,
                                       PlayerLoadState::kFirstImportLevel, 6, false);
    ScriptPlayer* main = levelMovie("movie version 6\nimport \"lib.swf\" 3 \"box\"\nframe\n", kMainUrl, 0, 6, false);
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kWaiting);
    EXPECT_EQ(dispatchAll(*library), TagDispatcher::kWaiting);
    main->loadComplete(true, 6);
    library->loadComplete(true, 6);
    // Both loads are complete now, but each timeline still stands at its import tag. The dispatch
    // has to return kWaiting rather than follow the circle, and the player must not be aborting
    // afterwards.
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kWaiting);
    EXPECT_EQ(dispatchAll(*library), TagDispatcher::kWaiting);
    EXPECT_FALSE(player->life().aborting);
}

// A script-3 movie importing from an older-engine one is told once, and
// then runs on without the import.
TEST_F(ImportsTest, AScript3ImporterHearsSecurityError2125OnceAndRunsOn)
{
    exporter();
    ScriptPlayer* main = importer("file_attributes 0x08\nimport version 2 \"lib.swf\" 3 \"box\"\nframe\nframe\n", 10);
    // Set before the first dispatch, since the import tag is judged by what kind of script the
    // importer runs.
    main->setRunsScript3(true);
    class ImportLink : public RecordingLoaderLink {
    public:
        void dispatchImportRefused(const char* importerUrl, const char* exporterUrl) override
        {
            // Adds the refusal to the inherited list of events, so that one comparison checks both
            // its addresses and that nothing else was reported.
            events.push_back(std::string("import refused ") + importerUrl + " " + exporterUrl);
        }
    } link;
    main->setLoaderLink(&link);
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kEnded);
    // The second dispatch shows that the refusal is not reported again.
    EXPECT_EQ(dispatchAll(*main), TagDispatcher::kEnded);
    EXPECT_EQ(link.events, std::vector<std::string>{std::string("import refused ") + kMainUrl + " " + kLibraryUrl});
    EXPECT_EQ(main->pendingImport().level, -1);
    EXPECT_EQ(main->findCharacter(3), nullptr);
    // The link is local to this test, while the movie lives on until the fixture is torn down.
    main->setLoaderLink(nullptr);
}


// A reader of movie bytes outside any player (the fuzz targets' kind) lives
// on the stack, not in the collector's pages: making and resetting it must
// not reach the collector through the import wait it never started.
TEST(ImportWaitTest, AMovieOutsideThePlayerIsMadeAndResetWithoutTheCollector)
{
    // Made with a null player, so neither the constructor nor reset can count on one being there.
    ScriptPlayer movie(nullptr);
    movie.reset();
    // There is no value to compare: the test passes by getting here, through construction and
    // reset.
    SUCCEED();
}
} // namespace
} // namespace coreplayer::test
