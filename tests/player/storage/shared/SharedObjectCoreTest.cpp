// Flushing, clearing, measuring and loading shared objects on disk, the
// store's walks, and saves that a crash cannot tear.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>
#include <random>
#include <string>
#include <thread>

#include "player/storage/shared/SharedObjectFile.h"
#include "player/storage/shared/SharedObjectNames.h"
#include "player/storage/shared/StorageFixture.h"

namespace coreplayer {
namespace {

namespace fs = std::filesystem;

// Runs shared objects against real files and looks at the disk after each step. openIn fills in an
// object's places itself, opens it, adds it to a store and reads its file last; the tests then
// change data, save through flush or the store's walks, and often reopen the object to see what
// was kept. The caller owns the object, while the store is handed a plain pointer. openIn is
// static and public because the child process of the kill test uses it with a store of its own.
class CoreFixture : public StorageFixture {
public:
    static std::unique_ptr<TextSharedObject> openIn(SharedObjectStore& store, const std::string& name, bool trusted,
        bool olderLayout)
    {
        SharedObjectPlaces places;
        const std::string first = store.roots().root(SharedObjectRoots::kDocuments);
        const std::string second = store.roots().root(SharedObjectRoots::kInstallation);
        places.relativePath = "/h.example/m.swf/" + name + ".sol";
        places.key = "/h.example/" + name;
        places.firstPath = first + escapeNonAsciiBytes(places.relativePath);
        places.secondPath = second + escapeNonAsciiBytes(places.relativePath);
        // This path alone keeps the name unescaped, and it lies under the first root: for
        // caf\xC3\xA9 the other two paths end in cafC#3A#9.sol.
        places.olderLayoutPath = first + places.relativePath;
        // secondPath is tried first and the empty check keeps it, so with a file under both roots
        // the second one is read. With neither, existingPath stays empty.
        for (const std::string& path : {places.secondPath, places.firstPath}) {
            if (places.existingPath.empty() && fs::exists(path))
                places.existingPath = path;
        }
        auto core = std::make_unique<TextSharedObject>(store, store.files());
        core->open(name, places, SharedObjectCore::kPersistedLocally | SharedObjectCore::kLocal, trusted, "http://h.example/m.swf");
        store.add(core.get());
        // The read needs the places that open was given, so it comes last. The older path is
        // passed only when the test has turned olderLayout on.
        core->readFile(olderLayout ? places.olderLayoutPath : std::string());
        return core;
    }
protected:
    std::unique_ptr<TextSharedObject> open(const std::string& name, bool trusted = false)
    {
        return openIn(store, name, trusted, olderLayout);
    }

    SharedObjectStore store{files, policyHost};
    bool olderLayout = false;
};

// The inode tells a replaced file from an untouched one even where the bytes are equal; the
// modification time shows a write in place.
struct FileStamp {
    ino_t inode = 0;
    timespec modified{};
};

FileStamp stampOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return {status.st_ino, status.st_mtim};
}

TEST_F(CoreFixture, FlushWritesOnlyChangedData)
{
    auto core = open("prefs");
    const std::string path = core->places().secondPath;
    EXPECT_EQ(core->size(), 0u);
    // Nothing has been set yet, so flush succeeds without making a file.
    EXPECT_TRUE(core->flush(false, 0));
    EXPECT_FALSE(fs::exists(path));

    core->data["sound"] = "on";
    EXPECT_TRUE(core->flush(false, 0));
    const std::string written = wholeFile(path);
    EXPECT_EQ(core->size(), written.size());
    const FileStamp before = stampOf(path);
    // The pause makes a needless rewrite visible: without it, a second write could fall in the
    // same tick of the file system's clock and keep the same tv_nsec.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (double minimum : {0.0, 1000000.0}) {
        EXPECT_TRUE(core->flush(false, minimum));
        const FileStamp after = stampOf(path);
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
    }
    // The store's flush walk finds the change; a reopened object reads it.
    core->data["sound"] = "off";
    store.flush(SharedObjectList::kFlushAll);
    // The first object goes before the name is opened again, so what the new one holds can only
    // come from the file.
    core.reset();
    auto again = open("prefs");
    EXPECT_EQ(again->data["sound"], "off");
    EXPECT_FALSE(again->isDirty());
}

TEST_F(CoreFixture, TheFrameWalkNeverWritesButClosingDoes)
{
    auto core = open("prefs");
    core->data["a"] = "1";
    store.flush(SharedObjectList::kFlushFrame);
    EXPECT_FALSE(fs::exists(core->places().secondPath));
    // The same walk runs before and after this call, and only the deferred close differs: no file
    // after the first walk, a file after the second.
    core->setCloseDeferred(true);
    store.flush(SharedObjectList::kFlushFrame);
    EXPECT_TRUE(fs::exists(core->places().secondPath));
    core->data["a"] = "2";
    // destroyAll writes the pending "2" and empties the store. The unique_ptr still holds the
    // object, so closedOwners can be read afterwards.
    store.destroyAll();
    EXPECT_EQ(store.count(), 0u);
    EXPECT_EQ(core->closedOwners, 1);
    auto again = open("prefs");
    EXPECT_EQ(again->data["a"], "2");
}

TEST_F(CoreFixture, ClearDeletesTheFileAndALaterFlushWritesIt)
{
    // This object is trusted and its file is expected at firstPath; the untrusted objects of the
    // other tests save to secondPath.
    auto core = open("prefs", true);
    core->data["a"] = "1";
    ASSERT_TRUE(core->flush(false, 0));
    const std::string path = core->places().firstPath;
    ASSERT_TRUE(fs::exists(path));
    EXPECT_TRUE(core->clear());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(core->size(), 0u);
    // Clearing does not close the object: it takes new data and writes them to the path it had
    // before.
    core->data["b"] = "2";
    EXPECT_TRUE(core->flush(false, 0));
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(CoreFixture, AFullVolumeOrAMissingFolderFailsAndKeepsTheOldFile)
{
    auto core = open("prefs");
    core->data["a"] = "old";
    ASSERT_TRUE(core->flush(false, 0));
    const std::string path = core->places().secondPath;
    const std::string old = wholeFile(path);
    core->data["a"] = "new";
    // The save is refused with room at 100 MiB although the data are a few bytes, so the check
    // wants far more free space than the file itself needs.
    files.room = 100.0 * 1024 * 1024;
    EXPECT_FALSE(core->flush(false, 0));
    EXPECT_EQ(wholeFile(path), old);
    // The temporary file's name is the path with its last two letters replaced: prefs.sol is
    // written as prefs.sxx. A refused save must not leave one behind.
    EXPECT_FALSE(fs::exists(path.substr(0, path.size() - 2) + "xx"));
    files.room = 1e12;
    EXPECT_TRUE(core->flush(false, 0));
    EXPECT_NE(wholeFile(path), old);

    // A file where the object's folder should be: the folder cannot be made.
    auto blocked = open("blocked");
    // Both objects share this folder, so remove_all also takes the first one's prefs.sol. That
    // frees the path for a plain file of the same name.
    const fs::path folder = fs::path(blocked->places().secondPath).parent_path();
    fs::remove_all(folder);
    writeWholeFile(folder, "not a folder");
    blocked->data["a"] = "1";
    EXPECT_FALSE(blocked->flush(false, 0));
    // The object stays dirty after the failure, so the change is still waiting for a later flush.
    EXPECT_TRUE(blocked->isDirty());
}

// A file that is no shared object file, or whose data are damaged, loads
// nothing; it is kept beside under another name, so that the next save
// does not write over it, and the log says so. A file too short for a
// header holds no data, and another object's file at the same place is
// left alone.
TEST_F(CoreFixture, LoadingAcceptsOtherCaseAndKeepsADamagedFileAside)
{
    const std::string second = store.roots().root(SharedObjectRoots::kInstallation) + "/h.example/m.swf/";
    const std::string path = second + "prefs.sol";
    const std::string keptAs = path + SharedObjectCore::kUnreadableSuffix;
    // Four zero bytes, then the AMF0 property k = "v": name length 1 and k, type 2 for a string,
    // length 1 and v, and a closing 0. The explicit 8 is needed because the literal would
    // otherwise end at its first zero byte.
    std::string section = std::string(4, '\0') + std::string("\0\1k\2\0\1v\0", 8);
    std::string good;
    ASSERT_TRUE(SharedObjectFile::compose("PREFS", 0, section, "", good));
    std::string damagedData = good;
    // The last three bytes are the low byte of the string's length, v and the closing 0. Turning
    // that length from 1 into 127 makes the string run past the end while the header stays valid,
    // so only the reading of the data can notice.
    damagedData[damagedData.size() - 3] = '\x7f';
    // Byte 5 is the low byte of the body's length. In "length past end" it claims 255 bytes where
    // 29 follow.
    const struct {
        const char* label;
        std::string bytes;
        bool loads;
        bool keptAside;
    } cases[] = {
        {"name in other case", good, true, false},
        {"shorter than a header: no data", good.substr(0, 9), false, false},
        {"cut", good.substr(0, good.size() - 3), false, true},
        {"length past end", good.substr(0, 5) + "\xff" + good.substr(6), false, true},
        {"damaged data", damagedData, false, true},
        {"another name", [&] {
             std::string other;
             SharedObjectFile::compose("other", 0, section, "", other);
             return other;
         }(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The copy kept by the case before has to go, or the check on keptAs would answer for the
        // wrong case.
        fs::remove(keptAs);
        writeWholeFile(path, c.bytes);
        auto core = open("prefs");
        EXPECT_EQ(core->data.count("k"), c.loads ? 1u : 0u);
        EXPECT_EQ(fs::exists(keptAs), c.keptAside);
        // Keeping a file aside moves it, so the bytes are at one of the two paths and not at both.
        EXPECT_EQ(fs::exists(path), !c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(wholeFile(keptAs), c.bytes);
            EXPECT_EQ(core->logged, (std::vector<std::string>{"The shared object file " + path
                                                              + " cannot be read: it is kept as " + keptAs
                                                              + " and the object starts empty."}));
        } else {
            EXPECT_TRUE(core->logged.empty());
        }
    }
}

TEST_F(CoreFixture, AnOlderLayoutFileMovesToTheCurrentOne)
{
    // The older layout kept names unescaped; the current one escapes them.
    olderLayout = true;
    const std::string documents = store.roots().root(SharedObjectRoots::kDocuments);
    const std::string older = documents + "/h.example/m.swf/caf\xC3\xA9.sol";
    std::string file;
    ASSERT_TRUE(SharedObjectFile::compose("caf\xC3\xA9", 0, std::string(4, '\0') + std::string("\0\1k\2\0\1v\0", 8), "", file));
    writeWholeFile(older, file);
    auto core = open("caf\xC3\xA9");
    EXPECT_EQ(core->data["k"], "v");
    EXPECT_FALSE(fs::exists(older));
    // The bytes arrive unchanged, and under the installation root although the older file lay
    // under documents.
    EXPECT_EQ(wholeFile(core->places().secondPath), file);
    EXPECT_FALSE(core->isDirty());

    // A short older file has no data: it goes, and no new file is made.
    const std::string shortOlder = documents + "/h.example/m.swf/\xC3\xA9t\xC3\xA9.sol";
    writeWholeFile(shortOlder, "short");
    auto shortOne = open("\xC3\xA9t\xC3\xA9");
    EXPECT_FALSE(fs::exists(shortOlder));
    EXPECT_FALSE(fs::exists(shortOne->places().secondPath));
    // A damaged one of 10 bytes or more is left alone and loads nothing.
    const std::string damaged = documents + "/h.example/m.swf/d\xC3\xA9g\xC3\xA2t.sol";
    // Twelve bytes are enough not to count as a short file, but they lack a shared object's
    // signature.
    writeWholeFile(damaged, "0123456789ab");
    auto damagedOne = open("d\xC3\xA9g\xC3\xA2t");
    EXPECT_TRUE(fs::exists(damaged));
    EXPECT_TRUE(damagedOne->data.empty());
}

TEST_F(CoreFixture, FindMatchesKeyCaseLocalityAndSecurity)
{
    auto core = open("prefs");
    EXPECT_EQ(store.find("/H.EXAMPLE/prefs", nullptr, false, false), core.get());
    // The key alone is not enough: a request with the secure flag, or one that names a remote URI,
    // must not get this local object.
    EXPECT_EQ(store.find("/h.example/prefs", nullptr, false, true), nullptr);
    const std::string uri = "rtmp://m/app";
    EXPECT_EQ(store.find("/h.example/prefs", &uri, false, false), nullptr);
    // With two open objects of one key, find returns the one added last.
    auto newer = open("prefs");
    EXPECT_EQ(store.find("/h.example/prefs", nullptr, false, false), newer.get());
}

// Four properties of 20000 bytes: a file of 80 kB, many pages long.
constexpr size_t kPayloadSize = 20000;
// All four must carry the same letter for a file to count as one whole save.
constexpr const char* kPayloadNames[] = {"p0", "p1", "p2", "p3"};

// The child's side of the kill test: saves A and B in turn until killed.
[[noreturn]] void saveUntilKilled(FileManager& files, SandboxPolicyHost& policyHost)
{
    // The child loads what the run before left, then sets all four properties to one letter per
    // round, A in even rounds and B in odd ones. The loop has no exit, because a child that
    // returned would run on through the parent's test.
    SharedObjectStore childStore(files, policyHost);
    auto core = CoreFixture::openIn(childStore, "prefs", false, false);
    for (uint64_t round = 0;; ++round) {
        for (const char* name : kPayloadNames)
            core->data[name] = std::string(kPayloadSize, round % 2 ? 'B' : 'A');
        core->flush(false, 0);
    }
}

// Whether the file changed since the stamp, or appeared.
bool changedSince(const std::string& path, const std::optional<FileStamp>& before)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return false;
    // Without a stamp the file's presence is enough. With one, only a new inode counts, which
    // relies on each save putting a new file in place of the old.
    return !before || status.st_ino != before->inode;
}

TEST_F(CoreFixture, AtomicSavesSurviveKills)
{
    const fs::path folder = container.root / "child";
    fs::create_directories(folder);
    const std::string own = container.root.string();
    container.root = folder;
    // The fixed seed repeats the same waits in each run of a build; where the kills fall still
    // depends on scheduling.
    std::mt19937 random(68);
    int seen[2] = {0, 0};
    std::optional<FileStamp> last;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int round = 0;
    for (; round < 200 && std::chrono::steady_clock::now() < deadline; ++round) {
        SharedObjectStore reader(files, policyHost);
        // The probe is opened only to learn the folder, in which prefs.sol then takes the place of
        // probe.sol. Asking for the roots before the fork also has the installation folder made,
        // so that the child finds the same one.
        const std::string probe = openIn(reader, "probe", false, false)->places().secondPath;
        const std::string target = probe.substr(0, probe.size() - std::string("probe.sol").size()) + "prefs.sol";
        // The child is this test program, saving until it is killed.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0)
            saveUntilKilled(files, policyHost);
        // Kill it while it saves: after its first save of this run.
        const auto started = std::chrono::steady_clock::now();
        // Without this wait a kill could come before the child's first save, and the round would
        // only read the old file again. The ten seconds bound the wait for a child that does not
        // get to save.
        while (!changedSince(target, last) && std::chrono::steady_clock::now() - started < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        // A delay of 0 to 20 ms spreads the kills over different moments of a save.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // Once the child has been waited for, it can no longer touch the file that is read next.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;

        auto core = openIn(reader, "prefs", false, false);
        const std::string payload = core->data["p0"];
        ASSERT_EQ(payload.size(), kPayloadSize) << round;
        // Any whole save will do, the last or the one before it. A mix of letters, here or between
        // the four properties, would mean a torn file.
        ASSERT_TRUE(payload == std::string(kPayloadSize, 'A') || payload == std::string(kPayloadSize, 'B')) << round;
        for (const char* name : kPayloadNames)
            ASSERT_EQ(core->data[name], payload) << round << " " << name;
        // The index is 0 for A and 1 for B; the check above rules out other letters.
        ++seen[payload[0] - 'A'];
        // The leftover temporary file was cleaned when the object opened.
        EXPECT_FALSE(fs::exists(target.substr(0, target.size() - 2) + "xx")) << round;
        // The next round must wait for a save that replaces exactly this file.
        last = stampOf(target);
    }
    container.root = own;
    // About 200 rounds on a quiet machine; a busy disk's syncs allow fewer.
    RecordProperty("rounds", round);
    EXPECT_GE(round, 20);
    // Both letters must turn up, which shows that the kills did not all fall in the same round of
    // the child.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

} // namespace
} // namespace coreplayer
