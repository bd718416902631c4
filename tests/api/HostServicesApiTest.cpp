#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "player/core/vm/PlayerHostServices.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {
namespace {

// Answers every question with its own setting and records what it was asked.
class RecordingHostServices final : public PlayerHostServices {
public:
    void initNativeWindow(PlayerToplevel* toplevel, razuvez::VmObject* window, razuvez::VmObject* initOptions,
                          bool isInitial) override
    {
        asked.push_back("initNativeWindow");
        askedBy = toplevel;
        openedWindow = window;
        openedOptions = initOptions;
        initial = isInitial;
    }
    bool supportsOrientationChange(PlayerToplevel* toplevel) override { return answer("orientation", toplevel); }
    bool isWorkerDomainSupported(PlayerToplevel* toplevel) override { return answer("workerDomain", toplevel); }
    bool isWorkerSupported(PlayerToplevel* toplevel) override { return answer("worker", toplevel); }

    bool answers = false;
    std::vector<std::string> asked;
    PlayerToplevel* askedBy = nullptr;
    razuvez::VmObject* openedWindow = nullptr;
    razuvez::VmObject* openedOptions = nullptr;
    bool initial = false;

private:
    bool answer(const char* question, PlayerToplevel* toplevel)
    {
        asked.push_back(question);
        askedBy = toplevel;
        return answers;
    }
};

class HostServicesApiTest : public ApiCallFixture {
protected:
    void TearDown() override
    {
        toplevel->setHostServices(nullptr);
        core->setDefaultHostServices(nullptr);
        ApiCallFixture::TearDown();
    }

    razuvez::Atom classOf(uint32_t classId) { return toplevel->apiClass(classId)->toAtom(); }

    // What script reads of each host question, in the order of the rows.
    std::vector<razuvez::Atom> readAnswers()
    {
        return {get(classOf(classes::zephyl_system_Worker), "isSupported"),
                get(classOf(classes::zephyl_system_WorkerDomain), "isSupported"),
                get(classOf(classes::zephyl_display_Stage), "supportsOrientationChange")};
    }

    RecordingHostServices own;
    RecordingHostServices playerDefault;
};

TEST_F(HostServicesApiTest, TheToplevelsOwnServicesAnswerBeforeThePlayersDefault)
{
    player->versions().apiVersion = 66;
    const std::vector<razuvez::Atom> builtIn = readAnswers();
    EXPECT_EQ(builtIn[0], razuvez::trueAtom) << "the API library's own answer: workers from API version 49";

    own.answers = true;
    playerDefault.answers = false;
    core->setDefaultHostServices(&playerDefault);
    const std::vector<razuvez::Atom> allFalse(3, razuvez::falseAtom);
    EXPECT_EQ(readAnswers(), allFalse);
    EXPECT_EQ(playerDefault.asked, (std::vector<std::string>{"worker", "workerDomain", "orientation"}));
    EXPECT_EQ(playerDefault.askedBy, toplevel);

    toplevel->setHostServices(&own);
    EXPECT_EQ(readAnswers(), std::vector<razuvez::Atom>(3, razuvez::trueAtom));
    EXPECT_EQ(own.asked.size(), 3u);
    EXPECT_EQ(playerDefault.asked.size(), 3u) << "the default is not asked while the toplevel has its own";

    toplevel->setHostServices(nullptr);
    core->setDefaultHostServices(nullptr);
    EXPECT_EQ(readAnswers(), builtIn);
}

TEST_F(HostServicesApiTest, ANewNativeWindowIsOpenedByTheHostServices)
{
    toplevel->setHostServices(&own);
    razuvez::Atom options[1] = {classOf(classes::zephyl_display_NativeWindowInitOptions)};
    const razuvez::Atom initOptions = razuvez::atomObject(options[0])->construct(0, options);
    razuvez::Atom argv[2] = {classOf(classes::zephyl_display_NativeWindow), initOptions};
    const RaisedError error = raised([&] { razuvez::atomObject(argv[0])->construct(1, argv); });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(own.asked, std::vector<std::string>{"initNativeWindow"});
    EXPECT_EQ(own.askedBy, toplevel);
    EXPECT_EQ(own.openedOptions, razuvez::atomObject(initOptions));
    ASSERT_NE(own.openedWindow, nullptr);
    EXPECT_TRUE(own.initial);
}

} // namespace
} // namespace coreplayer::api
