#pragma once

// A player over the device's file manager in a container of the test's
// own, a calling movie of the application's sandbox, and listeners that
// record what a File or FileReference dispatches.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "host/container/ApplicationContainer.h"
#include "platform/ios/CTFileManager.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "tests/Eventually.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/SandboxedTestMovie.h"
#include "vm/core/String.h"

namespace coreplayer::api {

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

class FileApiTest : public RecordingFixture<ApiCallFixture> {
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
        RecordingFixture<ApiCallFixture>::SetUp();
        appHost = std::make_unique<RuntimeHost>((root / "app").string(), storage);
        appHost->setApplicationIds("game.app", "pub");
        core->setAppHost(appHost.get());
    }

    void TearDown() override
    {
        core->setAppHost(nullptr);
        RecordingFixture<ApiCallFixture>::TearDown();
        host::ApplicationContainer::install(nullptr);
        std::filesystem::remove_all(root);
    }

    CorePlayer* makePlayer() override { return fileGlobals.createPlatformPlayer(gc); }

    razuvez::Atom str(const char* text) { return core->internLatin1(text)->toAtom(); }
    razuvez::Atom fileClass() { return toplevel->apiClass(classes::zephyl_filesystem_File)->toAtom(); }

    // Run as the application's code: a File made from the text (a path or
    // a URL), or the class itself for null.
    razuvez::Atom file(const char* path)
    {
        razuvez::Atom argv[2] = {fileClass(), path ? str(path) : razuvez::nullObjectAtom};
        return razuvez::atomObject(argv[0])->construct(1, argv);
    }

    // What the body answers as text, or the error it raised.
    std::string asMovie(const std::function<razuvez::Atom()>& body)
    {
        razuvez::Atom answer = razuvez::undefinedAtom;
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

    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        toplevel->setPublicProperty(object, core->internLatin1(name), value);
    }

    std::filesystem::path root;
    std::string storage;
    std::unique_ptr<FileTestContainer> container;
    std::unique_ptr<RuntimeHost> appHost;
    FileTestGlobals fileGlobals;
    SandboxedTestMovie movie{"app:/files.swf"};
};

// Ticks the player until the recorded events arrive.
class FileJobsTest : public FileApiTest {
protected:
    // Ticks until n events were heard, ten seconds at most; each event as its
    // type, with the error id or the progress counts.
    std::vector<std::string> heardAfter(size_t n)
    {
        eventually([&] {
            if (heard.size() >= n)
                return true;
            tick();
            return false;
        });
        std::vector<std::string> lines;
        for (razuvez::VmObject* event : heard) {
            const razuvez::Atom value = event->toAtom();
            std::string line = text(get(value, "type"));
            if (line == "ioError" || line == "securityError")
                line += " " + text(get(value, "errorID"));
            if (line == "progress")
                line += " " + text(get(value, "bytesLoaded")) + "/" + text(get(value, "bytesTotal"));
            if (line == "permissionStatus")
                line += " " + text(get(value, "status"));
            lines.push_back(line);
        }
        return lines;
    }
    // One tick of the player; a test whose objects wait on more adds its steps.
    virtual void tick() { player->serviceAsync(100); }

    razuvez::Atom listened(const std::string& path)
    {
        const razuvez::Atom made = hold(razuvez::atomObject(file(path.c_str())))->toAtom();
        for (const char* type : {"complete", "ioError", "directoryListing"})
            call(made, "addEventListener", {str(type), recorder()});
        return made;
    }
};

} // namespace coreplayer::api
