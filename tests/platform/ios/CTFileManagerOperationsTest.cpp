/*
 * Runs CTFileManager against real files and folders under a temporary root and compares its
 * answers with what is on disk. A test lays out its files with the standard library, calls the
 * manager or a stream it opened, then checks the result, the recorded error and what the disk now
 * holds. The error stays with the manager from call to call, so tests set it to a known value
 * where they expect it untouched or zero. The same root serves as the application's container,
 * which is why home, caches and temporary paths are expected beneath it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "LogFilesTestSupport.h"
#include "host/bundle/Bundle.h"
#include "platform/ios/CTFileManager.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

// A volume that says how much room it has.
class RoomyVolumeFiles : public CTFileManager {
public:
    // Answers from the field below whatever the path, so the free space limit can be crossed
    // without filling a disk.
    bool volumeSpace(const std::string&, double& freeBytes, double& totalBytes) override
    {
        freeBytes = room;
        totalBytes = 1e12;
        return true;
    }
    // May change while a stream is open: a space-checked write asks again, so the new figure
    // counts for the next write.
    double room = 1e12;
};

// Uses lstat, so a link would give its own mode rather than its target's. The mask drops the file
// type bits: 0100600 becomes 0600. A failed lstat fails the test and returns 0 from the zeroed
// struct.
mode_t permissionsOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Replaces what the file held; the parent folder must exist already. The unnamed stream closes at
// the end of the statement, so the bytes are in the file before the next call looks at it.
void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Gives every test its own manager and root. The manager is declared after the documents, so it is
// destroyed before them.
class CTFileManagerOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(documents.root);
        root = documents.root.string();
    }
    // Joins as plain text, so dots, colons and odd spellings reach the manager exactly as the test
    // wrote them.
    std::string at(const std::string& relative) const { return root + "/" + relative; }

    TemporaryDocuments documents;
    std::string root;
    CTFileManager files;
};

TEST_F(CTFileManagerOperationsTest, InvalidFlagSetsOpenNothingAndLeaveTheErrorAlone)
{
    writeText(at("f"), "0123456789");
    const struct {
        uint32_t flags;
        bool opens;
    } cases[] = {
        {0x01, true}, {0x02, true}, {0x03, true}, {0x52, true}, {0x72, true},
        {0x00, false}, {0x10, false}, {0x41, false}, {0x04, false}, {0x11, false}, {0x81, false}, {0x102, false},
    };
    for (const auto& c : cases) {
        // 1234 is a marker: finding it afterwards shows that neither an accepted nor a refused set
        // of flags touched the error. A successful open therefore doesn't clear an older error.
        files.setLastError(1234);
        EXPECT_EQ(files.openFile(at("f"), c.flags) != nullptr, c.opens) << c.flags;
        EXPECT_EQ(files.lastError(), 1234) << c.flags;
    }
}

TEST_F(CTFileManagerOperationsTest, OpeningReadsTheNamedPathOnly)
{
    fs::create_directories(at("folder"));
    const struct {
        std::string path;
        int32_t error;
    } cases[] = {
        {at("missing"), kFileMissing},
        {at("folder"), kFileNotAFile},
        // A colon is part of a name: this never reads /etc/passwd.
        {"x:..:..:..:..:..:..:..:..:etc:passwd", kFileMissing},
        {at("x:..:..:..:..:..:..:..:..:etc:passwd"), kFileMissing},
    };
    for (const auto& c : cases) {
        files.setLastError(0);
        EXPECT_EQ(files.openForRead(c.path), nullptr) << c.path;
        EXPECT_EQ(files.lastError(), c.error) << c.path;
    }
}

TEST_F(CTFileManagerOperationsTest, StreamsReadSeekAndGrowAtTheirOwnPosition)
{
    writeText(at("ten"), "0123456789");
    std::unique_ptr<FileStream> stream = files.openFile(at("ten"), 0x43);
    ASSERT_NE(stream, nullptr);
    // Starts at 99 so that a call that succeeds without storing a position would be noticed.
    uint64_t position = 99;
    uint64_t length = 0;
    EXPECT_TRUE(stream->getPosition(position));
    EXPECT_EQ(position, 0u) << "even when opened at the end";
    EXPECT_TRUE(stream->getLength(length));
    EXPECT_EQ(length, 10u);
    char buffer[16] = {};
    size_t count = 0;
    EXPECT_TRUE(stream->read(buffer, sizeof buffer, count));
    EXPECT_EQ(std::string(buffer, count), "0123456789");
    // Reading at the end still succeeds; a caller recognises the end by the count of 0, not by a
    // failure.
    EXPECT_TRUE(stream->read(buffer, sizeof buffer, count));
    EXPECT_EQ(count, 0u) << "at the end";

    // Seeking past the end is allowed and the write fills the gap with zeros: 10 old bytes, 10
    // zeros and 2 new ones make 22.
    EXPECT_TRUE(stream->seek(20, FileStream::kFromStart, position));
    EXPECT_TRUE(stream->write("ab", 2));
    EXPECT_TRUE(stream->getLength(length));
    EXPECT_EQ(length, 22u);
    EXPECT_EQ(fileText(at("ten")), std::string("0123456789") + std::string(10, '\0') + "ab");

    // Cutting at position 4 leaves "0123". The seeks below depend on this length of 4.
    EXPECT_TRUE(stream->seek(4, FileStream::kFromStart, position));
    EXPECT_TRUE(stream->truncateAtPosition());
    EXPECT_TRUE(stream->flush());
    EXPECT_EQ(fileText(at("ten")), "0123");

    // The rows run in order on one stream, since those from the current position start where the
    // last successful seek ended. From the end, -10 gives 4 - 10 = -6, refused; 3 and then 2 more
    // give 5, past the end but allowed; -6 from there gives -1, refused. Positions are unsigned
    // 64-bit, so INT64_MAX + 4 fits, but adding INT64_MAX again passes 2^64 and is refused.
    const struct {
        int64_t offset;
        int32_t origin;
        bool moved;
        uint64_t position;
    } seeks[] = {
        {-10, FileStream::kFromEnd, false, 0}, {-4, FileStream::kFromEnd, true, 0}, {3, FileStream::kFromStart, true, 3},
        {2, FileStream::kFromCurrent, true, 5}, {-6, FileStream::kFromCurrent, false, 0},
        {INT64_MAX, FileStream::kFromEnd, true, uint64_t(INT64_MAX) + 4},
        {INT64_MAX, FileStream::kFromCurrent, false, 0},
    };
    for (const auto& s : seeks) {
        EXPECT_EQ(stream->seek(s.offset, s.origin, position), s.moved) << s.offset;
        // A refused seek stores 0 in the caller's variable, not the position the stream still has.
        EXPECT_EQ(position, s.position) << s.offset;
        if (!s.moved)
            EXPECT_EQ(stream->lastError(), kFileIOError) << s.offset;
    }
}

TEST_F(CTFileManagerOperationsTest, FailedWritesSayWhy)
{
    // On Linux this device opens normally but fails writes for lack of space, so the error can be
    // had without a full disk.
    std::unique_ptr<FileStream> full = files.openFile("/dev/full", 0x02);
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(full->write("x", 1));
    EXPECT_EQ(full->lastError(), kFileNoSpace);
    // A stream's failure is recorded in the manager that opened it as well as in the stream.
    EXPECT_EQ(files.lastError(), kFileNoSpace);
    EXPECT_FALSE(full->append("x", 1));
    EXPECT_EQ(full->lastError(), kFileNoSpace);
    uint64_t position = 0;
    EXPECT_TRUE(full->seek(4, FileStream::kFromStart, position));
    EXPECT_FALSE(full->truncateAtPosition()) << "a device has no length to cut";
    // The newer failure replaces the no-space error left by the append.
    EXPECT_EQ(full->lastError(), kFileIOError);
}

TEST_F(CTFileManagerOperationsTest, SpaceCheckedWritesNeedMoreThan100MiBFree)
{
    // Declared before the stream, so the manager outlives the stream it opened.
    RoomyVolumeFiles roomy;
    std::unique_ptr<FileStream> stream = roomy.openFile(at("w"), 0x12);
    ASSERT_NE(stream, nullptr);
    // Exactly 100 * 1024 * 1024 bytes free is still too little; the limit must be exceeded, as the
    // single extra byte below shows.
    roomy.room = 104857600.0;
    EXPECT_FALSE(stream->writeIfSpace("no", 2));
    EXPECT_FALSE(stream->appendIfSpace("no", 2));
    roomy.room = 104857601.0;
    EXPECT_TRUE(stream->writeIfSpace("ab", 2));
    EXPECT_TRUE(stream->appendIfSpace("cd", 2));
    // The refused "no" left no bytes behind, and the append landed after the write.
    EXPECT_EQ(fileText(at("w")), "abcd");
}

TEST_F(CTFileManagerOperationsTest, FoldersAreDeletedOnlyWhenEmpty)
{
    fs::create_directories(at("full/x"));
    fs::create_directories(at("empty"));
    fs::create_directories(at("caf\xC3\xA9/x"));
    writeText(at("file"), "x");
    // Points at a folder that isn't empty, yet deleting it must succeed, because the link itself
    // is what goes.
    fs::create_directory_symlink(at("full"), at("link"));
    const struct {
        std::string path;
        bool deleted;
        int32_t error;
    } cases[] = {
        {at("full"), false, kFileFolderNotEmpty},
        {at("file"), false, kFileNotADirectory},
        {at("caf\xC3\xA9"), false, kFileFolderNotEmpty},
        {at("empty"), true, 0},
        {at("link"), true, 0},
    };
    for (const auto& c : cases) {
        // Cleared for every row, or the rows that succeed would still show the error of the row
        // before.
        files.setLastError(0);
        EXPECT_EQ(files.deleteEmptyFolder(c.path), c.deleted) << c.path;
        EXPECT_EQ(files.lastError(), c.error) << c.path;
    }
    EXPECT_TRUE(fs::exists(at("full/x"))) << "a link goes, never its target";
}

TEST_F(CTFileManagerOperationsTest, PathsAndUrlsConvertBothWays)
{
    const struct {
        // A pointer to the member function lets one table cover converters that share a signature.
        bool (CTFileManager::*convert)(const std::string&, std::string&);
        std::string in;
        const char* out;  // null: refused
    } cases[] = {
        {&CTFileManager::pathToUrl, "/a b/c#d", "file:///a%20b/c%23d"},
        {&CTFileManager::pathToUrl, "/caf\xC3\xA9?x", "file:///caf\xC3\xA9%3Fx"},
        {&CTFileManager::urlToPath, "file:///a%20b/c%23d", "/a b/c#d"},
        {&CTFileManager::urlToPath, "file:///a/b/", "/a/b"},
        {&CTFileManager::urlToPath, "file:///caf%C3%A9", "/caf\xC3\xA9"},
        {&CTFileManager::urlToPath, "file:///%FF", nullptr},
        {&CTFileManager::urlToPath, "file:///%G0", nullptr},
        {&CTFileManager::urlToPathKeepQuery, "file:///x?y", "/x?y"},
        {&CTFileManager::urlToPathKeepQuery, "file:///x%3Fy%20z", "/x?y z"},
        {&CTFileManager::pathToUrlByPlatform, "/", "file:///"},
        {&CTFileManager::pathToUrlByPlatform, "/var/x/", "file:///var/x"},
        {&CTFileManager::pathToUrlByPlatform, "/a b#", "file:///a%20b%23"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ((files.*c.convert)(c.in, out), c.out != nullptr) << c.in;
        // The output is compared only for accepted input; nothing is expected of it after a
        // refusal.
        if (c.out) {
            EXPECT_EQ(out, c.out) << c.in;
        }
    }
    std::string url;
    ASSERT_TRUE(files.pathToUrl("~/x", url));
    EXPECT_EQ(url, "file://" + root + "/x") << "home is the application's container";
}

TEST_F(CTFileManagerOperationsTest, ItemsMoveAndCopyOntoFreePlacesUnlessOverwriting)
{
    fs::create_directories(at("d"));
    writeText(at("d/a.txt"), "a");
    // The new name comes first and the existing file second. A bare name keeps the file in its
    // folder, so d/a.txt becomes d/b.txt.
    ASSERT_TRUE(files.moveFile("b.txt", at("d/a.txt")));
    EXPECT_EQ(fileText(at("d/b.txt")), "a");
    EXPECT_FALSE(fs::exists(at("d/a.txt")));
    EXPECT_FALSE(files.moveFile("", at("d/b.txt")));

    writeText(at("src"), "new");
    writeText(at("dst"), "old");
    files.setLastError(0);
    // Without overwriting, an occupied destination is refused before it is touched, so "old"
    // survives.
    EXPECT_FALSE(files.copyItem(at("src"), at("dst"), false));
    EXPECT_EQ(files.lastError(), kFileCannotDelete);
    EXPECT_EQ(fileText(at("dst")), "old");
    EXPECT_TRUE(files.copyItem(at("src"), at("dst"), true));
    EXPECT_EQ(fileText(at("dst")), "new");
    EXPECT_TRUE(files.copyItem(at("d"), at("deep/er/d"), false)) << "parents are made";
    EXPECT_EQ(fileText(at("deep/er/d/b.txt")), "a");
    // The old contents of d are replaced, not merged: deep/er/d/b.txt is now d/er/d/b.txt.
    EXPECT_TRUE(files.moveItem(at("deep"), at("d"), true)) << "a folder replaced by a folder";
    EXPECT_EQ(fileText(at("d/er/d/b.txt")), "a");
    EXPECT_FALSE(files.copyItem(at("gone"), at("x"), true));
    EXPECT_EQ(files.lastError(), kFileMissing);
}

TEST_F(CTFileManagerOperationsTest, CanonicalPathsTakeTheOnDiskSpellingAndFollowLinks)
{
    fs::create_directories(at("Docs/Sub"));
    writeText(at("Docs/Sub/f"), "x");
    // A relative target counts from the folder holding the link, here the root.
    fs::create_symlink("Docs/Sub", at("one"));
    fs::create_symlink(at("one"), at("two"));
    const struct {
        std::string in;
        const char* out;  // null: refused
    } cases[] = {
        {at("DOCS/sub/./x/../F"), "/Docs/Sub/f"},
        {at("Docs/Sub/f"), "/Docs/Sub/f"},
        {at("docs/nothing"), nullptr},
        {at("one"), "/Docs/Sub"},
        {at("two"), "/one"},
    };
    // Case is matched against the names on disk, and "x/.." cancels out though no x exists. One
    // call follows one link, so "two" gives "one" and not the folder behind it.
    for (const auto& c : cases) {
        std::string path = c.in;
        EXPECT_EQ(files.canonicalPath(path), c.out != nullptr) << c.in;
        if (c.out) {
            EXPECT_EQ(path, root + c.out) << c.in;
        }
    }
    std::string path = at("two");
    // Repeats the single step until the path settles: two, then one, then Docs/Sub.
    ASSERT_TRUE(canonicalizeFully(files, path));
    EXPECT_EQ(path, at("Docs/Sub"));
    fs::create_symlink("ping", at("pong"));
    fs::create_symlink("pong", at("ping"));
    path = at("ping");
    EXPECT_FALSE(canonicalizeFully(files, path)) << "two links to each other never settle";
}

TEST_F(CTFileManagerOperationsTest, ListingsNameTheEntriesOfAFolder)
{
    fs::create_directories(at("empty"));
    fs::create_directories(at("full/sub"));
    writeText(at("full/file"), "x");
    FileEntry entry;
    EXPECT_EQ(files.openListing(at("empty"), entry), nullptr);
    EXPECT_EQ(files.openListing(at("missing"), entry), nullptr);
    // Opening already delivers the first entry, so it must be used before next is called. That is
    // also why an empty folder gives null, just as a missing one does.
    std::unique_ptr<FileListing> listing = files.openListing(at("full"), entry);
    ASSERT_NE(listing, nullptr);
    // A map, because the order of a listing isn't fixed; the comparison also shows that "." and
    // ".." are left out.
    std::map<std::string, bool> seen{{entry.name, entry.isFolder}};
    while (listing->next(entry))
        seen[entry.name] = entry.isFolder;
    EXPECT_EQ(seen, (std::map<std::string, bool>{{"file", false}, {"sub", true}}));
}

TEST_F(CTFileManagerOperationsTest, TemporaryItemsArePrivateAndLiveInTheContainer)
{
    std::string file;
    std::string folder;
    ASSERT_TRUE(files.createTempFile(file));
    ASSERT_TRUE(files.createTempFolder(folder));
    for (const std::string& path : {file, folder}) {
        EXPECT_EQ(fs::path(path).parent_path(), documents.root / "tmp") << path;
        const std::string name = fs::path(path).filename().string();
        // The prefix takes 10 characters, leaving 6 that vary from item to item.
        EXPECT_EQ(name.size(), 16u) << name;
        EXPECT_EQ(name.rfind("ZephylTmp.", 0), 0u) << name;
    }
    EXPECT_EQ(permissionsOf(file), 0600u);
    EXPECT_EQ(permissionsOf(folder), 0700u);
    EXPECT_EQ(permissionsOf(documents.root / "tmp"), 0700u);
    // A temporary file's missing parent folders are made, whereas a temporary folder in a missing
    // parent is refused.
    ASSERT_TRUE(files.createTempFileIn(at("made/here"), file));
    EXPECT_EQ(fs::path(file).parent_path(), fs::path(at("made/here")));
    EXPECT_FALSE(files.createTempFolderIn(at("not/made"), folder));
    EXPECT_EQ(files.lastError(), kFileIOError);

    // Kept outside the block, since the path is needed after the stream has been destroyed.
    std::string streamPath;
    {
        std::unique_ptr<FileStream> stream = files.openTemporaryStream();
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->write("x", 1));
        streamPath = stream->path();
        EXPECT_TRUE(fs::exists(streamPath));
        EXPECT_EQ(permissionsOf(streamPath), 0600u);
    }
    EXPECT_FALSE(fs::exists(streamPath)) << "a temporary stream removes its file";
}

TEST_F(CTFileManagerOperationsTest, WholeFilesAreReadUpTo4GiB)
{
    writeText(at("small"), "abc");
    std::string bytes;
    ASSERT_TRUE(readWholeFile(files, at("small"), bytes));
    EXPECT_EQ(bytes, "abc");
    EXPECT_FALSE(readWholeFile(files, at("missing"), bytes));
    // Sparse: refused from its length, before anything is allocated.
    std::ofstream(at("huge")).close();
    // 0x100000000 is 2^32, so a length of exactly 4 GiB is already too much.
    fs::resize_file(at("huge"), 0x100000000ull);
    EXPECT_FALSE(readWholeFile(files, at("huge"), bytes));
    char buffer[4] = {};
    EXPECT_TRUE(readFileBytes(files, at("small"), buffer, 3));
    // Asking for 4 bytes of a 3-byte file fails rather than returning the part that was there.
    EXPECT_FALSE(readFileBytes(files, at("small"), buffer, 4)) << "a short read";
}

TEST_F(CTFileManagerOperationsTest, QueriesAnswerForWhatIsThere)
{
    fs::create_directories(at("dir"));
    writeText(at(".hidden"), "12345");
    fs::create_symlink(at(".hidden"), at("link"));
    uint64_t size = 0;
    // Follows the link: the 5 bytes are those of the target.
    EXPECT_TRUE(files.fileSize(at("link"), size));
    EXPECT_EQ(size, 5u);
    EXPECT_TRUE(files.sizeOfPath(at("dir"), size));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(files.fileSize(at("missing"), size));
    EXPECT_TRUE(files.isHidden(at(".hidden")));
    // The leading dot of the path's own name decides, so a link to a hidden file isn't hidden.
    EXPECT_FALSE(files.isHidden(at("link")));
    files.setLastError(0);
    // False can also mean that the item is missing; the error tells the two apart.
    EXPECT_FALSE(files.isHidden(at(".missing")));
    EXPECT_EQ(files.lastError(), kFileMissing);
    EXPECT_TRUE(files.isSymbolicLink(at("link")));
    EXPECT_FALSE(files.isSymbolicLink(at(".hidden")));
    std::string target;
    EXPECT_TRUE(files.readSymbolicLink(at("link"), target));
    EXPECT_EQ(target, at(".hidden"));
    EXPECT_EQ(files.accessRights(at(".hidden")), coreplayer::FileManager::kAccessReadWrite);
    EXPECT_EQ(files.accessRights(at("missing")), coreplayer::FileManager::kAccessMissing);
    double created = 0;
    double modified = 0;
    EXPECT_TRUE(files.fileTimes(at(".hidden"), created, modified));
    EXPECT_GT(modified, 1.7e12);
    EXPECT_GT(created, 0);
    EXPECT_FALSE(files.fileTimes(at("missing"), created, modified));
    EXPECT_TRUE(files.deleteTree(at("dir")));
    EXPECT_FALSE(files.deleteTree(at("dir")));
    EXPECT_EQ(files.lastError(), kFileMissing);
    // Removes the link and leaves its target, as the next check shows.
    EXPECT_TRUE(files.deleteAnything(at("link")));
    EXPECT_TRUE(fs::exists(at(".hidden")));
    std::string folder;
    EXPECT_TRUE(files.cachesFolder(folder));
    EXPECT_EQ(folder, root + "/Library/Caches");
    EXPECT_TRUE(files.applicationSupportFolder(folder));
    EXPECT_EQ(folder, root + "/Library/Application Support");
    EXPECT_TRUE(files.runtimeTempFolder(folder));
    EXPECT_EQ(folder, root + "/tmp/.kelvane/Zephyl_Player");
}

TEST_F(CTFileManagerOperationsTest, ARenamedContentFolderIsLinkedToTheProgramsFolder)
{
    fs::create_directories(at("bundle"));
    writeText(at("bundle/Info.plist"),
              "<plist><dict><key>CFBundleExecutable</key><string>Game</string>"
              "<key>CTInitialWindowContent</key><string>content/main.swf</string></dict></plist>");
    host::Bundle bundle(at("bundle"));
    // Installs the bundle for the whole process. It is a local object, so it must be uninstalled
    // before the test returns, or later tests would reach a destroyed bundle.
    host::Bundle::install(&bundle);
    // The folder carries the executable's name, Game, while the plist's content is main.swf.
    // Asking for store/main.swf therefore makes a link of that name beside Game.swf; other.swf
    // isn't the content's name and is refused.
    fs::create_directories(at("store/Game.swf"));
    EXPECT_FALSE(files.linkRenamedContentFolder(at("store/other.swf")));
    EXPECT_TRUE(files.linkRenamedContentFolder(at("store/main.swf")));
    EXPECT_TRUE(files.isSymbolicLink(at("store/main.swf")));
    EXPECT_FALSE(files.linkRenamedContentFolder(at("store/main.swf"))) << "it exists now";
    host::Bundle::install(nullptr);
}

} // namespace
} // namespace vyr
