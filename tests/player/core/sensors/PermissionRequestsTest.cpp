// Which permissions content holds, and how the requests that wait for the
// user are answered: one prompt per kind, every waiting request of the kind
// answered in order, the answers carried from the prompt's thread to the
// main run loop.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/permissions/PermissionBackend.h"
#include "host/runloop/Sleeper.h"
#include "host/uikit/DeviceProfile.h"
#include "player/core/sensors/PermissionManager.h"
#include "tests/player/core/RecordingPlayer.h"

namespace coreplayer {
namespace {

using Medium = host::PermissionBackend::Medium;
constexpr int32_t kUnknown = PermissionManager::kUnknownString;
constexpr int32_t kGranted = PermissionManager::kGrantedString;
constexpr int32_t kDenied = PermissionManager::kDeniedString;
// A kind outside the manager's named ones. It is granted to older content like the rest, but from
// the asking version on it stays undecided and brings up no prompt.
constexpr int32_t kUnlisted = 999;

// A user who has decided nothing yet and answers each prompt from a thread of
// its own after a while.
class ThreadedPrompts : public host::PermissionBackend {
public:
    static constexpr uint32_t kDelayMs = 40;

    // Destroying a std::thread that is still joinable ends the process, so the workers are joined
    // even when a test leaves early.
    ~ThreadedPrompts() override { join(); }

    // The status stays undecided even after an answer was given, so a later request for the same
    // kind has to prompt again. The test that asks from inside its answer relies on this.
    int32_t authorizationStatus(Medium) override { return kNotDetermined; }
    bool requestAccess(Medium medium, Answer answer) override
    {
        prompts.push_back(medium);
        // The map is read here, on the asking thread, so the worker never touches it. A medium the
        // test did not set is inserted as false and counts as refused.
        const bool granted = grants[medium];
        // Both captures are copies, because the parameters are gone by the time the worker wakes
        // after its 40 ms.
        workers.emplace_back([answer, granted] {
            host::Sleeper::current().sleepMs(kDelayMs);
            answer(granted);
        });
        return true;
    }
    void join()
    {
        for (std::thread& worker : workers)
            worker.join();
        // Joining a thread twice throws, and join runs from answerPrompts, TearDown and the
        // destructor. Emptying the list makes the repeated calls do nothing.
        workers.clear();
    }

    std::map<Medium, bool> grants;
    std::vector<Medium> prompts;
    std::vector<std::thread> workers;
};

// A request that notes each answer and the thread it came on.
class NotedRequest : public PermissionRequest {
public:
    NotedRequest(std::vector<std::string>& notes, std::string name) : m_notes(notes), m_name(std::move(name)) {}

    void onPermissionStatus(PermissionRequest* request, int32_t kind, int32_t status) override
    {
        EXPECT_EQ(request, this);
        answeredOn = std::this_thread::get_id();
        // A granted microphone request named "first" gives "first 2 558": name, kind, status. A
        // refusal ends in 559 instead.
        m_notes.push_back(m_name + " " + std::to_string(kind) + " " + std::to_string(status));
    }

    std::thread::id answeredOn;

private:
    // Shared by the requests of a test, so the order of the notes is the order of the answers
    // across requests. The vector has to outlive them.
    std::vector<std::string>& m_notes;
    std::string m_name;
};

// Puts the threaded prompts and the fixture's own loop in place of the process-wide ones, and sets
// the content's version to the first that has to ask. Tests that need older content lower the
// version themselves.
class PermissionRequestsTest : public RecordingPlayerFixture {
protected:
    void SetUp() override
    {
        RecordingPlayerFixture::SetUp();
        host::RunLoop::installMain(&loop);
        host::PermissionBackend::install(&prompts);
        player->versions().swfVersionLimit = PermissionManager::kFirstAskingVersion;
    }
    void TearDown() override
    {
        // The workers finish first, while the backend and the main loop are still installed. A
        // worker that woke later would deliver its answer with no main loop to take it.
        prompts.join();
        host::PermissionBackend::install(nullptr);
        host::RunLoop::installMain(nullptr);
        RecordingPlayerFixture::TearDown();
    }
    // The prompts answer, and the main loop takes their answers.
    void answerPrompts()
    {
        // The join guarantees that the answers have been handed over before the loop looks for
        // them. With the order reversed, the pass could run during the 40 ms delay and find
        // nothing.
        prompts.join();
        loop.runOnce(0);
    }

    ThreadedPrompts prompts;
    std::vector<std::string> notes;
};

TEST_F(PermissionRequestsTest, TheStatusOfEachKindFollowsTheContentsVersionAndTheSystem)
{
    struct Case {
        int32_t kind;
        int32_t before59;
        int32_t undecided;
    };
    // Before the asking version all kinds are granted without regard to the system. From that
    // version on only the file system stays granted, because the installed backend reports the
    // others as undecided.
    const Case cases[] = {
        {PermissionManager::kLocation, kGranted, kUnknown},   {PermissionManager::kMicrophone, kGranted, kUnknown},
        {PermissionManager::kCamera, kGranted, kUnknown},     {PermissionManager::kFileSystem, kGranted, kGranted},
        {PermissionManager::kPhotoLibrary, kGranted, kUnknown}, {PermissionManager::kCameraUI, kGranted, kUnknown},
        {kUnlisted, kGranted, kUnknown},
    };
    PermissionManager manager(player);
    for (const Case& c : cases) {
        // The version is changed under a living manager, which therefore has to look it up at each
        // call and not keep it from its construction.
        player->versions().swfVersionLimit = PermissionManager::kFirstAskingVersion - 1;
        EXPECT_EQ(manager.authorizationStatus(c.kind), c.before59) << c.kind;
        player->versions().swfVersionLimit = PermissionManager::kFirstAskingVersion;
        EXPECT_EQ(manager.authorizationStatus(c.kind), c.undecided) << c.kind;
    }
}

TEST_F(PermissionRequestsTest, ADecidedKindIsAnsweredAtOnceAndNothingWaits)
{
    PermissionManager manager(player);
    NotedRequest files(notes, "files");
    // The file system is granted in either version, so the answer comes inside this call. No loop
    // pass follows before the notes are compared.
    manager.requestAccess(PermissionManager::kFileSystem, &files);
    player->versions().swfVersionLimit = PermissionManager::kFirstAskingVersion - 1;
    NotedRequest oldMicrophone(notes, "old");
    manager.requestAccess(PermissionManager::kMicrophone, &oldMicrophone);
    EXPECT_EQ(notes, (std::vector<std::string>{"files 8 558", "old 2 558"}));
    EXPECT_EQ(manager.pendingCount(), 0u);
    EXPECT_TRUE(prompts.prompts.empty());
}

TEST_F(PermissionRequestsTest, TwoMicrophoneRequestsShareOnePromptAndAreAnsweredInOrderOnTheMainThread)
{
    prompts.grants[Medium::kAudio] = true;
    PermissionManager manager(player);
    NotedRequest first(notes, "first");
    NotedRequest second(notes, "second");
    manager.requestAccess(PermissionManager::kMicrophone, &first);
    // The second request arrives while the first still waits, so it joins that prompt: one entry
    // in the prompts, two pending requests.
    manager.requestAccess(PermissionManager::kMicrophone, &second);
    EXPECT_EQ(prompts.prompts, std::vector<Medium>{Medium::kAudio});
    EXPECT_EQ(manager.pendingCount(), 2u);
    answerPrompts();
    EXPECT_EQ(notes, (std::vector<std::string>{"first 2 558", "second 2 558"}));
    // The prompt's worker only hands the answer over. The requests hear of it when the loop runs,
    // which answerPrompts does on the test's own thread.
    EXPECT_EQ(first.answeredOn, std::this_thread::get_id());
    EXPECT_EQ(second.answeredOn, std::this_thread::get_id());
    EXPECT_EQ(manager.pendingCount(), 0u);
}

TEST_F(PermissionRequestsTest, TheCameraAndTheCameraScreenAreSeparateRequestsEachAnsweringOnlyItsOwn)
{
    prompts.grants[Medium::kVideo] = false;
    PermissionManager manager(player);
    NotedRequest camera(notes, "camera");
    NotedRequest screen(notes, "screen");
    manager.requestAccess(PermissionManager::kCamera, &camera);
    manager.requestAccess(PermissionManager::kCameraUI, &screen);
    // Both kinds ask for the same medium, yet two prompts appear: requests share a prompt by kind,
    // not by medium.
    EXPECT_EQ(prompts.prompts, (std::vector<Medium>{Medium::kVideo, Medium::kVideo}));
    // Completes the screen's kind directly while its prompt is still out, and with a grant
    // although the prompt will refuse. The note must read 558, and the camera must go on waiting.
    manager.completeRequests(PermissionManager::kCameraUI, kGranted);
    EXPECT_EQ(notes, std::vector<std::string>{"screen 50 558"});
    answerPrompts();
    // The camera's own prompt answers it; the screen's finds nobody waiting.
    EXPECT_EQ(notes, (std::vector<std::string>{"screen 50 558", "camera 4 559"}));
    EXPECT_EQ(manager.pendingCount(), 0u);
}

TEST_F(PermissionRequestsTest, KindsWithoutAPromptWaitUntilTheirKindIsCompleted)
{
    PermissionManager manager(player);
    NotedRequest location(notes, "location");
    NotedRequest unlisted(notes, "unlisted");
    manager.requestAccess(PermissionManager::kLocation, &location);
    manager.requestAccess(kUnlisted, &unlisted);
    // No prompt was made, so this only shows that a join and a loop pass do not answer such
    // requests by accident.
    answerPrompts();
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(prompts.prompts.empty());
    // The manager writes the kind into the request when it takes it on.
    EXPECT_EQ(location.kind, PermissionManager::kLocation);
    manager.completeRequests(PermissionManager::kLocation, kGranted);
    EXPECT_EQ(notes, std::vector<std::string>{"location 1 558"});
    // Completing the location leaves the request of kind 999 waiting, since an answer reaches its
    // own kind only.
    EXPECT_EQ(manager.pendingCount(), 1u);
}

TEST_F(PermissionRequestsTest, AnAnswerThatAsksAgainWaitsForAPromptOfItsOwn)
{
    prompts.grants[Medium::kPhotos] = false;
    PermissionManager manager(player);
    struct AskingAgain : NotedRequest {
        using NotedRequest::NotedRequest;
        void onPermissionStatus(PermissionRequest* request, int32_t kind, int32_t status) override
        {
            NotedRequest::onPermissionStatus(request, kind, status);
            // The exchange clears the pointer before the nested call, so the second request is
            // made once. That call re-enters the manager while it is still handing out the answer
            // for the same kind.
            if (again)
                manager->requestAccess(kind, std::exchange(again, nullptr));
        }
        PermissionManager* manager = nullptr;
        PermissionRequest* again = nullptr;
    };
    AskingAgain first(notes, "first");
    NotedRequest second(notes, "second");
    first.manager = &manager;
    first.again = &second;
    manager.requestAccess(PermissionManager::kPhotoLibrary, &first);
    answerPrompts();
    EXPECT_EQ(notes, std::vector<std::string>{"first 22 559"});
    // The nested request has opened a second prompt and has no note yet. Had it joined the
    // requests being answered, it would have received the first prompt's refusal.
    EXPECT_EQ(prompts.prompts.size(), 2u);
    // The second worker was started during the loop pass, after the join of the first round, so a
    // further join and pass are needed.
    answerPrompts();
    EXPECT_EQ(notes, (std::vector<std::string>{"first 22 559", "second 22 559"}));
}

TEST_F(PermissionRequestsTest, AnAnswerForAPlayerInTeardownIsDropped)
{
    prompts.grants[Medium::kAudio] = true;
    PermissionManager manager(player);
    NotedRequest request(notes, "request");
    manager.requestAccess(PermissionManager::kMicrophone, &request);
    // Set after the request but before the loop runs, so the answer is already on its way when the
    // teardown begins and has to be dropped on arrival.
    player->life().teardownRequested = true;
    answerPrompts();
    forget(player);
    EXPECT_TRUE(notes.empty());
}

// Without a user to ask, only what the device profile grants is held:
// the others stay undecided and asking for them is refused.
TEST_F(PermissionRequestsTest, TheProfilesBackendGrantsOnlyWhatTheProfileNames)
{
    host::PermissionBackend::install(nullptr);
    host::DeviceProfile device;
    device.grantedPermissions = {"camera"};
    host::DeviceProfile::install(&device);
    struct Case {
        int32_t kind;
        int32_t status;
        int32_t answer;
    };
    // The one name "camera" covers both the camera and the camera screen. For the other two the
    // status and the answer differ: unknown when looked up, denied when asked for.
    const Case cases[] = {
        {PermissionManager::kCamera, kGranted, kGranted},
        {PermissionManager::kCameraUI, kGranted, kGranted},
        {PermissionManager::kMicrophone, kUnknown, kDenied},
        {PermissionManager::kPhotoLibrary, kUnknown, kDenied},
    };
    PermissionManager manager(player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(manager.authorizationStatus(c.kind), c.status);
        notes.clear();
        NotedRequest request(notes, "r");
        manager.requestAccess(c.kind, &request);
        loop.runOnce(0);
        EXPECT_EQ(notes, std::vector<std::string>{"r " + std::to_string(c.kind) + " " + std::to_string(c.answer)});
        EXPECT_EQ(manager.pendingCount(), 0u);
    }
    // The profile is a local of this test, so it is taken out before it goes. The status then
    // falls back to unknown, which shows that the manager kept no earlier grant.
    host::DeviceProfile::install(nullptr);
    EXPECT_EQ(manager.authorizationStatus(PermissionManager::kCamera), kUnknown);
}

} // namespace
} // namespace coreplayer
