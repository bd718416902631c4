// The File class's script half over the device's file manager: paths and
// URLs of the application's places, their redlines, relative paths, the
// special folders of the container and the argument checks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "api/ApiIndices.h"
#include "host/container/ApplicationContainer.h"
#include "platform/ios/CTFileManager.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/ScriptMovie.h"
#include "api/filesystem/FileReferenceObject.h"
#include "tests/api/FileApiFixture.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/String.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

TEST_F(FileApiTest, PathsAndUrlsOfTheApplicationsPlacesReadBack)
{
    struct Case {
        const char* made;
        std::string nativePath;
        std::string url;
    };
    // Expected native paths are derived from the fixture's temporary root, which varies with the
    // test's name and the process id, so they can't be written as literals. The app-storage and
    // app URLs stay fixed because they name the place and not the folder behind it.
    const std::string app = (root / "app").string();
    // No row creates its item on disk, so these are rules on text. In app-storage:/../../x both
    // climbs are dropped at the storage root and x is kept, giving storage + "/x".
    const Case cases[] = {
        {"app-storage:/prefs/a.txt", storage + "/prefs/a.txt", "app-storage:/prefs/a.txt"},
        {"app-storage:/../../x", storage + "/x", "app-storage:/x"},
        {"app-storage:/a%20b%23", storage + "/a b#", "app-storage:/a%20b%23"},
        {"app-storage:/", storage, "app-storage:/"},
        {"APP:/x", app + "/x", "app:/x"},
        {"/data/x", "/data/x", "file:///data/x"},
        {"/a b/c#d", "/a b/c#d", "file:///a%20b/c%23d"},
        {"file://localhost/tmp/a%20b", "/tmp/a b", "file:///tmp/a%20b"},
        {"/", "/", "file:///"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(property(c.made, "nativePath"), c.nativePath) << c.made;
        EXPECT_EQ(property(c.made, "url"), c.url) << c.made;
    }
}

TEST_F(FileApiTest, UrlsOutsideTheSchemesOrWithoutAnAbsolutePathAreRefused)
{
    // Each text fails in its own way: a host other than localhost, a scheme that is none of
    // File's, a file URL with no leading slash, and a text with no scheme at all.
    for (const char* url : {"file://host/x", "data:/x", "file:relative", "no scheme"}) {
        const std::string outcome = asMovie([&] {
            const Atom made = file("/tmp");
            set(made, "url", str(url));
            // Reached only when the setter raised nothing. A raise leaves the body early and
            // asMovie answers the error's text, so a wrongly accepted URL would show up here as a
            // native path.
            return get(made, "nativePath");
        });
        EXPECT_EQ(outcome, "ArgumentError: Error #2004") << url;
    }
}

TEST_F(FileApiTest, NativePathsMustBeAbsolute)
{
    struct Case {
        Atom value;
        const char* outcome;
    };
    // Null has its own error, #2007, while an empty or relative text gives #2004. The last row is
    // accepted and folded: in /a/./b/../c/ the dot goes, b cancels with its dotdot and the
    // trailing slash is dropped, leaving /a/c.
    for (const Case& c : {Case{razuvez::nullObjectAtom, "ArgumentError: Error #2007"},
                          Case{str(""), "ArgumentError: Error #2004"}, Case{str("a/b"), "ArgumentError: Error #2004"},
                          Case{str("/a/./b/../c/"), "/a/c"}}) {
        const std::string outcome = asMovie([&] {
            // The File is constructed with a null argument, so the path read back comes from the
            // setter and not from the constructor.
            const Atom made = file(nullptr);
            set(made, "nativePath", c.value);
            return get(made, "nativePath");
        });
        EXPECT_EQ(outcome, c.outcome);
    }
}

TEST_F(FileApiTest, ResolvedPathsStayUnderARedlinedRoot)
{
    struct Case {
        const char* from;
        const char* path;
        std::string resolved;
        std::string url;
    };
    // Plain paths are bounded by / and app-storage Files by the storage folder. In the last row b
    // cancels with the first dotdot, the second removes a, and the third leaves the root. The
    // answer is then the root itself and the trailing c is lost, unlike app-storage:/../../x as a
    // URL, which keeps its x. From app-storage:/a, ../c stays inside and gives storage + "/c".
    const Case cases[] = {
        {"/a/b", "../x", "/a/x", "file:///a/x"},
        {"/a/b", "/c/./d", "/c/d", "file:///c/d"},
        {"app-storage:/", "../x", storage, "app-storage:/"},
        {"app-storage:/a", "../c", storage + "/c", "app-storage:/c"},
        {"app-storage:/a", "b/../../../c", storage, "app-storage:/"},
    };
    for (const Case& c : cases) {
        // The path is resolved once for each property. The URL matters as much as the path: it
        // shows that the new File still belongs to the place it was resolved from.
        const std::string native = asMovie([&] { return get(call(file(c.from), "resolvePath", {str(c.path)}), "nativePath"); });
        EXPECT_EQ(native, c.resolved) << c.from << " " << c.path;
        const std::string url = asMovie([&] { return get(call(file(c.from), "resolvePath", {str(c.path)}), "url"); });
        EXPECT_EQ(url, c.url) << c.from << " " << c.path;
    }
    EXPECT_EQ(asMovie([&] { return call(file("/a"), "resolvePath", {razuvez::nullObjectAtom}); }),
              "ArgumentError: Error #2007");
}

TEST_F(FileApiTest, ParentsEndAtTheRoot)
{
    EXPECT_EQ(asMovie([&] { return get(get(file("/a/b"), "parent"), "nativePath"); }), "/a");
    // The root's parent is a script null and not an error; asMovie would answer an error's text
    // instead of "null".
    EXPECT_EQ(asMovie([&] { return get(file("/"), "parent"); }), "null");
}

TEST_F(FileApiTest, RelativePathsNeedTheSamePlace)
{
    struct Case {
        const char* from;
        const char* to;
        bool dotDot;
        const char* way;
    };
    // From /a/b/c to /a/x the common part is /a, so c and b take one dotdot each and the way is
    // ../../x. With the flag false that climb isn't allowed and the answer is null. The last row
    // pairs an app-storage File with a plain path, which gives null too.
    for (const Case& c : {Case{"/a/b", "/a/b/c/d", false, "c/d"}, Case{"/a/b/c", "/a/x", true, "../../x"},
                          Case{"/a/b/c", "/a/x", false, "null"}, Case{"app-storage:/a", "app-storage:/a/b", false, "b"},
                          Case{"app-storage:/a", "/a/b", false, "null"}}) {
        const std::string way = asMovie([&] {
            return call(file(c.from), "getRelativePath", {file(c.to), razuvez::booleanAtom(c.dotDot)});
        });
        EXPECT_EQ(way, c.way) << c.from << " " << c.to;
    }
    // A null argument raises, so it can't be confused with the null that means there is no way.
    EXPECT_EQ(asMovie([&] { return call(file("/a"), "getRelativePath", {razuvez::nullObjectAtom}); }),
              "ArgumentError: Error #2007");
}

TEST_F(FileApiTest, CanonicalPathsKeepTheRedlineOnlyInsideTheRoot)
{
    // Nothing has made the storage folder yet, and create_directories makes the missing parents as
    // well. Both targets must exist before canonicalize can follow the links to them.
    std::filesystem::create_directories(std::filesystem::path(storage) / "real");
    std::filesystem::create_directories(root / "elsewhere");
    // The target comes first and the new link second. Both links lie in the storage folder, but
    // only the first one's target does.
    std::filesystem::create_symlink(std::filesystem::path(storage) / "real", std::filesystem::path(storage) / "inside");
    std::filesystem::create_symlink(root / "elsewhere", std::filesystem::path(storage) / "outside");
    struct Case {
        const char* made;
        std::string url;
    };
    // The link inside resolves to storage + "/real", still under the storage root, so it keeps its
    // app-storage URL. The link outside resolves to a folder beyond that root and reads back as a
    // file URL. A missing item is left as it was, with no error.
    for (const Case& c : {Case{"app-storage:/inside", "app-storage:/real"},
                          Case{"app-storage:/outside", "file://" + (root / "elsewhere").string()},
                          Case{"app-storage:/missing", "app-storage:/missing"}}) {
        const std::string url = asMovie([&] {
            const Atom made = file(c.made);
            // canonicalize changes the File itself, so the URL is read from the same object
            // afterwards.
            call(made, "canonicalize", {});
            return get(made, "url");
        });
        EXPECT_EQ(url, c.url) << c.made;
    }
}

TEST_F(FileApiTest, TheStorageFolderIsMadeOnceAndTheSpecialFoldersAreTheContainers)
{
    // SetUp makes the app folder but not the storage folder. This check proves that the getter
    // below is what creates it.
    EXPECT_FALSE(std::filesystem::exists(storage));
    EXPECT_EQ(asMovie([&] { return get(get(fileClass(), "applicationStorageDirectory"), "nativePath"); }), storage);
    EXPECT_TRUE(std::filesystem::is_directory(storage));
    // std::filesystem::remove deletes a folder only when it is empty, which the new storage folder
    // is.
    std::filesystem::remove(storage);
    // The answer is dropped here. What counts is that a second read in the same player leaves the
    // removed folder missing.
    asMovie([&] { return get(fileClass(), "applicationStorageDirectory"); });
    EXPECT_FALSE(std::filesystem::exists(storage)) << "made once";

    struct Case {
        const char* getter;
        std::string path;
    };
    // The first two folders follow from the root that the test's container reports, the third from
    // the application folder handed to RuntimeHost in SetUp.
    for (const Case& c : {Case{"documentsDirectory", (root / "Documents").string()},
                          Case{"cacheDirectory", (root / "Library/Caches").string()},
                          Case{"applicationDirectory", (root / "app").string()}})
        EXPECT_EQ(asMovie([&] { return get(get(fileClass(), c.getter), "nativePath"); }), c.path) << c.getter;
    EXPECT_EQ(asMovie([&] { return get(fileClass(), "separator"); }), "/");
    EXPECT_EQ(asMovie([&] { return get(fileClass(), "lineEnding"); }), "\n");
}

TEST_F(FileApiTest, QueriesAndTemporaryItemsGoThroughTheFileManager)
{
    std::filesystem::create_directories(root / "folder");
    const std::string folder = (root / "folder").string();
    EXPECT_EQ(asMovie([&] { return get(file(folder.c_str()), "isDirectory"); }), "true");
    EXPECT_EQ(asMovie([&] { return get(file((folder + "/none").c_str()), "exists"); }), "false");
    const std::string made = asMovie([&] {
        // Neither a nor b exists yet, so createDirectory has to make the missing parent too.
        // exists is then read from the same File, which must see the new state of the disk.
        const Atom dir = file((folder + "/a/b").c_str());
        call(dir, "createDirectory", {});
        return get(dir, "exists");
    });
    EXPECT_EQ(made, "true");
    const std::string temporary = asMovie([&] { return get(call(fileClass(), "createTempFile", {}), "nativePath"); });
    // rfind with position 0 can match at the very start only, so this is a starts-with test: 0
    // when the path lies in the container's tmp folder, npos otherwise.
    EXPECT_EQ(temporary.rfind((root / "tmp").string() + "/", 0), 0u) << temporary;
    // The call must create the file on disk and not merely choose a name for it.
    EXPECT_TRUE(std::filesystem::is_regular_file(temporary));
}

TEST_F(FileApiTest, SandboxesDecideWhoTouchesFiles)
{
    // Resolving a path inside the application's folder is allowed even to the application; writing
    // there is what raises. inApp is returned so that a missing refusal would show as an object's
    // text.
    EXPECT_EQ(asMovie([&] {
                  const Atom inApp = call(get(fileClass(), "applicationDirectory"), "resolvePath", {str("x")});
                  call(inApp, "createDirectory", {});
                  return inApp;
              }),
              "SecurityError: fileWriteResource");
    // The movie stays remote from here on, so this case has to come last. Constructing a File is
    // already refused, before any method is called on it.
    movie.sandbox = "remote";
    EXPECT_EQ(asMovie([&] { return file("/tmp"); }), "SecurityError: file");
}

} // namespace
} // namespace coreplayer::api

namespace coreplayer::api {
namespace {

// Binary mode keeps the bytes unconverted. A file that can't be opened reads as an empty string,
// so callers compare with text that is not empty, or a missing file would pass.
std::string fileTextAt(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(FileApiTest, ExtensionsAreTheTextAfterTheLastDot)
{
    // Only the last dot counts, so a.b.txt gives txt. No dot gives null, while a trailing dot
    // gives an empty string. The first element spells out its pair type, and the other braces take
    // theirs from it.
    for (const auto& [path, extension] : {std::pair{"/d/a.b.txt", "txt"}, {"/d/a", "null"}, {"/d/a.", ""}})
        EXPECT_EQ(property(path, "extension"), extension) << path;
}

// A copy or move that would reach its own source is refused before the
// file manager is asked; into the source's own folder tree included.
TEST_F(FileApiTest, CopiesAndMovesOntoTheirOwnSourceAreRefused)
{
    const std::filesystem::path dir = root / "work" / "dir";
    std::filesystem::create_directories(dir / "inner");
    std::ofstream(dir / "a.txt") << "bytes";
    const std::string a = (dir / "a.txt").string();
    struct Case {
        std::string source;
        std::string destination;
        const char* method;
        const char* outcome;
    };
    // The destination may be the source itself, a folder holding it directly or one level further
    // up, or a place below a source folder; each ends in #3014. The last row copies to a sibling
    // name and is the one accepted, so its undefined shows that the check doesn't refuse
    // everything.
    const Case cases[] = {
        {a, a, "copyTo", "Error: Error #3014"},
        {a, dir.string(), "copyTo", "Error: Error #3014"},
        {a, (root / "work").string(), "moveTo", "Error: Error #3014"},
        {dir.string(), (dir / "inner" / "copy").string(), "copyTo", "Error: Error #3014"},
        {dir.string(), (dir / "moved").string(), "moveTo", "Error: Error #3014"},
        {a, (dir / "b.txt").string(), "copyTo", "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        EXPECT_EQ(asMovie([&] { return call(file(c.source.c_str()), c.method, {file(c.destination.c_str())}); }),
                  c.outcome);
    }
    // The results are checked on disk too: the accepted copy has the source's bytes, and a refused
    // one left nothing at its destination.
    EXPECT_EQ(fileTextAt((dir / "b.txt").string()), "bytes");
    EXPECT_FALSE(std::filesystem::exists(dir / "inner" / "copy"));
    EXPECT_EQ(asMovie([&] { return call(file(a.c_str()), "copyTo", {razuvez::nullObjectAtom}); }),
              "ArgumentError: Error #2007");
}

// Entries of a bounded place stay bounded as their folder is.
TEST_F(FileApiTest, ListedEntriesKeepTheirFoldersFlags)
{
    std::filesystem::create_directories(std::filesystem::path(storage) / "saves");
    std::ofstream(std::filesystem::path(storage) / "saves" / "one.sav") << "1";
    // asMovie hands back text alone, so the two objects leave the body through these pointers.
    // They stay null if the body raises before setting them.
    const FileReferenceObject* folder = nullptr;
    const FileReferenceObject* entry = nullptr;
    EXPECT_EQ(asMovie([&] {
                  const Atom made = file("app-storage:/saves");
                  folder = static_cast<FileReferenceObject*>(razuvez::atomObject(made));
                  const Atom listing = call(made, "getDirectoryListing", {});
                  entry = static_cast<FileReferenceObject*>(razuvez::atomObject(get(listing, "0")));
                  return get(listing, "length");
              }),
              "1");
    // ASSERT ends the test here if the body raised early, since the lines below dereference both
    // pointers.
    ASSERT_TRUE(folder && entry);
    EXPECT_EQ(text(entry->nativePath()->toAtom()), storage + "/saves/one.sav");
    // An entry must carry its folder's flags and redline. Without them a File listed from
    // app-storage would no longer be bounded by the storage root.
    EXPECT_EQ(entry->flags(), folder->flags());
    EXPECT_EQ(entry->redline(), folder->redline());
    // A folder that is missing and a path that is a plain file fail with different errors, #3003
    // and #3007.
    EXPECT_EQ(asMovie([&] { return call(file("app-storage:/none"), "getDirectoryListing", {}); }),
              "Error: Error #3003");
    EXPECT_EQ(asMovie([&] { return call(file("app-storage:/saves/one.sav"), "getDirectoryListing", {}); }),
              "Error: Error #3007");
}

TEST_F(FileApiTest, ThePreventBackupMarkOfAMissingItemIsTheLastSet)
{
    // There is no item on disk that could carry the mark, so the getter has to answer from what
    // this File was last given.
    EXPECT_EQ(asMovie([&] {
                  const Atom made = file("app-storage:/missing.bin");
                  set(made, "preventBackup", razuvez::trueAtom);
                  return get(made, "preventBackup");
              }),
              "true");
}


TEST_F(FileJobsTest, OneJobAtATimeForEachFile)
{
    const std::string path = (root / "gone.txt").string();
    std::ofstream(path) << "x";
    // Declared outside the bodies because the same File is used again once its first job has
    // ended.
    Atom made = razuvez::undefinedAtom;
    // Both deletes are submitted before any tick, so the first is still pending when the second is
    // refused. The refusal doesn't cancel the first, which completes below.
    EXPECT_EQ(asMovie([&] {
                  made = listened(path);
                  call(made, "deleteFileAsync", {});
                  return call(made, "deleteFileAsync", {});
              }),
              "Error: Error #2037");
    EXPECT_EQ(heardAfter(1), std::vector<std::string>{"complete"});
    EXPECT_FALSE(std::filesystem::exists(path));
    // Once the first completed, another is taken: the file is gone now.
    EXPECT_EQ(asMovie([&] { return call(made, "deleteFileAsync", {}); }), "undefined");
    // heard isn't cleared between the jobs, so the count and the expected lines include the first
    // complete.
    EXPECT_EQ(heardAfter(2), (std::vector<std::string>{"complete", "ioError 3003"}));
}

TEST_F(FileJobsTest, JobsCompleteInTheOrderSubmitted)
{
    const std::filesystem::path work = root / "jobs";
    std::filesystem::create_directories(work / "listed");
    std::ofstream(work / "listed" / "x") << "x";
    std::ofstream(work / "a.txt") << "a";
    std::ofstream(work / "b.txt") << "b";
    std::ofstream(work / "c.txt") << "c";
    std::filesystem::create_directories(work / "tree" / "leaf");
    // Six Files take one job each, so the limit of one job per File is not met. All are submitted
    // in one body, before the first tick, which makes the order of their events depend on the
    // queue alone.
    EXPECT_EQ(asMovie([&] {
                  call(listened((work / "a.txt").string()), "copyToAsync", {file((work / "a2.txt").string().c_str())});
                  call(listened((work / "b.txt").string()), "moveToAsync", {file((work / "b2.txt").string().c_str())});
                  call(listened((work / "c.txt").string()), "deleteFileAsync", {});
                  call(listened((work / "tree").string()), "deleteDirectoryAsync", {razuvez::trueAtom});
                  call(listened((work / "missing.txt").string()), "deleteFileAsync", {});
                  return call(listened((work / "listed").string()), "getDirectoryListingAsync", {});
              }),
              "undefined");
    // The fifth job fails in its turn, and the failure doesn't keep the sixth from running.
    EXPECT_EQ(heardAfter(6), (std::vector<std::string>{"complete", "complete", "complete", "complete", "ioError 3003",
                                                        "directoryListing"}));
    EXPECT_EQ(fileTextAt((work / "a2.txt").string()), "a");
    EXPECT_TRUE(std::filesystem::exists(work / "b2.txt"));
    EXPECT_FALSE(std::filesystem::exists(work / "b.txt"));
    EXPECT_FALSE(std::filesystem::exists(work / "c.txt"));
    // tree held the folder leaf, so the job that was passed true must have removed the contents as
    // well.
    EXPECT_FALSE(std::filesystem::exists(work / "tree"));
    // heard[5] is read next, so the test has to stop here if fewer events came.
    ASSERT_EQ(heard.size(), 6u);
    EXPECT_EQ(asMovie([&] { return get(get(get(heard[5]->toAtom(), "files"), "0"), "nativePath"); }),
              (work / "listed" / "x").string());
}

} // namespace
} // namespace coreplayer::api
