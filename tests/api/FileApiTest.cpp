// The File class's script half over the device's file manager: paths and
// URLs of the application's places, their redlines, relative paths, the
// special folders of the container and the argument checks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "api/ApiIndices.h"
#include "host/container/ApplicationContainer.h"
#include "platform/ios/CTFileManager.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/ScriptMovie.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/SandboxedTestMovie.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/String.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// The test's own container, never the user's.
class FileTestContainer : public host::ApplicationContainer {
public:
    explicit FileTestContainer(std::string root) : m_root(std::move(root)) {}
    bool rootFolder(std::string& path) const override
    {
        path = m_root;
        return true;
    }

private:
    std::string m_root;
};

// Players of these globals hold the device's file manager.
class FileTestGlobals : public TestGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<vyr::CTFileManager>(); }
};

class FileApiTest : public ApiCallFixture {
protected:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() /
               ("file-api-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "app");
        container = std::make_unique<FileTestContainer>(root.string());
        host::ApplicationContainer::install(container.get());
        storage = (root / "Library/Application Support/game.app.pub/Local Store").string();
        ApiCallFixture::SetUp();
        appHost = std::make_unique<RuntimeHost>((root / "app").string(), storage);
        appHost->setApplicationIds("game.app", "pub");
        core->setAppHost(appHost.get());
    }

    void TearDown() override
    {
        core->setAppHost(nullptr);
        ApiCallFixture::TearDown();
        host::ApplicationContainer::install(nullptr);
        std::filesystem::remove_all(root);
    }

    CorePlayer* makePlayer() override { return fileGlobals.createPlatformPlayer(gc); }

    Atom str(const char* text) { return core->internCString(text)->toAtom(); }
    Atom fileClass() { return toplevel->apiClass(classes::zephyl_filesystem_File)->toAtom(); }

    // Run as the application's code: a File made from the text (a path or
    // a URL), or the class itself for null.
    Atom file(const char* path)
    {
        Atom argv[2] = {fileClass(), path ? str(path) : razuvez::nullObjectAtom};
        return razuvez::atomObject(argv[0])->construct(1, argv);
    }

    // What the body answers as text, or the error it raised.
    std::string asMovie(const std::function<Atom()>& body)
    {
        Atom answer = razuvez::undefinedAtom;
        const RaisedError error = raised([&] {
            CodeContextScope scope(core, core->movieScriptEnv(&movie)->codeContext());
            answer = body();
        });
        return error.raised ? error.text : text(answer);
    }

    std::string property(const char* path, const char* name)
    {
        return asMovie([&] { return get(file(path), name); });
    }

    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    std::filesystem::path root;
    std::string storage;
    std::unique_ptr<FileTestContainer> container;
    std::unique_ptr<RuntimeHost> appHost;
    FileTestGlobals fileGlobals;
    SandboxedTestMovie movie{"app:/files.swf"};
};

TEST_F(FileApiTest, PathsAndUrlsOfTheApplicationsPlacesReadBack)
{
    struct Case {
        const char* made;
        std::string nativePath;
        std::string url;
    };
    const std::string app = (root / "app").string();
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
    for (const char* url : {"file://host/x", "data:/x", "file:relative", "no scheme"}) {
        const std::string outcome = asMovie([&] {
            const Atom made = file("/tmp");
            set(made, "url", str(url));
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
    for (const Case& c : {Case{razuvez::nullObjectAtom, "ArgumentError: Error #2007"},
                          Case{str(""), "ArgumentError: Error #2004"}, Case{str("a/b"), "ArgumentError: Error #2004"},
                          Case{str("/a/./b/../c/"), "/a/c"}}) {
        const std::string outcome = asMovie([&] {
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
    const Case cases[] = {
        {"/a/b", "../x", "/a/x", "file:///a/x"},
        {"/a/b", "/c/./d", "/c/d", "file:///c/d"},
        {"app-storage:/", "../x", storage, "app-storage:/"},
        {"app-storage:/a", "../c", storage + "/c", "app-storage:/c"},
        {"app-storage:/a", "b/../../../c", storage, "app-storage:/"},
    };
    for (const Case& c : cases) {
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
    for (const Case& c : {Case{"/a/b", "/a/b/c/d", false, "c/d"}, Case{"/a/b/c", "/a/x", true, "../../x"},
                          Case{"/a/b/c", "/a/x", false, "null"}, Case{"app-storage:/a", "app-storage:/a/b", false, "b"},
                          Case{"app-storage:/a", "/a/b", false, "null"}}) {
        const std::string way = asMovie([&] {
            return call(file(c.from), "getRelativePath", {file(c.to), razuvez::booleanAtom(c.dotDot)});
        });
        EXPECT_EQ(way, c.way) << c.from << " " << c.to;
    }
    EXPECT_EQ(asMovie([&] { return call(file("/a"), "getRelativePath", {razuvez::nullObjectAtom}); }),
              "ArgumentError: Error #2007");
}

TEST_F(FileApiTest, CanonicalPathsKeepTheRedlineOnlyInsideTheRoot)
{
    std::filesystem::create_directories(std::filesystem::path(storage) / "real");
    std::filesystem::create_directories(root / "elsewhere");
    std::filesystem::create_symlink(std::filesystem::path(storage) / "real", std::filesystem::path(storage) / "inside");
    std::filesystem::create_symlink(root / "elsewhere", std::filesystem::path(storage) / "outside");
    struct Case {
        const char* made;
        std::string url;
    };
    for (const Case& c : {Case{"app-storage:/inside", "app-storage:/real"},
                          Case{"app-storage:/outside", "file://" + (root / "elsewhere").string()},
                          Case{"app-storage:/missing", "app-storage:/missing"}}) {
        const std::string url = asMovie([&] {
            const Atom made = file(c.made);
            call(made, "canonicalize", {});
            return get(made, "url");
        });
        EXPECT_EQ(url, c.url) << c.made;
    }
}

TEST_F(FileApiTest, TheStorageFolderIsMadeOnceAndTheSpecialFoldersAreTheContainers)
{
    EXPECT_FALSE(std::filesystem::exists(storage));
    EXPECT_EQ(asMovie([&] { return get(get(fileClass(), "applicationStorageDirectory"), "nativePath"); }), storage);
    EXPECT_TRUE(std::filesystem::is_directory(storage));
    std::filesystem::remove(storage);
    asMovie([&] { return get(fileClass(), "applicationStorageDirectory"); });
    EXPECT_FALSE(std::filesystem::exists(storage)) << "made once";

    struct Case {
        const char* getter;
        std::string path;
    };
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
        const Atom dir = file((folder + "/a/b").c_str());
        call(dir, "createDirectory", {});
        return get(dir, "exists");
    });
    EXPECT_EQ(made, "true");
    const std::string temporary = asMovie([&] { return get(call(fileClass(), "createTempFile", {}), "nativePath"); });
    EXPECT_EQ(temporary.rfind((root / "tmp").string() + "/", 0), 0u) << temporary;
    EXPECT_TRUE(std::filesystem::is_regular_file(temporary));
}

TEST_F(FileApiTest, SandboxesDecideWhoTouchesFiles)
{
    EXPECT_EQ(asMovie([&] {
                  const Atom inApp = call(get(fileClass(), "applicationDirectory"), "resolvePath", {str("x")});
                  call(inApp, "createDirectory", {});
                  return inApp;
              }),
              "SecurityError: fileWriteResource");
    movie.sandbox = "remote";
    EXPECT_EQ(asMovie([&] { return file("/tmp"); }), "SecurityError: file");
}

} // namespace
} // namespace coreplayer::api
