// A file reference core's events, one operation at a time, and the
// manager's one dialog.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chrono>
#include <thread>

#include "FileReferenceFixture.h"
#include "LoopbackHttpServer.h"
#include "player/net/file/BrowseInfo.h"
#include "player/net/file/FileListReceiver.h"

namespace coreplayer {
namespace {

// One event kind and code is turned into a listener name for the older engine and a script event
// for the newer one, each null where that side hears nothing. The same pair also decides whether
// the core's operation ends.
TEST(FileReferenceEventTable, EachKindTellsBothEngines)
{
    struct Case {
        int32_t kind;
        int32_t code;
        const char* listener;
        const char* listenerText;
        const char* scriptEvent;
        int32_t errorId;
        bool closes;
    };
    // The failure code picks the event: -7 is an I/O error, -6 a security error, and a download's
    // -1 tells neither side yet still ends the operation. An upload's I/O error and its completion
    // have no script event here, and completion leaves the operation open.
    const Case cases[] = {
        {FileReferenceCore::kFilesSelected, 0, "onSelect", nullptr, "select", 0, true},
        {FileReferenceCore::kDialogCancelled, 0, "onCancel", nullptr, "cancel", 0, true},
        {FileReferenceCore::kDestinationSelected, 0, "onSelect", nullptr, "select", 0, false},
        {FileReferenceCore::kDownloadOpened, 0, "onOpen", nullptr, "open", 0, false},
        {FileReferenceCore::kDownloadFailed, -7, "onIOError", nullptr, "ioError", 2038, true},
        {FileReferenceCore::kDownloadFailed, -6, "onSecurityError", "securitySandboxError", "securityError", 2048, true},
        {FileReferenceCore::kDownloadFailed, -1, nullptr, nullptr, nullptr, 0, true},
        {FileReferenceCore::kDownloadComplete, 0, "onComplete", nullptr, "complete", 0, true},
        {FileReferenceCore::kUploadOpened, 0, "onOpen", nullptr, "open", 0, false},
        {FileReferenceCore::kUploadFailed, -7, "onIOError", nullptr, nullptr, 0, true},
        {FileReferenceCore::kUploadFailed, -6, "onSecurityError", "securitySandboxError", "securityError", 2049, true},
        {FileReferenceCore::kUploadComplete, 0, "onComplete", nullptr, nullptr, 0, false},
    };
    // Null becomes "(none)" because a std::string cannot be built from a null pointer, and
    // comparing the char pointers themselves would compare addresses instead of text.
    auto text = [](const char* s) { return std::string(s ? s : "(none)"); };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " code " + std::to_string(c.code));
        const FileReferenceNotice notice = fileReferenceNotice(c.kind, c.code, "http://b.test/f", "http://a.test/m.swf");
        EXPECT_EQ(text(notice.listener), text(c.listener));
        EXPECT_EQ(text(notice.listenerText), text(c.listenerText));
        EXPECT_EQ(text(notice.scriptEvent), text(c.scriptEvent));
        EXPECT_EQ(notice.errorId, c.errorId);
        EXPECT_EQ(closesOperation(c.kind, c.code), c.closes);
    }
    const FileReferenceNotice refused = fileReferenceNotice(FileReferenceCore::kUploadFailed, -6, "http://b.test/up",
                                                            "http://a.test/m.swf");
    // A security error puts the movie first and the target second, the reverse of the argument
    // order, whereas an I/O error's first text is the target.
    EXPECT_EQ(refused.firstText, "http://a.test/m.swf");
    EXPECT_EQ(refused.secondText, "http://b.test/up");
    EXPECT_EQ(fileReferenceNotice(FileReferenceCore::kDownloadFailed, -7, "http://b.test/f", "").firstText,
              "http://b.test/f");
}

using FileReferenceCoreTest = FileReferenceFixture;

TEST_F(FileReferenceCoreTest, OneOperationAtATime)
{
    // The operation stays taken until an event closes it, so the second begin is refused even for
    // another kind of operation.
    EXPECT_TRUE(core->tryBeginOperation(FileReferenceCore::kBrowseOrUploadOperation));
    EXPECT_FALSE(core->tryBeginOperation(FileReferenceCore::kDownloadOperation));
    // "open" and a destination's "select" keep the operation for the transfer that follows.
    for (const int32_t kind : {FileReferenceCore::kDownloadOpened, FileReferenceCore::kUploadOpened,
                               FileReferenceCore::kDestinationSelected, FileReferenceCore::kUploadComplete}) {
        // The events are sent by hand without a transfer, and download events are sent during a
        // browse or upload operation too; none of these four may free the core.
        core->dispatchEvent(kind, 0);
        EXPECT_EQ(core->activeOperation(), FileReferenceCore::kBrowseOrUploadOperation) << kind;
    }
    core->dispatchEvent(FileReferenceCore::kDialogCancelled, 0);
    EXPECT_EQ(core->activeOperation(), FileReferenceCore::kNoOperation);
    // The lines follow the loop's order. The "-" stands for the upload's completion, which has a
    // listener but no script event.
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"open", "open", "select", "-", "cancel"}));
    EXPECT_EQ(owner.listeners.back(), "onCancel");
}

TEST_F(FileReferenceCoreTest, TypeIsTheNamesExtension)
{
    // The type runs from the name's last dot and includes it, so "a.b.txt" gives ".txt" and "a."
    // gives a lone dot. A name without a dot gives an empty type.
    const std::pair<const char*, const char*> cases[] = {
        {"/docs/a.b.txt", ".txt"}, {"/docs/a", ""}, {"/docs/a.", "."}, {"noslash", ""}, {"C:pic.png", ".png"}};
    for (const auto& [path, type] : cases) {
        core->setPath(path);
        EXPECT_EQ(core->fileType(), type) << path;
    }
}

// The phone's pickers show nothing: every dialog ends with "cancel" on the
// idle steps after it, and a second dialog is refused while one is open.
TEST_F(FileReferenceCoreTest, PhoneDialogsEndCancelled)
{
    // This takes away the scripted dialogs that SetUp() installed, so the calls below meet the
    // platform's own behaviour.
    host::FileDialogs::install(nullptr);
    struct Case {
        const char* label;
        std::function<bool()> start;
    };
    const Case cases[] = {
        {"browse", [&] { return manager->browse(*core, {}); }},
        {"directory", [&] { return manager->browseForFile(FileReferenceManager::kBrowseDirectory, *core, "t", {}); }},
        {"open", [&] { return manager->browseForFile(FileReferenceManager::kBrowseOpen, *core, "t", {}); }},
        {"save", [&] { return manager->save(*core, "out.txt") == 1; }},
        {"download", [&] { return manager->download(*core, "http://b.test/f.txt", "") == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        owner.heard.clear();
        ASSERT_TRUE(c.start());
        // These two calls come before any tick, while the first dialog is still open. They must be
        // refused without disturbing it, which is why a single "cancel" is heard afterwards.
        EXPECT_FALSE(manager->browse(*core, {}));
        EXPECT_EQ(manager->download(*core, "http://b.test/f.txt", ""), FileReferenceManager::kDialogOpen);
        idle(2);
        EXPECT_EQ(owner.heard, std::vector<std::string>{"cancel"});
        // Without arguments, browse() gives the browse under way. It has to be null again here, or
        // the next case could not open its dialog.
        EXPECT_EQ(manager->browse(), nullptr);
        EXPECT_EQ(owner.holds, 0);
    }
}

TEST_F(FileReferenceCoreTest, OpenAnswerGivesTheFirstPathAndItsName)
{
    // Of several chosen paths the first is taken. The name is what follows the last slash or
    // colon, so "C:x.txt" gives "x.txt", and a path with neither is its own name.
    const std::pair<std::vector<std::string>, std::pair<const char*, const char*>> cases[] = {
        {{"/a/first.txt", "/a/second.txt"}, {"/a/first.txt", "first.txt"}},
        {{"plainname"}, {"plainname", "plainname"}},
        {{"C:x.txt"}, {"C:x.txt", "x.txt"}},
    };
    // The same core goes through all the cases, so each "select" has to free it for the next
    // browse.
    for (const auto& [paths, expected] : cases) {
        owner.heard.clear();
        dialogs.answerOpen(paths);
        ASSERT_TRUE(manager->browse(*core, {{"Text", "*.txt", ""}}));
        idle(2);
        EXPECT_EQ(owner.heard, std::vector<std::string>{"select"});
        EXPECT_EQ(core->path(), expected.first);
        EXPECT_EQ(core->name(), expected.second);
        // The flags are compared whole, so a stray extra access bit fails the test as well as a
        // missing one.
        EXPECT_EQ(core->accessFlags(), FileReferenceCore::kChosenToOpen | FileReferenceCore::kLoadable);
        EXPECT_TRUE(manager->isActive(core));
    }
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown()[0].filters.size(), 1u);
    // The second dialog starts where the first file was.
    EXPECT_EQ(dialogs.shown()[1].initialPath, "/a/first.txt");
}

// A File's browse for several files keeps the File held while its list's
// end is told, chosen or cancelled, and lets it go afterwards.
TEST_F(FileReferenceCoreTest, ABrowseForSeveralHoldsTheFileUntilItsListEnded)
{
    // listEnded() notes the owner's hold count at the moment it is called, which shows whether the
    // File was still held then; a look after the ticks would come too late. The receiver lives on
    // the stack, so holding and releasing it do nothing, and it makes no cores for the chosen
    // files.
    struct HoldsAtEnd : FileListReceiver {
        explicit HoldsAtEnd(RecordingOwner& owner) : owner(owner) {}
        void holdList() override {}
        void releaseList() override {}
        std::vector<FileReferenceCore*> receiveFiles(const std::vector<std::string>&) override { return {}; }
        void listEnded(bool chosen) override { ended.push_back({chosen, owner.holds}); }
        RecordingOwner& owner;
        std::vector<std::pair<bool, int32_t>> ended;
    } receiver(owner);
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "chosen" : "cancelled");
        receiver.ended.clear();
        if (answered)
            dialogs.answerOpen({"/a/one.txt", "/a/two.txt"});
        else
            dialogs.cancelNext();
        ASSERT_TRUE(manager->browseForFile(FileReferenceManager::kBrowseOpenMultiple, *core, "t", {}, &receiver));
        idle(2);
        // The pair says how the dialog ended and that one hold was still in place, and the list
        // must be ended exactly once.
        EXPECT_EQ(receiver.ended, (std::vector<std::pair<bool, int32_t>>{{answered, 1}}));
        EXPECT_EQ(owner.holds, 0);
    }
}

TEST_F(FileReferenceCoreTest, DownloadNamesComeFromTheUrl)
{
    struct Case {
        const char* url;
        const char* name;
        int32_t code;
        const char* offered;
    };
    // A name passed in wins over the address; otherwise the last path segment is used without its
    // query. A path ending in a slash has no name to offer, "a%7Cb" decodes to "a|b" and is
    // refused, and ftp and file addresses are turned away. A null offered name marks the cases
    // whose dialog is not looked at.
    const Case cases[] = {
        {"http://b.test/docs/report.pdf?x=1", "", FileReferenceManager::kDownloadStarted, "report.pdf"},
        {"http://b.test/docs/report.pdf", "mine.pdf", FileReferenceManager::kDownloadStarted, "mine.pdf"},
        {"http://b.test/docs/", "", FileReferenceManager::kNoFileName, nullptr},
        {"http://b.test/docs/a%7Cb", "", FileReferenceManager::kBadFileName, nullptr},
        {"ftp://b.test/f.txt", "", FileReferenceManager::kNotHttp, nullptr},
        {"file:///etc/passwd", "", FileReferenceManager::kNotHttp, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        dialogs.cancelNext();
        EXPECT_EQ(manager->download(*core, c.url, c.name), c.code);
        if (c.offered) {
            ASSERT_FALSE(dialogs.shown().empty());
            // shown() keeps the dialogs of earlier cases, so the latest is at the back.
            EXPECT_EQ(dialogs.shown().back().kind, "save");
            EXPECT_EQ(dialogs.shown().back().name, c.offered);
        }
        // The ticks end the cancelled dialog; while it stayed open, the next download would be
        // answered with kDialogOpen.
        idle(2);
    }
}

// A manager that goes leaves each core its object still has to the object
// (which deletes it later) and deletes the others.
TEST_F(FileReferenceCoreTest, ManagerLeavesHeldCoresToTheirObjects)
{
    // Both owners are declared before the manager, so they outlive it and the cores that point to
    // them.
    RecordingOwner kept;
    RecordingOwner gone;
    // A second manager is used so that its end leaves the fixture's manager and core alone.
    auto own = std::make_unique<FileReferenceManager>(*player);
    FileReferenceCore* keptCore = own->create(&kept);
    FileReferenceCore* goneCore = own->create(&gone);
    own->activate(keptCore);
    own->activate(goneCore);
    // From here on no object claims this core, so the manager deletes it, and goneCore must not be
    // used after the reset.
    goneCore->forgetOwner();
    own.reset();
    // The surviving core is cut off from the player but keeps its owner; deleting it is then the
    // object's task, done here by the test.
    EXPECT_EQ(keptCore->player(), nullptr);
    EXPECT_EQ(keptCore->owner(), &kept);
    delete keptCore;
}

// The target's policy decides an upload of content from another domain.
TEST_F(FileReferenceCoreTest, UploadWaitsForItsPolicyCheck)
{
    HeldPolicyChecks checks;
    player->seams().policyFileChecks = &checks;
    vyr::LoopbackHttpServer server;
    server.respond(vyr::LoopbackHttpServer::response(200, "stored"));
    // The movie is on z.test and the upload goes to the loopback server, so the target's policy
    // has to be asked.
    core->setSecurityContext(context("http://z.test/movie.swf"));
    core->setPath(folder.file("photo.jpg", "jpeg bytes"));
    // The reference is to the core's own request, so the fields set once here serve both runs
    // below.
    UploadRequest& upload = core->upload();
    upload.filePath = core->path();
    upload.fileName = core->name();
    upload.fieldName = "Filedata";
    const std::string target = server.url("/up");
    // The refused run comes first, so an empty request list proves that nothing was sent, and the
    // allowed run can then expect exactly one request.
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        owner.heard.clear();
        ASSERT_TRUE(core->tryBeginOperation(FileReferenceCore::kBrowseOrUploadOperation));
        // The target has to be set before authorizeUpload(), since the policy check is made for
        // it.
        core->setUrl(UrlResolution::fromString(target.c_str(), nullptr));
        core->authorizeUpload();
        ASSERT_EQ(checks.held.size(), 1u);
        // The object is held while the answer is pending, so it cannot go away under a check that
        // will call back into its core.
        EXPECT_EQ(owner.holds, 1);
        checks.answer(allowed);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A refused upload may already be over here, and then the loop does not run at all.
        while (core->uploading() && std::chrono::steady_clock::now() < deadline) {
            idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (allowed) {
            EXPECT_EQ(owner.heard.front(), "open");
            EXPECT_EQ(owner.heard.back(), "upload " + std::to_string(int(UploadEvent::kCompleteData)));
            ASSERT_EQ(server.requests().size(), 1u);
            ASSERT_TRUE(server.requests()[0].parts.has_value());
            // The file's bytes are the second part of the body; another form field precedes them.
            EXPECT_EQ((*server.requests()[0].parts)[1].data, "jpeg bytes");
        } else {
            // Refused: the object is free for another operation.
            EXPECT_EQ(owner.heard, std::vector<std::string>{"securityError 2049 http://z.test/movie.swf " + target});
            EXPECT_TRUE(server.requests().empty());
        }
        EXPECT_EQ(core->activeOperation(), FileReferenceCore::kNoOperation);
        EXPECT_EQ(owner.holds, 0);
    }
    // The checks object is local to this test, so the player must let go of it before the scope
    // ends.
    player->seams().policyFileChecks = nullptr;
}

} // namespace
} // namespace coreplayer
