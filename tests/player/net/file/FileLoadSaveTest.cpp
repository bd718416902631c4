// Loading a chosen file into a ByteArray and saving one to a chosen path,
// a buffer of 512 KiB a tick, with the events the object hears.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "FileReferenceFixture.h"
#include "player/net/file/FileBytes.h"

namespace coreplayer {
namespace {

// A ByteArray as a vector; a length above refuseAbove is refused.
class VectorBytes : public FileBytes {
public:
    explicit VectorBytes(std::string initial = "") : bytes(initial.begin(), initial.end()) {}
    uint32_t length() const override { return uint32_t(bytes.size()); }
    uint32_t position() const override { return at; }
    void setPosition(uint32_t position) override { at = position; }
    bool setLength(uint32_t length) override
    {
        // A refusal leaves the bytes as they were and is how a test makes a load fail, for
        // instance 600000 against a limit of 10.
        if (length > refuseAbove)
            return false;
        bytes.resize(length);
        return true;
    }
    void writeBytes(const uint8_t* data, uint32_t count) override
    {
        // An empty vector's data() may be null, and memcpy must not be given a null pointer even
        // for zero bytes. The array does not grow here, so setLength() has to have made room for
        // at + count bytes beforehand.
        if (count)
            std::memcpy(bytes.data() + at, data, count);
        at += count;
    }
    void readBytes(uint8_t* into, uint32_t count) override
    {
        if (count)
            std::memcpy(into, bytes.data() + at, count);
        at += count;
    }

    std::vector<uint8_t> bytes;
    uint32_t at = 0;
    // No uint32_t is above this value, so by default no length is refused.
    uint32_t refuseAbove = UINT32_MAX;
};

// Loads and saves are started on the core and then driven by ticking the manager until an end
// event is recorded. The ticks are spaced by short sleeps, so work outside the test's thread has
// time to go on.
class FileLoadSaveTest : public FileReferenceFixture {
protected:
    // Ticks until the object heard "complete" or "ioError", a few seconds at most.
    void runUntilEnded()
    {
        // A transfer that does not end leaves the loop at the deadline, so the test fails on its
        // expectations instead of hanging. The steady clock is not moved by changes of the system
        // time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ended() && std::chrono::steady_clock::now() < deadline) {
            idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bool ended() const
    {
        return std::any_of(owner.heard.begin(), owner.heard.end(), [](const std::string& line) {
            // rfind with position 0 is a prefix test, so "ioError 2038" counts as an end, while
            // "complete" has to match whole. "cancel" does not count as one.
            return line == "complete" || line.rfind("ioError", 0) == 0;
        });
    }
    void chooseFile(const std::string& bytes)
    {
        core->setPath(folder.file("chosen.bin", bytes));
        manager->activate(core);
    }
    // Ownership goes to the core; the plain pointer returned is for comparing with loadedData()
    // and is valid as long as the core keeps the array.
    VectorBytes* load()
    {
        auto target = std::make_unique<VectorBytes>();
        VectorBytes* bytes = target.get();
        EXPECT_TRUE(core->startLoad(std::move(target)));
        return bytes;
    }
};

TEST_F(FileLoadSaveTest, LoadsInBuffersOfHalfAMebibyte)
{
    struct Case {
        uint32_t size;
        std::vector<std::string> heard;
    };
    // The sizes stand around the buffer's edge: 524288 bytes fill one buffer, and one byte more
    // needs a second hand-over. A file with content begins with progress 0/size, and 11 and 12
    // bytes behave alike, unlike a download; an empty file tells no progress.
    const Case cases[] = {
        {0, {"open", "complete"}},
        {11, {"open", "progress 0/11", "progress 11/11", "complete"}},
        {12, {"open", "progress 0/12", "progress 12/12", "complete"}},
        {524288, {"open", "progress 0/524288", "progress 524288/524288", "complete"}},
        {524289, {"open", "progress 0/524289", "progress 524288/524289", "progress 524289/524289", "complete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        owner.heard.clear();
        const std::string file = vyr::test::patternBytes(c.size);
        chooseFile(file);
        VectorBytes* bytes = load();
        // The array stays hidden from the object until the load is complete, even though the core
        // already owns it.
        EXPECT_EQ(core->loadedData(), nullptr);
        runUntilEnded();
        EXPECT_EQ(owner.heard, c.heard);
        // The same pointer comes back, so the bytes went into the caller's own array and not into
        // a copy.
        ASSERT_EQ(core->loadedData(), bytes);
        EXPECT_EQ(std::string(bytes->bytes.begin(), bytes->bytes.end()), file);
        // Writing moved the position to the end; the load has to set it back so that a reader
        // starts at the first byte.
        EXPECT_EQ(bytes->position(), 0u);
        EXPECT_EQ(owner.holds, 0);
    }
}

TEST_F(FileLoadSaveTest, LoadFailuresAreIOErrors)
{
    struct Case {
        const char* label;
        bool missing;
        bool claimsMore;
        uint32_t refuseAbove;
    };
    const Case cases[] = {
        {"missing file", true, false, UINT32_MAX},
        // A file that ends before its size once ran empty hand-overs for ever.
        {"file shorter than its size", false, true, UINT32_MAX},
        {"array refuses the length", false, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        owner.heard.clear();
        // 600000 bytes take more than one buffer, so the short file fails after real data has been
        // read.
        chooseFile(vyr::test::patternBytes(600000));
        if (c.missing)
            core->setPath(folder.path() + "/gone.bin");
        // The cast holds because makePlayer() stored a TestFileManagers in globals. The flag is
        // read when a file manager is created, so it has to be set before the load starts.
        static_cast<TestFileManagers&>(*globals).claimsMore = c.claimsMore;
        auto target = std::make_unique<VectorBytes>();
        target->refuseAbove = c.refuseAbove;
        ASSERT_TRUE(core->startLoad(std::move(target)));
        runUntilEnded();
        ASSERT_FALSE(owner.heard.empty());
        // Events heard before the failure may differ from case to case, so just the last one is
        // compared.
        EXPECT_EQ(owner.heard.back(), "ioError 2038");
        EXPECT_EQ(core->loadedData(), nullptr);
        static_cast<TestFileManagers&>(*globals).claimsMore = false;
    }
}

TEST_F(FileLoadSaveTest, CancelStopsTheLoadWithinATurn)
{
    // Three buffers leave work to do when the first event is heard, so the cancel hits a load
    // still under way.
    chooseFile(vyr::test::patternBytes(3 * 524288));
    load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (owner.heard.empty() && std::chrono::steady_clock::now() < deadline) {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(owner.heard.empty()) << "the load never began";
    core->cancel();
    // The copy is taken after cancel() returns, so the twenty turns below must add nothing to it.
    const std::vector<std::string> before = owner.heard;
    for (int i = 0; i < 20; ++i) {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(owner.heard, before);
    EXPECT_EQ(core->loadedData(), nullptr);
}

TEST_F(FileLoadSaveTest, SavesFromThePositionToTheChosenPath)
{
    struct Case {
        const char* label;
        std::string bytes;
        uint32_t position;
    };
    // In the last case the 16 bytes are read from position 5, so the saved file holds the 11 bytes
    // "these bytes".
    const Case cases[] = {
        {"empty", "", 0},
        {"small", "<a>text</a>", 0},
        {"two buffers", vyr::test::patternBytes(524289), 0},
        // A source read from a later position once never reached its total.
        {"from a later position", "skip these bytes", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        owner.heard.clear();
        // The sizes 0, 11, 524289 and 16 differ, so each case gets a path of its own and cannot
        // pass on an earlier case's file.
        const std::string path = folder.path() + "/saved-" + std::to_string(c.bytes.size()) + ".bin";
        dialogs.answerSave(path);
        auto source = std::make_unique<VectorBytes>(c.bytes);
        source->at = c.position;
        // The source is handed over before the dialog opens, so the bytes are ready when the path
        // is chosen.
        ASSERT_TRUE(core->startSave(std::move(source)));
        ASSERT_EQ(manager->save(*core, "out.bin"), 1);
        runUntilEnded();
        ASSERT_FALSE(owner.heard.empty());
        EXPECT_EQ(owner.heard.front(), "select");
        EXPECT_EQ(owner.heard.back(), "complete");
        EXPECT_EQ(vyr::test::fileContents(path), c.bytes.substr(c.position));
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
}

TEST_F(FileLoadSaveTest, CancelledSaveDialogWritesNothing)
{
    dialogs.cancelNext();
    ASSERT_TRUE(core->startSave(std::make_unique<VectorBytes>("data")));
    ASSERT_EQ(manager->save(*core, "out.bin"), 1);
    idle(3);
    EXPECT_EQ(owner.heard, std::vector<std::string>{"cancel"});
    // An empty folder rules out a leftover partial file as well as a saved one.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
} // namespace coreplayer
