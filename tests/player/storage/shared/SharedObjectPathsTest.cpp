// Where shared objects of each kind of content are stored, which requests
// are refused, and the storage roots with their per-installation folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/security/SecureRandom.h"
#include "player/net/SecurityFixture.h"
#include "player/storage/shared/SharedObjectFile.h"
#include "player/storage/shared/SharedObjectFolders.h"
#include "player/storage/shared/SharedObjectNames.h"
#include "player/storage/shared/SharedObjectPaths.h"
#include "player/storage/shared/SharedObjectRoots.h"
#include "player/storage/shared/StorageFixture.h"

namespace coreplayer {
namespace {

namespace fs = std::filesystem;

// Turns requests into places on disk, over real roots inside a temporary folder. A request carries
// the context, the name and optional settings; build fills in the places and notes a file that
// already exists, or returns false for a refused request. Because its answer depends on the disk,
// several tests write a file at a place they were given and build again. The members are declared
// in the order in which they need each other: container before policyHost, files before roots, and
// both roots and policyHost before paths.
class PathsFixture : public SecurityFixture {
protected:
    SecurityContext* contextIn(int32_t sandbox, const char* url, int32_t version = 10)
    {
        return table->createContext(urlOf(url), sandbox, version, true, false);
    }
    // The second path with the roots written as <1>, <2> and <app>.
    std::string placed(const std::string& path)
    {
        std::string text = path;
        // The order matters because the installation folder lies inside the documents folder.
        // Tested the other way round, a path under <2> would come out as <1>/#SharedObjects and
        // the rest.
        for (const auto& [root, mark] : {std::pair{policyHost.storage, "<app>"},
                 std::pair{roots.root(SharedObjectRoots::kInstallation), "<2>"},
                 std::pair{roots.root(SharedObjectRoots::kDocuments), "<1>"}}) {
            if (text.compare(0, root.size(), root) == 0)
                return mark + text.substr(root.size());
        }
        return text;
    }

    // The process id keeps test programs that run at the same time out of each other's folder.
    FolderContainer container{fs::temp_directory_path() / ("so-paths-" + std::to_string(getpid()))};
    RoomFiles files;
    // The application's storage is put inside the container too, so application objects also stay
    // in the temporary folder.
    StoragePolicyHost policyHost{container.root.string() + "/Library/Application Support/com.example.game/Local Store"};
    SharedObjectRoots roots{files};
    SharedObjectPaths paths{roots, policyHost};
};

TEST_F(PathsFixture, PlacesByContentAndName)
{
    // With .sol the component has 66 characters, cut from the end into 27 + 4 = 31, then 30, then
    // the remaining 5.
    const std::string a62(62, 'a');
    const struct {
        // Chooses the top folder. Application content has its own storage; local content with
        // network access goes to #localWithNet, the other local kinds to localhost. A remote host
        // that is really called localhost gets #localhost, which keeps it apart from local files.
        int32_t sandbox;
        const char* url;
        int32_t version; // -1: version 10 without exact settings
        std::string name;
        // Must be a parent folder of the content's own path and then takes its place: "/dir"
        // stores prefs beside m.swf instead of below it, and "/other" is refused. Without one, the
        // content's file name stays in the path as a folder.
        std::optional<std::string> localPath;
        // A secure object ends in .ssl instead of .sol, so it does not share a file with a plain
        // one of the same name.
        bool secure;
        std::string second; // empty: refused
    } cases[] = {
        {kSandboxApplication, "app:/Game.swf", 10, "options", std::nullopt, false, "<app>/#SharedObjects/Game.swf/options.sol"},
        {kSandboxApplication, "app:/Game.swf", 10, "options", "/", false, "<app>/#SharedObjects/options.sol"},
        {kSandboxRemote, "http://www.host.example/dir/m.swf", 10, "prefs", std::nullopt, false,
            "<2>/www.host.example/dir/m.swf/prefs.sol"},
        {kSandboxRemote, "http://www.host.example/dir/m.swf", -1, "prefs", std::nullopt, false,
            "<2>/host.example/dir/m.swf/prefs.sol"},
        {kSandboxRemote, "http://www.host.example/dir/m.swf?q=1", 10, "prefs", "/dir", true,
            "<2>/www.host.example/dir/prefs.ssl"},
        {kSandboxRemote, "http://www.host.example/dir/m.swf", 10, "prefs", "/other", false, ""},
        {kSandboxLocalWithNetwork, "file:///m/net.swf", 10, "prefs", std::nullopt, false, "<2>/#localWithNet/net.swf/prefs.sol"},
        {kSandboxLocalWithFile, "file:///m/file.swf", 10, "prefs", std::nullopt, false, "<2>/localhost/file.swf/prefs.sol"},
        {kSandboxLocalTrusted, "file:///m/d/t.swf", 10, "prefs", "d", false, "<2>/localhost/d/prefs.sol"},
        {kSandboxRemote, "http://localhost/m.swf", 10, "prefs", std::nullopt, false, "<2>/#localhost/m.swf/prefs.sol"},
        {kSandboxRemote, "http://h.example/m.swf", 10, "a/b", std::nullopt, false, "<2>/h.example/m.swf/#a/b.sol"},
        {kSandboxRemote, "http://h.example/m.swf", 10, "caf\xC3\xA9", std::nullopt, false, "<2>/h.example/m.swf/cafC#3A#9.sol"},
        {kSandboxRemote, "http://h.example/m.swf", 10, a62, std::nullopt, false,
            "<2>/h.example/m.swf/" + std::string(5, 'a') + "#/" + std::string(30, 'a') + "#/" + std::string(27, 'a') + ".sol"},
        {kSandboxRemote, "http://h.example/m.swf", 10, "a b", std::nullopt, false, ""},
        {kSandboxRemote, "http://h.example/m.swf", 10, "a:b", std::nullopt, false, ""},
        {kSandboxRemote, "http://h.example/m.swf", 10, "a//b", std::nullopt, false, ""},
        {kSandboxRemote, "http://h.example/m.swf", 10, "../a", std::nullopt, false, ""},
        {kSandboxRemote, "http://h.example/m.swf", 10, "a/../b", std::nullopt, false, ""},
        {kSandboxLocalWithFile, "file:///m/../../x.swf", 10, "prefs", std::nullopt, false, ""},
        {kSandboxRemote, "http://settings.zephylplayer.example/zephylplayer/x.swf", 10, "prefs", std::nullopt, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + c.name);
        SharedObjectRequest request;
        SecurityContext* context = contextIn(c.sandbox, c.url, c.version < 0 ? 10 : c.version);
        if (c.version < 0)
            context->setExactSettings(false);
        request.context = context;
        request.name = c.name;
        request.localPath = c.localPath;
        request.secure = c.secure;
        SharedObjectPlaces places;
        const bool built = paths.build(request, places);
        EXPECT_EQ(built, !c.second.empty());
        // A refused request has no places to compare. The second half also skips one that was
        // built against the table, which the check above has already reported.
        if (!built || c.second.empty())
            continue;
        EXPECT_EQ(placed(places.secondPath), c.second);
        EXPECT_TRUE(places.longName.empty());
        // This test writes no shared object files, so there is none to find.
        EXPECT_TRUE(places.existingPath.empty());
        // The key alone needs no roots and names the same object.
        SharedObjectPlaces keyOnly;
        request.withRoots = false;
        ASSERT_TRUE(paths.build(request, keyOnly));
        EXPECT_EQ(keyOnly.key, places.key);
    }
}

TEST_F(PathsFixture, OverridesAndRemoteUris)
{
    // The two file addresses name the local folders themselves, so no content file name appears in
    // their paths.
    const struct {
        const char* url;
        const char* second;
    } cases[] = {
        {"file:///local", "<2>/localhost/prefs.sol"},
        {"file:///localWithNet", "<2>/#localWithNet/prefs.sol"},
        {"http://www.other.example/a/b.swf", "<2>/www.other.example/a/b.swf/prefs.sol"},
    };
    for (const auto& c : cases) {
        SharedObjectRequest request;
        request.context = contextIn(kSandboxRemote, "http://www.host.example/m.swf", 7);
        request.urlOverride = c.url;
        request.name = "prefs";
        SharedObjectPlaces places;
        ASSERT_TRUE(paths.build(request, places)) << c.url;
        EXPECT_EQ(placed(places.secondPath), c.second) << c.url;
    }
    // The scheme must be a streaming one, something has to follow the host, and a space is
    // refused.
    const struct {
        const char* uri;
        bool accepted;
    } uris[] = {
        {"rtmp://media.example/app/room", true},
        {"rtmps://media.example/app", true},
        {"http://media.example/app", false},
        {"rtmp://media.example/a b", false},
        {"rtmp://media.example/", false},
    };
    for (const auto& c : uris)
        EXPECT_EQ(SharedObjectPaths::checkRemoteUri(c.uri, "http://www.host.example/m.swf"), c.accepted) << c.uri;
}

TEST_F(PathsFixture, ExistingFilesAreFoundUnderEitherRoot)
{
    SharedObjectRequest request;
    request.context = contextIn(kSandboxRemote, "http://h.example/m.swf");
    request.name = "prefs";
    SharedObjectPlaces places;
    ASSERT_TRUE(paths.build(request, places));
    EXPECT_EQ(places.existingPath, "");
    EXPECT_EQ(placed(places.olderLayoutPath), "<1>/h.example/m.swf/prefs.sol");
    // Only the first root holds a file now, so the object is found there although new files would
    // go to secondPath.
    writeWholeFile(places.firstPath, "first");
    ASSERT_TRUE(paths.build(request, places));
    EXPECT_EQ(places.existingPath, places.firstPath);
    // Both roots now hold a file and the second wins, so a file there hides one under the first.
    writeWholeFile(places.secondPath, "second");
    ASSERT_TRUE(paths.build(request, places));
    EXPECT_EQ(places.existingPath, places.secondPath);
}

TEST_F(PathsFixture, LongPathsAreNumberedFilesInTheirHashFolder)
{
    SharedObjectRequest first;
    first.context = contextIn(kSandboxRemote, "http://h.example/m.swf");
    // 250 letters are too long for the usual layout. longName then keeps the full path as text,
    // and the file gets a number in a folder named after that text's hash.
    first.name = std::string(250, 'x');
    SharedObjectPlaces places;
    ASSERT_TRUE(paths.build(first, places));
    const std::string hash = hashLongName(places.longName);
    EXPECT_EQ(placed(places.secondPath), "<2>/h.example/" + hash + "/00000001.sol");
    EXPECT_EQ(places.longName, "/h.example/m.swf/" + first.name + ".sol");
    std::string file;
    // The long name is written into the file itself. That is how the next build can tell that
    // 00000001.sol belongs to this object, since the number says nothing about it.
    ASSERT_TRUE(SharedObjectFile::compose(first.name, 0, std::string(4, '\0'), places.longName, file));
    writeWholeFile(places.secondPath, file);
    ASSERT_TRUE(paths.build(first, places));
    EXPECT_EQ(placed(places.existingPath), "<2>/h.example/" + hash + "/00000001.sol");

    // Another long name whose hash folder already holds a file of a name
    // that is not its own takes the next number.
    SharedObjectRequest second = first;
    second.name = std::string(250, 'y');
    SharedObjectPlaces other;
    ASSERT_TRUE(paths.build(second, other));
    const fs::path otherFolder = fs::path(other.secondPath).parent_path();
    // The file of the x name is put into the folder of the y name, as if both names had the same
    // hash.
    writeWholeFile(otherFolder / "00000001.sol", file);
    ASSERT_TRUE(paths.build(second, other));
    EXPECT_EQ(fs::path(other.secondPath).filename(), "00000002.sol");
    // The only file in the folder belongs to another name, so the object has a new number but no
    // existing file.
    EXPECT_EQ(other.existingPath, "");
}

// A generator with known output: byte i is 3 * i, so the folder name made from it can be worked
// out. It fills the bytes even when it reports failure, so a caller that ignored the result would
// still make a folder.
class FixedBytes : public host::SecureRandom {
public:
    Result copyBytes(uint8_t* bytes, size_t count) const override
    {
        for (size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<uint8_t>(i * 3);
        return failing ? kGeneratorFailed : kFilled;
    }
    bool failing = false;
};

TEST_F(PathsFixture, TheInstallationFolderIsMadeOnceAndReused)
{
    FixedBytes random;
    host::SecureRandom::install(&random);
    const std::string parent = container.documents() + "/#SharedObjects";
    // Names of seven and nine characters must not be taken for an installation folder, whose name
    // has eight.
    fs::create_directories(parent + "/SEVENCH");
    fs::create_directories(parent + "/NINECHARS");
    random.failing = true;
    // No random bytes means no folder and an empty root. Each check builds new roots, so an
    // earlier answer cannot be what is seen.
    EXPECT_EQ(SharedObjectRoots(files).root(SharedObjectRoots::kInstallation), "");
    random.failing = false;
    const std::string made = SharedObjectRoots(files).root(SharedObjectRoots::kInstallation);
    // The bytes 0, 3, 6, 9, 12, 15, 18 and 21 pick A, D, G, K, N, R, U and X.
    EXPECT_EQ(made, parent + "/ADGKNRUX");
    EXPECT_TRUE(fs::is_directory(made));
    // The installed pointer leads to a local object, so it has to be taken back before the test
    // ends.
    host::SecureRandom::install(nullptr);
    // A later start with another generator finds the same folder.
    EXPECT_EQ(SharedObjectRoots(files).root(SharedObjectRoots::kInstallation), made);
    EXPECT_EQ(SharedObjectRoots(files).root(SharedObjectRoots::kDocuments), container.documents());
}

TEST_F(PathsFixture, FolderWalksCountDeleteAndSpareProtectedFolders)
{
    const std::string second = roots.root(SharedObjectRoots::kInstallation);
    const std::string domain = second + "/h.example";
    writeWholeFile(domain + "/m.swf/a.sol", std::string(10, 'a'));
    writeWholeFile(domain + "/m.swf/b.sol", std::string(3000, 'b'));
    writeWholeFile(domain + "/c.sol", std::string(1, 'c'));
    SecurityContext* player = contextIn(kSandboxRemote, "http://player.example/p.swf");
    // Built for the player's context, whose own domain folder the walks then spare.
    SharedObjectFolders folders(paths, roots, player);
    const struct {
        // One file to leave out, compared without regard to case: M.SWF/B.sol takes away the 3000
        // bytes of b.sol.
        std::string excluded;
        bool recurse;
        // A file counts for at least 1024 bytes: those of 10 bytes and 1 byte count 1024 each, the
        // one of 3000 counts as it is. Without recursion only c.sol is left.
        uint64_t size;
    } cases[] = {
        {"", true, 1024 + 3000 + 1024},
        {"", false, 1024},
        {domain + "/M.SWF/B.sol", true, 1024 + 1024},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folders.folderTreeSize(domain, c.excluded, c.recurse), c.size) << c.excluded << c.recurse;

    const std::string makerPages = second + "/" + SharedObjectPaths::kMakerHost + SharedObjectPaths::kMakerPagesPrefix + "x";
    writeWholeFile(makerPages + "/s.sol", "settings");
    writeWholeFile(second + "/player.example/p.swf/own.sol", "own");
    EXPECT_TRUE(folders.isProtectedFolder(makerPages));
    EXPECT_TRUE(folders.isProtectedFolder(second + "/player.example"));
    EXPECT_FALSE(folders.isProtectedFolder(domain));
    // A protected folder measures 0 although s.sol lies in it, and deleting it reports false and
    // leaves the file there.
    EXPECT_EQ(folders.folderTreeSize(makerPages, "", true), 0u);
    EXPECT_FALSE(folders.deleteFolderTree(makerPages, true));
    EXPECT_FALSE(folders.deleteFolderTree(second + "/player.example", true));
    EXPECT_TRUE(fs::exists(makerPages + "/s.sol"));

    EXPECT_TRUE(folders.deleteFolderTree(domain, true));
    EXPECT_FALSE(fs::exists(domain));
    // The folder is gone after the first call, so the second has nothing to delete and reports
    // false.
    EXPECT_FALSE(folders.deleteFolderTree(domain, true));
}

} // namespace
} // namespace coreplayer
