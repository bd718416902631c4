/*
 * Gives the file reference tests a real manager and core whose surroundings are scripted: dialogs
 * answer from a queue, policy checks wait for answer(), and the owner writes what it is told into
 * text lines. The fixture's makePlayer() supplies the globals that create file managers, and their
 * files can be made to claim a greater length than they have. A test starts an operation on the
 * manager or core, advances it with idle(), then compares the owner's lines and hold count. The
 * core belongs to the fixture, which detaches it from the manager before deleting it and before
 * the player is torn down.
 */
#pragma once

// A player with a security-context table and a recording loader host, the
// shell's file manager, scripted file dialogs, and an object that records
// what its file reference core tells it.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "TempFiles.h"
#include "host/dialogs/FileDialogs.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "platform/ios/CTFileManager.h"
#include "player/net/file/FileReferenceCore.h"
#include "player/net/file/FileReferenceManager.h"
#include "player/net/file/FileReferenceOwner.h"
#include "player/net/file/PlatformFileTransfer.h"
#include "tests/player/net/loader/LoaderDoubles.h"

namespace coreplayer {

// Policy checks that wait for the test's answer.
class HeldPolicyChecks : public PolicyFileChecks {
public:
    // The address alone is kept, so a request has to live until it is answered.
    void checkPolicyAccess(PolicyCheckRequest& request) override { held.push_back(&request); }
    void loadPolicyFile(const char*, SecurityContext*) override {}
    // Requests are answered oldest first, and at least one has to be held, because front() of an
    // empty vector is undefined.
    void answer(bool allowed)
    {
        PolicyCheckRequest* request = held.front();
        // The request leaves the list before it is completed, since completing it can run code
        // that asks for another check and so changes the list.
        held.erase(held.begin());
        request->complete(allowed);
    }
    std::vector<PolicyCheckRequest*> held;
};

class RecordingOwner : public FileReferenceOwner {
public:
    // The count goes back to zero when holds and releases balance, which tests compare after an
    // operation ends; nothing is deleted at zero.
    void hold() override { ++holds; }
    void release() override { --holds; }
    // The script event with its error and texts, or else the listener.
    void notify(const FileReferenceNotice& notice) override
    {
        // A refused download reads "securityError 2048 movie target". An error id of 0 and empty
        // texts are left out, so a plain event is a single word, and "-" marks a notice without a
        // script event.
        std::string line = notice.scriptEvent ? notice.scriptEvent : "-";
        if (notice.errorId)
            line += " " + std::to_string(notice.errorId);
        for (const std::string& text : {notice.firstText, notice.secondText}) {
            if (!text.empty())
                line += " " + text;
        }
        heard.push_back(line);
        // This list grows with notices alone, while heard also takes progress and upload lines, so
        // the two do not share indexes.
        listeners.push_back(notice.listener ? notice.listener : "-");
    }
    void progress(double loaded, double total) override
    {
        // The conversion to a whole number drops the decimals std::to_string gives a double, so 12
        // of 20 bytes reads "progress 12/20".
        heard.push_back("progress " + std::to_string(int64_t(loaded)) + "/" + std::to_string(int64_t(total)));
    }
    void uploadEnded(const UploadResponse& response, const std::string&) override
    {
        // One response may stand for several script events; each gets its own line with the
        // event's number.
        for (const UploadEvent event : scriptUploadEvents(response, false))
            heard.push_back("upload " + std::to_string(int(event)));
    }

    int32_t holds = 0;
    std::vector<std::string> heard;
    std::vector<std::string> listeners;
};

// A file that claims more bytes than it holds, as one cut short while read.
class LongerClaimingStream : public FileStream {
public:
    explicit LongerClaimingStream(std::unique_ptr<FileStream> file) : m_file(std::move(file)) {}
    bool getPosition(uint64_t& position) override { return m_file->getPosition(position); }
    // The comma expression adds 1000 after a successful call and yields true; a failure is passed
    // on with nothing added. A file of 600000 bytes thus claims 601000.
    bool getLength(uint64_t& length) override { return m_file->getLength(length) && (length += 1000, true); }
    bool seek(int64_t offset, int32_t origin, uint64_t& position) override
    {
        return m_file->seek(offset, origin, position);
    }
    // Reads are not padded, so a reader that trusts the claimed length runs out of data 1000 bytes
    // early.
    bool read(void* buffer, size_t size, size_t& count) override { return m_file->read(buffer, size, count); }
    const std::string& path() const override { return m_file->path(); }
    int32_t lastError() const override { return m_file->lastError(); }
    bool truncateAtPosition() override { return m_file->truncateAtPosition(); }
    bool writeIfSpace(const void* bytes, size_t length) override { return m_file->writeIfSpace(bytes, length); }
    bool flush() override { return m_file->flush(); }
    bool appendIfSpace(const void* bytes, size_t length) override { return m_file->appendIfSpace(bytes, length); }
    bool write(const void* bytes, size_t length) override { return m_file->write(bytes, length); }
    bool append(const void* bytes, size_t length) override { return m_file->append(bytes, length); }
    void setDeleteOnClose(bool on) override { m_file->setDeleteOnClose(on); }

private:
    std::unique_ptr<FileStream> m_file;
};

class ShellFiles : public vyr::CTFileManager {
public:
    explicit ShellFiles(bool claimsMore) : m_claimsMore(claimsMore) {}
    std::unique_ptr<FileStream> openForRead(const std::string& path) override
    {
        std::unique_ptr<FileStream> file = CTFileManager::openForRead(path);
        // A file that could not be opened stays null, so the missing-file case looks the same with
        // or without the claim.
        if (file && m_claimsMore)
            return std::make_unique<LongerClaimingStream>(std::move(file));
        return file;
    }

private:
    bool m_claimsMore;
};

class TestFileManagers : public TestGlobals {
public:
    // Each manager takes the flag's value at its creation, so a later change does not reach
    // managers that already exist.
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<ShellFiles>(claimsMore); }
    // It is atomic because the test sets it while the player's threads may be creating file
    // managers.
    std::atomic<bool> claimsMore{false};
};

class FileReferenceFixture : public LoaderFixture {
protected:
    // The player and its threads get the shell's file managers.
    CorePlayer* makePlayer() override
    {
        globals = std::make_unique<TestFileManagers>();
        return globals->createPlatformPlayer(gc);
    }
    void SetUp() override
    {
        // The base has to run first, as the lines below use the player and host it provides.
        LoaderFixture::SetUp();
        player->loading().loaderHost = &*host;
        host::FileDialogs::install(&dialogs);
        manager = player->fileReferenceManager();
        core = manager->create(&owner);
    }
    // What the object's destructor does with its core.
    void TearDown() override
    {
        // The manager has to drop the core before it is deleted, or it would keep a pointer to
        // freed memory. The dialogs and host are then unhooked because they are members that go
        // with the fixture.
        manager->forget(core);
        manager->deactivate(core);
        delete core;
        host::FileDialogs::install(nullptr);
        player->loading().loaderHost = nullptr;
        LoaderFixture::TearDown();
    }

    // The player's ticks, as far as the file references go.
    void idle(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            manager->idle();
    }

    vyr::test::TempFolder folder;
    host::ScriptedFileDialogs dialogs;
    RecordingOwner owner;
    FileReferenceManager* manager = nullptr;
    FileReferenceCore* core = nullptr;
};

} // namespace coreplayer
