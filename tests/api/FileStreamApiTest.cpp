// FileStream over the device's file manager, as the application's code
// uses it: the modes, the argument and state errors, the block buffer's
// platform calls, failed writes and files that change under the stream;
// with FileMode, StorageVolume and StorageVolumeInfo.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <memory>
#include <sstream>
#include <string>

#include "api/ApiIndices.h"
#include "api/filesystem/FileStreamEngine.h"
#include "api/filesystem/FileStreamObject.h"
#include "api/media/MediaPromiseObject.h"
#include "host/container/ApplicationContainer.h"
#include "platform/ios/CTFileManager.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/EventRecorder.h"
#include "tests/Eventually.h"
#include "tests/api/SandboxedTestMovie.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/TryFrame.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// The folder handed in becomes the container's root, and rootFolder succeeds on every call.
// Nothing checks that the folder exists, so the fixture creates it before it installs the
// container.
class StreamTestContainer : public host::ApplicationContainer {
public:
    explicit StreamTestContainer(std::string root) : m_root(std::move(root)) {}
    bool rootFolder(std::string& path) const override
    {
        path = m_root;
        return true;
    }

private:
    std::string m_root;
};

// What the opened files asked of the platform.
struct PlatformCalls {
    // Each counter goes up when the call is made, before its result is known, so refused calls
    // count as well.
    int reads = 0;
    // Counts write, append, writeIfSpace and appendIfSpace together, so a test need not know which
    // of the four the stream chose.
    int writes = 0;
    int seeks = 0;
    int lengths = 0;
    int syncs = 0;
    // Position queries, truncations and the delete-on-close switch have no counter, so a total of
    // 0 means no read, write, seek, length query or flush and says nothing about those three.
    int total() const { return reads + writes + seeks + lengths + syncs; }
};

// What the test sets: the volume's free space and an open's refusal.
struct VolumeState {
    // The default leaves ample room for every test. A test lowers it between two script calls to
    // have bytes that are already accepted refused later, when they are written out.
    double freeBytes = 1e12;
    // While this is not kFileNoError every open through VolumeFiles fails with it, whatever the
    // path.
    int32_t refuseOpensWith = kFileNoError;
    PlatformCalls calls;
};

// A platform file that counts the calls made of it.
class CountingFileStream final : public FileStream {
public:
    // Owns the wrapped file but only refers to the counters, which belong to the fixture's
    // VolumeState and must outlive every opened stream.
    CountingFileStream(std::unique_ptr<FileStream> file, PlatformCalls& calls) : m_file(std::move(file)), m_calls(calls) {}

    bool getPosition(uint64_t& position) override { return m_file->getPosition(position); }
    bool getLength(uint64_t& length) override
    {
        ++m_calls.lengths;
        return m_file->getLength(length);
    }
    bool seek(int64_t offset, int32_t origin, uint64_t& position) override
    {
        ++m_calls.seeks;
        return m_file->seek(offset, origin, position);
    }
    bool read(void* buffer, size_t size, size_t& count) override
    {
        ++m_calls.reads;
        return m_file->read(buffer, size, count);
    }
    // From here the calls that have no counter go straight to the wrapped file, and lastError is
    // the wrapped file's own, so the error numbers script sees are the real ones.
    const std::string& path() const override { return m_file->path(); }
    int32_t lastError() const override { return m_file->lastError(); }
    bool truncateAtPosition() override { return m_file->truncateAtPosition(); }
    bool writeIfSpace(const void* bytes, size_t length) override
    {
        ++m_calls.writes;
        return m_file->writeIfSpace(bytes, length);
    }
    bool flush() override
    {
        ++m_calls.syncs;
        return m_file->flush();
    }
    bool appendIfSpace(const void* bytes, size_t length) override
    {
        ++m_calls.writes;
        return m_file->appendIfSpace(bytes, length);
    }
    bool write(const void* bytes, size_t length) override
    {
        ++m_calls.writes;
        return m_file->write(bytes, length);
    }
    bool append(const void* bytes, size_t length) override
    {
        ++m_calls.writes;
        return m_file->append(bytes, length);
    }
    void setDeleteOnClose(bool on) override { m_file->setDeleteOnClose(on); }

private:
    std::unique_ptr<FileStream> m_file;
    PlatformCalls& m_calls;
};

// The device's file manager on a volume whose free space the test sets.
class VolumeFiles final : public vyr::CTFileManager {
public:
    explicit VolumeFiles(VolumeState& volume) : m_volume(volume) {}

    // Opens for real through the base class and wraps the result, so the tests exercise true files
    // while the count is kept.
    std::unique_ptr<FileStream> openFile(const std::string& path, uint32_t flags) override
    {
        // The error has to be set before null is returned, as the caller learns the reason from
        // the manager's last error. With kFileAccessDenied script gets Error #3001.
        if (m_volume.refuseOpensWith != kFileNoError) {
            setLastError(m_volume.refuseOpensWith);
            return nullptr;
        }
        std::unique_ptr<FileStream> file = CTFileManager::openFile(path, flags);
        // A failed open stays null and is not wrapped. The base class has then left its own error,
        // such as the one that reaches script as #3003 for a missing file.
        return file ? std::make_unique<CountingFileStream>(std::move(file), m_volume.calls) : nullptr;
    }
    // Ignores the path, so every file appears to lie on the same volume, /dev/full included.
    bool volumeSpace(const std::string&, double& freeBytes, double& totalBytes) override
    {
        freeBytes = m_volume.freeBytes;
        totalBytes = 2e12;
        return true;
    }

private:
    VolumeState& m_volume;
};

// Each file manager made here refers to the one VolumeState, so a change of free space in the
// middle of a test reaches streams that are already open.
class VolumeGlobals : public TestGlobals {
public:
    explicit VolumeGlobals(VolumeState& volume) : m_volume(volume) {}
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<VolumeFiles>(m_volume); }

private:
    VolumeState& m_volume;
};

// The fixture shared by the synchronous and the asynchronous tests. Each test gets its own folder,
// container, player and host, and reaches script only through asApp, which turns answers and
// raised errors alike into text for comparison.
class FileStreamApiTest : public ApiCallFixture {
protected:
    void SetUp() override
    {
        // The test's name and the process id make the folder unique, so test processes running
        // side by side do not touch each other's files.
        root = std::filesystem::temp_directory_path() /
               ("file-stream-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        // A run that was broken off may have left a folder of the same name. Its files would spoil
        // the tests that expect a file to be missing.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "app");
        container = std::make_unique<StreamTestContainer>(root.string());
        // Installed before the base class sets up, so the root already points into the test's
        // folder while the player is made.
        host::ApplicationContainer::install(container.get());
        ApiCallFixture::SetUp();
        // Has to follow the base SetUp, which provides core. The storage folder named second is
        // not created here, only the app folder is.
        appHost = std::make_unique<RuntimeHost>((root / "app").string(),
                                                (root / "Library/Application Support/game.app/Local Store").string());
        appHost->setApplicationIds("game.app", "");
        core->setAppHost(appHost.get());
    }

    void TearDown() override
    {
        // The order mirrors SetUp: core lets go of the host first, the player goes next, and the
        // container and the folder stay until nothing can ask for them.
        core->setAppHost(nullptr);
        ApiCallFixture::TearDown();
        host::ApplicationContainer::install(nullptr);
        std::filesystem::remove_all(root);
    }

    // Making the player from volumeGlobals is what puts VolumeFiles under every stream the script
    // opens.
    CorePlayer* makePlayer() override { return volumeGlobals.createPlatformPlayer(gc); }

    // For plain literals only, as the text is taken as Latin-1. Text with other characters, such
    // as the accented word in the typed values test, goes through copied, which reads UTF-8.
    Atom str(const char* text) { return core->internLatin1(text)->toAtom(); }
    // The text passes as a C string, so it ends at the first zero byte.
    Atom copied(const std::string& text) { return core->newStringFromUtf8CString(text.c_str())->toAtom(); }
    Atom number(double value) { return core->atomFromDouble(value); }
    Atom newOf(uint32_t classId, std::initializer_list<Atom> arguments = {})
    {
        // Slot 0 holds the class itself and the arguments follow, so the eight slots take at most
        // seven arguments. The longest call here, for StorageVolume, passes six.
        Atom argv[8] = {toplevel->apiClass(classId)->toAtom()};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return razuvez::atomObject(argv[0])->construct(argc, argv);
    }
    // A File on a path of the test's folder, or on an absolute one.
    Atom file(const char* name)
    {
        // An absolute name is used as it stands, which is how tests reach /dev/full and
        // /proc/version, while "some.txt" becomes a path inside the test's folder.
        const std::string full = name[0] == '/' ? std::string(name) : path(name);
        return newOf(classes::zephyl_filesystem_File, {copied(full)});
    }
    Atom stream() { return newOf(classes::zephyl_filesystem_FileStream); }
    Atom byteArray()
    {
        // ByteArray is one of the virtual machine's builtin classes and is looked up there, while
        // the file classes come from apiClass.
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        Atom argv[1] = {bytesClass->toAtom()};
        return bytesClass->construct(0, argv);
    }
    // Assigns as script does, so a setter may raise. Call it inside asApp when an error is
    // possible.
    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }
    // A null pointer passes script's null as an explicit argument. The modes test shows that open
    // takes it as reading.
    Atom mode(const char* text) { return text ? str(text) : razuvez::nullObjectAtom; }
    // If open raises, the new stream is never returned and the caller's variable keeps its old
    // value. Tests that need the stream after a failed open make it themselves.
    Atom opened(const char* name, const char* fileMode)
    {
        const Atom made = stream();
        call(made, "open", {file(name), mode(fileMode)});
        return made;
    }

    // What the body answers as text, or the error it raised, run as the
    // application's code. The player's error texts name no class: the
    // error's own class is put in front.
    std::string asApp(const std::function<Atom()>& body)
    {
        razuvez::TryFrame frame;
        // Without an entered frame an error raised by the body would have nowhere to land.
        frame.enter(core);
        // setjmp answers 0 when called and something else when an error jumps back here. It must
        // stay in this function, because the frame's jump buffer is valid only while the function
        // that called setjmp is still running.
        if (setjmp(frame.jmpbuf()) == 0) {
            Atom answer = razuvez::undefinedAtom;
            {
                // Gives the body the test movie's code context, so the calls run as that
                // application's code. The inner braces end the context before the frame is left.
                CodeContextScope scope(core, core->movieScriptEnv(&movie)->codeContext());
                answer = body();
            }
            frame.leave();
            // The text is made after the frame has been left, so an error raised while converting
            // the answer is not caught here.
            return text(answer);
        }
        // Taken first, while the exception is still the current one, and only then is the frame
        // told that the error was caught.
        const Atom value = core->currentException()->value();
        frame.resumeInCatch();
        frame.leave();
        std::string raisedText = text(value);
        // EOFError extends IOError: the narrower class first.
        for (const auto& [classId, name] : {std::pair{razuvez::Toplevel::kEOFErrorClass, "EOFError"},
                                            std::pair{razuvez::Toplevel::kIOErrorClass, "IOError"},
                                            std::pair{razuvez::Toplevel::kIllegalOperationErrorClass,
                                                      "IllegalOperationError"}}) {
            const Atom errorClass = toplevel->builtinClasses()->getOrCreateClass(uint32_t(classId))->toAtom();
            // Only texts that start with the bare "Error: " are rewritten. For an IOError "Error:
            // Error #2029" loses its first five characters and becomes "IOError: Error #2029".
            if (toplevel->instanceOf(value, errorClass) == razuvez::trueAtom && raisedText.starts_with("Error: "))
                return name + raisedText.substr(5);
        }
        // Errors whose text already names the class, such as "TypeError: Error #2007", come
        // through unchanged.
        return raisedText;
    }

    std::string path(const char* name) const { return (root / name).string(); }
    void writeFile(const char* name, const std::string& bytes) const
    {
        // The temporary closes at the end of the statement, so the bytes are in the file when this
        // returns. It also bypasses the VolumeFiles manager, so neither free space nor refusals
        // apply to it.
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
    // Reads past the stream under test, straight from the disk, so it shows only what has really
    // been written out. A missing file gives the same empty string as an empty one.
    std::string contentOf(const char* name) const
    {
        std::ifstream in(root / name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Null once the stream has let its engine go, which is how tests tell a finished close or a
    // failed asynchronous open. The atom must be a FileStream, as the cast is not checked.
    FileStreamEngine* engineOf(Atom made)
    {
        return static_cast<FileStreamObject*>(razuvez::atomObject(made))->engine();
    }
    // One turn of the player's message queue.
    void turn() { player->serviceAsync(20); }

    std::filesystem::path root;
    std::unique_ptr<StreamTestContainer> container;
    std::unique_ptr<RuntimeHost> appHost;
    // Declared before volumeGlobals, which keeps a reference to it, so it is built first and
    // destroyed last.
    VolumeState volume;
    VolumeGlobals volumeGlobals{volume};
    // Supplies the code context under which asApp runs its bodies.
    SandboxedTestMovie movie{"app:/files.swf"};
};

// A recorded video reaches script as a promise of the file the camera
// wrote: its file is that file, and open reads it through a FileStream.
TEST_F(FileStreamApiTest, AMediaPromiseOfAFileOpensItForReading)
{
    writeFile("clip.mov", "moov and more");
    MediaPromiseObject* promise = nullptr;
    ASSERT_EQ(asApp([&] {
        // Made inside asApp so that a raised error shows as a text difference. The promise takes a
        // file URL, while its file later reports the plain path.
        promise = MediaPromiseObject::ofFile(toplevel, core->newStringFromUtf8CString(("file://" + path("clip.mov")).c_str()),
                                             core->internCString("video"), core->internCString("clip.mov"));
        return razuvez::undefinedAtom;
    }), "undefined");
    // The promise is kept only in a local variable otherwise, so it is held against the collector
    // for the rest of the test.
    const Atom made = hold(promise)->toAtom();
    EXPECT_EQ(asApp([&] { return get(made, "relativePath"); }), "clip.mov");
    EXPECT_EQ(asApp([&] { return get(made, "mediaType"); }), "video");
    EXPECT_EQ(asApp([&] { return get(get(made, "file"), "nativePath"); }), path("clip.mov"));
    // A promise made from a file has no media stream object to offer.
    EXPECT_EQ(MediaPromiseObject::getMediaStreamObject(promise, nullptr), nullptr);
    Atom opened = razuvez::undefinedAtom;
    EXPECT_EQ(asApp([&] { return opened = call(made, "open", {}); }), "[object FileStream]");
    EXPECT_EQ(asApp([&] { return call(opened, "readUTFBytes", {razuvez::intAtom(4)}); }), "moov");
    EXPECT_EQ(asApp([&] { return call(made, "close", {}); }), "undefined");
    // Closing the promise also closes the stream that its open handed out, so the stream now
    // answers as any closed one does.
    EXPECT_EQ(asApp([&] { return get(opened, "bytesAvailable"); }), "IOError: Error #2029");
}

TEST_F(FileStreamApiTest, ModeNamesAndVolumeRecordsKeepTheirValues)
{
    struct Case {
        // Kept as a function rather than a value, because the lookup has to run inside asApp to
        // have the code context and to have its errors caught.
        std::function<Atom()> expression;
        const char* outcome;
    };
    const auto fileMode = [&](const char* name) { return get(toplevel->apiClass(classes::zephyl_filesystem_FileMode)->toAtom(), name); };
    const auto volumeInfo = [&](const char* name) {
        return get(toplevel->apiClass(classes::zephyl_filesystem_StorageVolumeInfo)->toAtom(), name);
    };
    // Builds a fresh volume for each property. The constructor takes directory, name, writable,
    // removable, file system type and drive, in that order.
    const auto diskVolume = [&](const char* name) {
        const Atom made = newOf(classes::zephyl_filesystem_StorageVolume,
                                {file("/media/disk"), str("Disk"), razuvez::trueAtom, razuvez::falseAtom, str("apfs"),
                                 str("D")});
        return get(made, name);
    };
    // The two booleans are the reverse of those in diskVolume, so exchanging writable and
    // removable would be noticed.
    const auto emptyVolume = [&](const char* name) {
        const Atom made = newOf(classes::zephyl_filesystem_StorageVolume,
                                {razuvez::nullObjectAtom, razuvez::nullObjectAtom, razuvez::falseAtom,
                                 razuvez::trueAtom, razuvez::nullObjectAtom, razuvez::nullObjectAtom});
        return get(made, name);
    };
    // Null is compared through its text, so "null" here stands for script's null value. This
    // platform reports no volume support and gives null for both the info object and its list of
    // volumes.
    const Case cases[] = {
        {[&] { return fileMode("READ"); }, "read"},
        {[&] { return fileMode("WRITE"); }, "write"},
        {[&] { return fileMode("UPDATE"); }, "update"},
        {[&] { return fileMode("APPEND"); }, "append"},
        {[&] { return volumeInfo("isSupported"); }, "false"},
        {[&] { return volumeInfo("storageVolumeInfo"); }, "null"},
        {[&] { return call(newOf(classes::zephyl_filesystem_StorageVolumeInfo), "getStorageVolumes", {}); }, "null"},
        {[&] { return get(diskVolume("rootDirectory"), "nativePath"); }, "/media/disk"},
        {[&] { return diskVolume("name"); }, "Disk"},
        {[&] { return diskVolume("isWritable"); }, "true"},
        {[&] { return diskVolume("isRemovable"); }, "false"},
        {[&] { return diskVolume("fileSystemType"); }, "apfs"},
        {[&] { return diskVolume("drive"); }, "D"},
        {[&] { return emptyVolume("rootDirectory"); }, "null"},
        {[&] { return emptyVolume("name"); }, "null"},
        {[&] { return emptyVolume("isRemovable"); }, "true"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(asApp(cases[i].expression), cases[i].outcome) << "case " << i;
}

// "XY" written at position 0 where the mode writes, the file read back.
TEST_F(FileStreamApiTest, EachModeReadsWritesAndKeepsTheFileItsOwnWay)
{
    // The fields follow the order of the steps below: read one character, move to position 0,
    // write "XY", close, and compare the whole file.
    struct Case {
        const char* mode;
        const char* readFirst;
        const char* write;
        const char* positionZero;
        const char* after;
    };
    // The write row ends as "XY" because opening emptied the file. Update overwrites in place, so
    // "he" becomes "XY" and the rest stays. Append refuses the move to 0, and its bytes land
    // behind the eleven that were there.
    const Case cases[] = {
        {nullptr, "h", "IOError: Error #2029", "undefined", "hello world"},
        {"read", "h", "IOError: Error #2029", "undefined", "hello world"},
        {"write", "IOError: Error #2029", "undefined", "undefined", "XY"},
        {"update", "h", "undefined", "undefined", "XYllo world"},
        {"append", "IOError: Error #2029", "undefined", "IllegalOperationError: Error #2037", "hello worldXY"},
    };
    for (const Case& c : cases) {
        // Every round starts from the same content, as the round before may have changed it.
        writeFile("modes.txt", "hello world");
        Atom made = razuvez::undefinedAtom;
        EXPECT_EQ(asApp([&] { return made = opened("modes.txt", c.mode); }), "[object FileStream]");
        EXPECT_EQ(asApp([&] { return call(made, "readUTFBytes", {razuvez::VmCore::atomFromUint32(1)}); }), c.readFirst)
            << (c.mode ? c.mode : "null");
        EXPECT_EQ(asApp([&] {
                      set(made, "position", number(0));
                      return razuvez::undefinedAtom;
                  }),
                  c.positionZero)
            << (c.mode ? c.mode : "null");
        EXPECT_EQ(asApp([&] { return call(made, "writeUTFBytes", {str("XY")}); }), c.write)
            << (c.mode ? c.mode : "null");
        // The close has to come before the comparison, since a write this small waits in the
        // stream's block and is not yet in the file.
        EXPECT_EQ(asApp([&] { return call(made, "close", {}); }), "undefined");
        EXPECT_EQ(contentOf("modes.txt"), c.after) << (c.mode ? c.mode : "null");
    }
    // The constant and the literal open alike.
    writeFile("modes.txt", "hello world");
    EXPECT_EQ(asApp([&] {
                  const Atom made = stream();
                  // Reads the constant from the class, so its value goes through the same check in
                  // open as a literal would.
                  const Atom update = get(toplevel->apiClass(classes::zephyl_filesystem_FileMode)->toAtom(), "UPDATE");
                  call(made, "open", {file("modes.txt"), update});
                  call(made, "writeUTFBytes", {str("J")});
                  call(made, "close", {});
                  return razuvez::undefinedAtom;
              }),
              "undefined");
    EXPECT_EQ(contentOf("modes.txt"), "Jello world");
}

TEST_F(FileStreamApiTest, ArgumentsAreCheckedBeforeTheStreamAndTheStreamBeforeTheRest)
{
    std::filesystem::create_directories(root / "folder");
    writeFile("some.txt", "abc");
    struct Case {
        // Receives a stream that was never opened, fresh for each case, so a case that opens its
        // stream does not influence the next.
        std::function<Atom(Atom)> body;
        const char* outcome;
    };
    // The outcomes fix the order of the checks. A bad value for position raises #2006 even though
    // the stream is closed, but readBytes with null raises #2029 on a closed stream, and the null
    // is only reported once the stream is open. Names are matched exactly, so "READ" and
    // "LittleEndian" are refused.
    const Case cases[] = {
        {[&](Atom s) { return call(s, "open", {razuvez::nullObjectAtom, str("read")}); }, "TypeError: Error #2007"},
        {[&](Atom s) { return call(s, "open", {newOf(classes::zephyl_filesystem_File), str("read")}); },
         "IllegalOperationError: Error #2037"},
        {[&](Atom s) { return call(s, "open", {file("some.txt"), str("READ")}); }, "ArgumentError: Error #2004"},
        {[&](Atom s) { return call(s, "open", {file("missing.txt"), str("read")}); }, "IOError: Error #3003"},
        {[&](Atom s) { return call(s, "open", {file("folder"), str("update")}); }, "IOError: Error #3006"},
        {[&](Atom s) {
             set(s, "position", number(-1));
             return razuvez::undefinedAtom;
         },
         "ArgumentError: Error #2006"},
        {[&](Atom s) {
             set(s, "position", number(NAN));
             return razuvez::undefinedAtom;
         },
         "ArgumentError: Error #2006"},
        {[&](Atom s) {
             set(s, "readAhead", number(-1));
             return razuvez::undefinedAtom;
         },
         "ArgumentError: Error #2006"},
        {[&](Atom s) {
             set(s, "endian", str("LittleEndian"));
             return razuvez::undefinedAtom;
         },
         "ArgumentError: Error #2008"},
        {[&](Atom s) {
             set(s, "endian", razuvez::nullObjectAtom);
             return razuvez::undefinedAtom;
         },
         "TypeError: Error #2007"},
        {[&](Atom s) {
             set(s, "objectEncoding", razuvez::VmCore::atomFromUint32(1));
             return razuvez::undefinedAtom;
         },
         "ArgumentError: Error #2008"},
        {[&](Atom s) { return get(s, "position"); }, "IOError: Error #2029"},
        {[&](Atom s) { return call(s, "readBytes", {razuvez::nullObjectAtom}); }, "IOError: Error #2029"},
        {[&](Atom s) { return call(s, "writeUTF", {razuvez::nullObjectAtom}); }, "IOError: Error #2029"},
        {[&](Atom s) { return call(s, "close", {}); }, "undefined"},
        {[&](Atom s) {
             // The same null that gave #2029 above gives #2007 here, as the state check now
             // passes.
             call(s, "open", {file("some.txt"), str("read")});
             return call(s, "readBytes", {razuvez::nullObjectAtom});
         },
         "TypeError: Error #2007"},
        {[&](Atom s) {
             call(s, "open", {file("some.txt"), str("read")});
             return call(s, "readMultiByte", {razuvez::VmCore::atomFromUint32(1), razuvez::nullObjectAtom});
         },
         "TypeError: Error #2007"},
        {[&](Atom s) {
             // Opened for update because a stream opened for reading would refuse the write before
             // it looked at the character set.
             call(s, "open", {file("some.txt"), str("update")});
             return call(s, "writeMultiByte", {str("a"), razuvez::nullObjectAtom});
         },
         "TypeError: Error #2007"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(asApp([&] { return cases[i].body(stream()); }), cases[i].outcome) << "case " << i;
    // Set last, because it makes every later open fail. The file exists and opened well in the
    // cases above, so the error can only come from the refusal.
    volume.refuseOpensWith = kFileAccessDenied;
    EXPECT_EQ(asApp([&] { return opened("some.txt", "read"); }), "IOError: Error #3001");
}

TEST_F(FileStreamApiTest, AClosedStreamRefusesAllButCloseUntilOpenedAgain)
{
    writeFile("data.bin", "0123456789");
    Atom made = razuvez::undefinedAtom;
    ASSERT_EQ(asApp([&] {
                  made = opened("data.bin", "update");
                  call(made, "close", {});
                  // A second close is allowed and does nothing, so script need not track whether
                  // the stream is still open.
                  return call(made, "close", {});
              }),
              "undefined");
    // Covers getters, a setter, a read, a write and a truncation, as each of them checks the state
    // on its own call.
    const std::function<Atom()> refused[] = {
        [&] { return get(made, "position"); },
        [&] { return get(made, "bytesAvailable"); },
        [&] { return call(made, "readByte", {}); },
        [&] { return call(made, "writeByte", {razuvez::VmCore::atomFromUint32(1)}); },
        [&] { return call(made, "truncate", {}); },
        [&] {
            set(made, "position", number(1));
            return razuvez::undefinedAtom;
        },
    };
    for (size_t i = 0; i < std::size(refused); ++i)
        EXPECT_EQ(asApp(refused[i]), "IOError: Error #2029") << "case " << i;
    EXPECT_EQ(asApp([&] {
                  // The same object opens again after its close. All ten bytes are still there,
                  // which also shows that the refused write and truncation did not touch the file.
                  call(made, "open", {file("data.bin"), str("read")});
                  return get(made, "bytesAvailable");
              }),
              "10");
}

TEST_F(FileStreamApiTest, ReadsPastTheEndRaiseAndLeaveThePosition)
{
    writeFile("data.bin", "0123456789");
    Atom made = razuvez::undefinedAtom;
    const Atom bytes = byteArray();
    ASSERT_EQ(asApp([&] {
                  made = opened("data.bin", "read");
                  return call(made, "readUTFBytes", {razuvez::VmCore::atomFromUint32(4)});
              }),
              "0123");
    // Position 4 plus 7 bytes would need 11 of the 10, so the read is refused as a whole and the
    // position is still 4 afterwards.
    EXPECT_EQ(asApp([&] { return call(made, "readBytes", {bytes, razuvez::VmCore::atomFromUint32(0),
                                                          razuvez::VmCore::atomFromUint32(7)}); }),
              "EOFError: Error #2030");
    EXPECT_EQ(asApp([&] { return get(made, "position"); }), "4");
    // Length 0 reads what is left.
    EXPECT_EQ(asApp([&] {
                  // The call without a length takes bytes 4 to 9, six in all, and puts them at the
                  // start of the array.
                  call(made, "readBytes", {bytes});
                  return get(bytes, "length");
              }),
              "6");
    EXPECT_EQ(asApp([&] { return get(made, "bytesAvailable"); }), "0");
}

// The fault mended: the file shrinking after its bytes were counted ends
// the read, which must not wait for bytes that never come.
TEST_F(FileStreamApiTest, AFileThatShrankUnderTheReadEndsIt)
{
    // Larger than the 4096 byte block, so the full read cannot be served from bytes that were
    // already loaded.
    writeFile("shrinks.bin", std::string(10000, 'x'));
    Atom made = razuvez::undefinedAtom;
    const Atom bytes = byteArray();
    ASSERT_EQ(asApp([&] {
                  made = opened("shrinks.bin", "read");
                  return get(made, "bytesAvailable");
              }),
              "10000");
    // Cut behind the stream's back, after it has reported 10000. A read that trusted that number
    // would keep asking for the missing 9900 bytes.
    std::filesystem::resize_file(root / "shrinks.bin", 100);
    EXPECT_EQ(asApp([&] { return call(made, "readBytes", {bytes, razuvez::VmCore::atomFromUint32(0),
                                                          razuvez::VmCore::atomFromUint32(10000)}); }),
              "EOFError: Error #2030");
}

TEST_F(FileStreamApiTest, TypedValuesComeBackInEitherOrderAndEncoding)
{
    struct Case {
        const char* endian;
        uint32_t encoding;
    };
    // Two rows cover both byte orders and both object encodings, each pair used for writing and
    // for reading.
    for (const Case& c : {Case{"bigEndian", 3}, Case{"littleEndian", 0}}) {
        const std::string answer = asApp([&] {
            const Atom out = opened("typed.bin", "write");
            set(out, "endian", str(c.endian));
            set(out, "objectEncoding", razuvez::VmCore::atomFromUint32(c.encoding));
            call(out, "writeInt", {razuvez::VmCore::atomFromInt32(-2)});
            // Only the low 16 bits are written: 0x12345 becomes 0x2345, which reads back as 9029.
            call(out, "writeShort", {razuvez::VmCore::atomFromInt32(0x12345)});
            call(out, "writeDouble", {number(2.5)});
            // Three characters but five bytes in UTF-8, so a length counted in characters would
            // cut the text and shift the object behind it.
            call(out, "writeUTF", {copied("\xc3\xa9t\xc3\xa9")});
            call(out, "writeObject", {str("kept")});
            call(out, "close", {});
            // Byte order and encoding are set before this stream is opened, so the test also
            // requires that open leaves them alone.
            const Atom in = stream();
            set(in, "endian", str(c.endian));
            set(in, "objectEncoding", razuvez::VmCore::atomFromUint32(c.encoding));
            call(in, "open", {file("typed.bin"), razuvez::nullObjectAtom});
            std::string values = text(call(in, "readInt", {})) + " " + text(call(in, "readShort", {})) + " " +
                                 text(call(in, "readDouble", {})) + " " + text(call(in, "readUTF", {})) + " " +
                                 text(call(in, "readObject", {}));
            return copied(values);
        });
        EXPECT_EQ(answer, "-2 9029 2.5 \xc3\xa9t\xc3\xa9 kept") << c.endian;
    }
    // writeUTF stores the length in 16 bits, so 65535 bytes is the most it can take and 65536 is
    // the first length refused.
    const std::string tooLong(65536, 'a');
    EXPECT_EQ(asApp([&] {
                  const Atom out = opened("typed.bin", "write");
                  return call(out, "writeUTF", {copied(tooLong)});
              }),
              "RangeError: Error #2006");
}

TEST_F(FileStreamApiTest, AWriteAfterAPartialReadLandsRightAfterTheBytesRead)
{
    writeFile("data.bin", "0123456789");
    EXPECT_EQ(asApp([&] {
                  const Atom made = opened("data.bin", "update");
                  // Reading three bytes loads more of the file into the block, so the platform
                  // file's own position is already past 3. The write must go by the script's
                  // position instead.
                  call(made, "readUTFBytes", {razuvez::VmCore::atomFromUint32(3)});
                  call(made, "writeUTFBytes", {str("AB")});
                  // "AB" replaced "34" at positions 3 and 4, so reading continues at 5 with "56".
                  // The block must not serve the old bytes either.
                  const Atom next = call(made, "readUTFBytes", {razuvez::VmCore::atomFromUint32(2)});
                  call(made, "close", {});
                  return next;
              }),
              "56");
    EXPECT_EQ(contentOf("data.bin"), "012AB56789");
}

// Small writes cost one platform write per block, or per turn of the queue.
TEST_F(FileStreamApiTest, SmallWritesGatherInTheBlock)
{
    struct Case {
        uint32_t writes;
        uint32_t bytesEach;
        // Platform writes counted while the script still runs, before the message queue has had a
        // turn.
        int writesBeforeTurn;
        int writesAfterTurn;
    };
    // The block holds 4096 bytes. 100 writes of 10 stay below it and wait for the turn. 4096
    // single bytes fill it exactly and go out at once. 5000 single bytes send one full block and
    // leave 904 for the turn. 5000 byte chunks do not fit and cost one write each.
    for (const Case& c : {Case{100, 10, 0, 1}, Case{4096, 1, 1, 1}, Case{5000, 1, 1, 2}, Case{3, 5000, 3, 3}}) {
        Atom made = razuvez::undefinedAtom;
        const std::string chunk(c.bytesEach, 'z');
        ASSERT_EQ(asApp([&] { return made = opened("small.bin", "write"); }), "[object FileStream]");
        // Cleared after the open, so that only the calls made for the script's writes are counted.
        volume.calls = {};
        ASSERT_EQ(asApp([&] {
                      for (uint32_t i = 0; i < c.writes; ++i)
                          call(made, "writeUTFBytes", {copied(chunk)});
                      return razuvez::undefinedAtom;
                  }),
                  "undefined");
        EXPECT_EQ(volume.calls.writes, c.writesBeforeTurn) << c.writes << " x " << c.bytesEach;
        turn();
        // A further turn must not write again, which the count below would show.
        turn();
        EXPECT_EQ(volume.calls.writes, c.writesAfterTurn) << c.writes << " x " << c.bytesEach;
        // Checked before the close, so it is the turn and not the close that brought the last
        // bytes to the file.
        EXPECT_EQ(std::filesystem::file_size(root / "small.bin"), uintmax_t(c.writes) * c.bytesEach);
        EXPECT_EQ(asApp([&] { return call(made, "close", {}); }), "undefined");
    }
}

TEST_F(FileStreamApiTest, PositionsInsideTheBlockStayOffThePlatformAndPastTheEndShowNothing)
{
    writeFile("data.bin", "0123456789");
    Atom made = razuvez::undefinedAtom;
    ASSERT_EQ(asApp([&] {
                  made = opened("data.bin", "read");
                  return call(made, "readUTFBytes", {razuvez::VmCore::atomFromUint32(1)});
              }),
              "0");
    // The first read has loaded the whole ten byte file into the block. From here a total of 0
    // proves that the move and the read were served from memory.
    volume.calls = {};
    EXPECT_EQ(asApp([&] {
                  set(made, "position", number(7));
                  return call(made, "readUTFBytes", {razuvez::VmCore::atomFromUint32(2)});
              }),
              "78");
    EXPECT_EQ(volume.calls.total(), 0);
    // Moving past the end is allowed and the position is kept as set. What is available is then 0
    // and not a negative number.
    EXPECT_EQ(asApp([&] {
                  set(made, "position", number(100));
                  return copied(text(get(made, "position")) + " " + text(get(made, "bytesAvailable")));
              }),
              "100 0");
    // A read past a read block's bytes must not see them again.
    writeFile("long.bin", std::string(4096, 'a') + std::string(5000, 'b') + "c");
    EXPECT_EQ(asApp([&] {
                  const Atom bytes = byteArray();
                  const Atom in = opened("long.bin", "read");
                  call(in, "readBytes", {bytes, razuvez::VmCore::atomFromUint32(0), razuvez::VmCore::atomFromUint32(4096)});
                  call(in, "readBytes", {bytes, razuvez::VmCore::atomFromUint32(0), razuvez::VmCore::atomFromUint32(5000)});
                  set(in, "position", number(9000));
                  return call(in, "readUTFBytes", {razuvez::VmCore::atomFromUint32(97)});
              }),
              std::string(96, 'b') + "c");
}

TEST_F(FileStreamApiTest, ReadAheadKeepsTheUnlimitedValue)
{
    struct Case {
        double value;
        const char* readBack;
    };
    // Values beyond the range kept read back as Infinity, as 1e30 does, and fractions are cut, so
    // 10.7 gives 10. Zero is a limit of its own and is not taken as unlimited.
    for (const Case& c : {Case{INFINITY, "Infinity"}, Case{1e30, "Infinity"}, Case{10.7, "10"}, Case{0, "0"}}) {
        EXPECT_EQ(asApp([&] {
                      const Atom made = stream();
                      set(made, "readAhead", number(c.value));
                      return get(made, "readAhead");
                  }),
                  c.readBack)
            << c.value;
    }
}

// The close writes what the block holds; when the volume refuses, the
// script hears it and the stream stays open, its unwritten bytes given up.
TEST_F(FileStreamApiTest, AFailedFlushOnCloseRaisesAndLeavesTheStreamOpen)
{
    struct Case {
        const char* path;
        double freeBytes;
    };
    // Two ways to fail. In the first the volume reports 104857600 free bytes and a ten byte write
    // is still refused, so the stream demands a reserve. In the second the reported space is
    // ample, but Linux fails every write to /dev/full. Script sees the same error for both.
    for (const Case& c : {Case{"full.bin", 104857600.0}, Case{"/dev/full", 1e12}}) {
        volume.freeBytes = c.freeBytes;
        Atom made = razuvez::undefinedAtom;
        ASSERT_EQ(asApp([&] {
                      made = opened(c.path, "write");
                      // Ten bytes fit the block, so the write itself succeeds and the failure
                      // first shows at the close.
                      return call(made, "writeUTFBytes", {str("0123456789")});
                  }),
                  "undefined")
            << c.path;
        EXPECT_EQ(asApp([&] { return call(made, "close", {}); }), "IOError: Error #3004") << c.path;
        // The position was 10 before the close. With the ten bytes given up it falls back to 0,
        // and reading it at all shows that the stream is still open.
        EXPECT_EQ(asApp([&] { return get(made, "position"); }), "0") << c.path;
        // Nothing is left to write, so this close succeeds on the same full volume.
        EXPECT_EQ(asApp([&] { return call(made, "close", {}); }), "undefined") << c.path;
        EXPECT_EQ(asApp([&] { return get(made, "position"); }), "IOError: Error #2029") << c.path;
    }
}

// The other fault mended: a stream going without its script (the collector
// freeing it, the player leaving) logs what it could not write.
TEST_F(FileStreamApiTest, AStreamLetGoWithoutItsScriptNeverRaises)
{
    Atom made = razuvez::undefinedAtom;
    ASSERT_EQ(asApp([&] {
                  made = opened("lost.bin", "write");
                  return call(made, "writeUTFBytes", {str("abc")});
              }),
              "undefined");
    // Lowered only after the write was accepted, so the three bytes wait in the block and can no
    // longer be written.
    volume.freeBytes = 1000;
    // Fetched before the release, because afterwards the object no longer leads to the engine. The
    // checks below ask the object again and do not touch this pointer.
    FileStreamEngine* engine = engineOf(made);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(asApp([&] {
                  // Stands in for the collector or the player's end, called inside asApp so that
                  // an error raised by mistake would appear as text.
                  engine->release();
                  return razuvez::undefinedAtom;
              }),
              "undefined");
    EXPECT_EQ(engineOf(made), nullptr);
    EXPECT_EQ(asApp([&] { return get(made, "position"); }), "IOError: Error #2029");
    // The earlier write may still have a flush waiting in the queue, and running it must cope with
    // the engine being gone.
    turn();
    // The open created the file, and the refused bytes never reached it.
    EXPECT_EQ(std::filesystem::file_size(root / "lost.bin"), 0u);
}

TEST_F(FileStreamApiTest, OpeningAgainClosesTheOldStreamSilently)
{
    EXPECT_EQ(asApp([&] {
                  const Atom made = opened("first.bin", "write");
                  call(made, "writeUTFBytes", {str("kept")});
                  // From here the first stream cannot write its "kept". The open that follows
                  // closes that stream and succeeds all the same, without raising for the lost
                  // bytes.
                  volume.freeBytes = 1000;
                  writeFile("second.bin", "2");
                  call(made, "open", {file("second.bin"), str("read")});
                  return call(made, "readUTFBytes", {razuvez::VmCore::atomFromUint32(1)});
              }),
              "2");
    EXPECT_EQ(contentOf("first.bin"), "");
    volume.freeBytes = 1e12;
    EXPECT_EQ(asApp([&] {
                  const Atom made = opened("first.bin", "write");
                  call(made, "writeUTFBytes", {str("kept")});
                  // With room again the old stream's bytes must be written before the same file is
                  // opened for reading, or the read would find an empty file.
                  call(made, "open", {file("first.bin"), str("read")});
                  return call(made, "readUTFBytes", {razuvez::VmCore::atomFromUint32(4)});
              }),
              "kept");
}

TEST_F(FileStreamApiTest, AppendingAndTruncatingFollowTheFilesEnd)
{
    writeFile("log.txt", "abc");
    const std::string middle(5000, 'e');
    EXPECT_EQ(asApp([&] {
                  const Atom made = opened("log.txt", "append");
                  call(made, "writeUTFBytes", {str("d")});
                  // Longer than the block, so the waiting "d" has to go out before it or the two
                  // would change places in the file.
                  call(made, "writeUTFBytes", {copied(middle)});
                  call(made, "writeUTFBytes", {str("f")});
                  // Counted from the start of the file: 3 bytes that were there, then 1, 5000 and
                  // 1, which makes 5005.
                  const Atom at = get(made, "position");
                  call(made, "close", {});
                  return at;
              }),
              "5005");
    EXPECT_EQ(contentOf("log.txt"), "abcd" + std::string(5000, 'e') + "f");
    EXPECT_EQ(asApp([&] {
                  const Atom made = opened("log.txt", "update");
                  call(made, "readUTFBytes", {razuvez::VmCore::atomFromUint32(2)});
                  // The block has loaded past the position by now. The cut at 2 must drop those
                  // bytes too, so nothing is available and the "Z" lands right behind "ab".
                  call(made, "truncate", {});
                  const Atom left = get(made, "bytesAvailable");
                  call(made, "writeUTFBytes", {str("Z")});
                  call(made, "close", {});
                  return left;
              }),
              "0");
    EXPECT_EQ(contentOf("log.txt"), "abZ");
}

TEST_F(FileStreamApiTest, TheMarkAgainstBackupsFollowsTheFileAndReachesWhatTheOpenCreates)
{
    writeFile("kept.bin", "k");
    // Asks the host about the item on disk and not the File object, which may merely remember the
    // value that was set.
    const auto marked = [&](const char* name) { return host::isExcludedFromBackup(path(name)); };
    const struct {
        const char* name;
        std::function<Atom()> body;
        const char* outcome;
        // Null where there is no item on disk to ask about.
        const char* item;
        bool itemMarked;
    } cases[] = {
        {"a missing file keeps the value set",
         [&] {
             // There is nothing to mark yet, so the value lives in this File object, and the same
             // object has to be read back.
             const Atom made = file("missing.bin");
             set(made, "preventBackup", razuvez::trueAtom);
             return get(made, "preventBackup");
         },
         "true", nullptr, false},
        {"a file the write creates is marked",
         [&] {
             const Atom made = file("created.bin");
             set(made, "preventBackup", razuvez::trueAtom);
             // The File carries the wish into open, and the mark is set once the open has created
             // the file.
             call(stream(), "open", {made, str("write")});
             return get(made, "preventBackup");
         },
         "true", "created.bin", true},
        {"an unmarked File leaves the file it creates unmarked",
         [&] {
             call(stream(), "open", {file("plain.bin"), str("write")});
             // A second File for the same path has no value of its own, so the answer comes from
             // the file on disk.
             return get(file("plain.bin"), "preventBackup");
         },
         "false", "plain.bin", false},
        {"an existing file is marked at once and read from the file",
         [&] {
             set(file("kept.bin"), "preventBackup", razuvez::trueAtom);
             return get(file("kept.bin"), "preventBackup");
         },
         "true", "kept.bin", true},
        {"and unmarked again",
         [&] {
             set(file("kept.bin"), "preventBackup", razuvez::falseAtom);
             // Depends on the case before it, which left the file marked. The cases share the
             // folder and run in order.
             return get(file("kept.bin"), "preventBackup");
         },
         "false", "kept.bin", false},
        {"a folder made while the mark is asked for is marked",
         [&] {
             const Atom made = file("saves");
             set(made, "preventBackup", razuvez::trueAtom);
             call(made, "createDirectory", {});
             return get(made, "preventBackup");
         },
         "true", "saves", true},
        {"a File without a path keeps the value set",
         [&] {
             const Atom made = newOf(classes::zephyl_filesystem_File);
             set(made, "preventBackup", razuvez::trueAtom);
             return get(made, "preventBackup");
         },
         "true", nullptr, false},
        {"an item that cannot be marked raises",
         [&] {
             set(file("/proc/version"), "preventBackup", razuvez::trueAtom);
             // Reached only when the setter did not raise, in which case "undefined" would differ
             // from the expected error.
             return razuvez::undefinedAtom;
         },
         "IOError: Error #2038", nullptr, false},
    };
    // The item is checked only after its body has run, as most of the items come into being there.
    for (const auto& c : cases) {
        EXPECT_EQ(asApp(c.body), c.outcome) << c.name;
        if (c.item)
            EXPECT_EQ(marked(c.item), c.itemMarked) << c.name;
    }
}

// ---- openAsync ----------------------------------------------------------------------------------

// Streams opened with openAsync, whose worker reports by events that the
// test's player delivers a turn at a time.
class AsyncFileStreamApiTest : public RecordingFixture<FileStreamApiTest> {
protected:
    // A stream listening for the types with the test's recorder, opened
    // asynchronously as the application's code opens it.
    Atom openedAsync(const char* name, const char* fileMode, std::initializer_list<const char*> types,
                     double readAhead = -1)
    {
        const Atom listener = recorder();
        Atom made = razuvez::undefinedAtom;
        const std::string outcome = asApp([&] {
            made = stream();
            // A negative value means the caller gave none, so the stream keeps its own default.
            // Negative limits are refused by the setter, so no real case is lost.
            if (readAhead >= 0)
                set(made, "readAhead", number(readAhead));
            for (const char* type : types)
                call(made, "addEventListener", {str(type), listener});
            // Opened only after the listeners are in place, so no event can be missed.
            call(made, "openAsync", {file(name), mode(fileMode)});
            return razuvez::undefinedAtom;
        });
        EXPECT_EQ(outcome, "undefined");
        // Held because the test keeps the stream across many turns, and the collector might
        // otherwise free it in between.
        return hold(razuvez::atomObject(made))->toAtom();
    }
    // Turns of the player's queue until the condition holds.
    bool turnsUntil(const std::function<bool()>& condition)
    {
        // Each attempt delivers one turn before it asks, so a condition that needs an event is
        // checked against what has just arrived.
        return eventually([&] {
            turn();
            return condition();
        });
    }
    // What the recorder heard, one line an event.
    std::vector<std::string> events()
    {
        // Built anew from the recorded events at each call. Progress lines carry done and total,
        // output lines carry pending and total, so "outputProgress 0/100" means that all 100 bytes
        // are written.
        std::vector<std::string> lines;
        for (razuvez::VmObject* event : heard) {
            const Atom e = event->toAtom();
            std::string line = text(get(e, "type"));
            if (line == "progress")
                line += " " + text(get(e, "bytesLoaded")) + "/" + text(get(e, "bytesTotal"));
            else if (line == "outputProgress")
                line += " " + text(get(e, "bytesPending")) + "/" + text(get(e, "bytesTotal"));
            else if (line == "ioError")
                line += " " + text(get(e, "errorID"));
            lines.push_back(line);
        }
        return lines;
    }
    // Compares the beginning only, because most lines carry numbers behind the type. "progress"
    // does not match "outputProgress", as the match starts at the first character.
    bool heardType(const std::string& type)
    {
        for (const std::string& line : events())
            if (line.starts_with(type))
                return true;
        return false;
    }
    size_t countOf(const std::string& type)
    {
        size_t count = 0;
        for (const std::string& line : events())
            count += line.starts_with(type);
        return count;
    }
    // Where a test drops the answer, a raised error goes unseen at that line and shows only in the
    // checks that follow.
    std::string run(const std::function<Atom()>& body) { return asApp(body); }
    // The content passes as a UTF-8 C string, so only ASCII text without zero bytes arrives byte
    // for byte.
    Atom bytesOf(const std::string& content)
    {
        const Atom bytes = byteArray();
        call(bytes, "writeUTFBytes", {copied(content)});
        return bytes;
    }
    // The byte at i is the letter i modulo 26, so an expected byte can be computed for any offset.
    // Offset 100 gives 22, the letter w.
    static std::string counted(size_t length)
    {
        std::string bytes(length, 0);
        for (size_t i = 0; i < length; ++i)
            bytes[i] = char('a' + i % 26);
        return bytes;
    }
};

TEST_F(AsyncFileStreamApiTest, AReadStreamReportsProgressWhileReadingAheadThenComplete)
{
    const std::string content = counted(40000);
    writeFile("in.bin", content);
    const Atom in = openedAsync("in.bin", "read", {"progress", "complete", "close"});
    ASSERT_TRUE(turnsUntil([&] { return heardType("complete"); }));
    const std::vector<std::string> lines = events();
    ASSERT_GE(lines.size(), 2u);
    // Events may be gathered, so the number of progress lines is left open. Fixed are the order,
    // with complete last, and the full count just before it.
    EXPECT_EQ(lines.back(), "complete");
    EXPECT_EQ(lines[lines.size() - 2], "progress 40000/40000");
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].starts_with("progress ")) << lines[i];
    // Reading ahead fills the buffer without moving the script's position, so after complete the
    // whole file is still available.
    EXPECT_EQ(run([&] { return get(in, "bytesAvailable"); }), "40000");
    EXPECT_EQ(run([&] { return call(in, "readUTFBytes", {razuvez::intAtom(5)}); }), "abcde");
    EXPECT_EQ(run([&] { return get(in, "position"); }), "5");
    run([&] { return call(in, "close", {}); });
    // The close is asynchronous too: the call returns first, and the event comes in a later turn.
    EXPECT_TRUE(turnsUntil([&] { return heardType("close"); }));
    EXPECT_EQ(engineOf(in), nullptr) << "the close detached the engine";
}

TEST_F(AsyncFileStreamApiTest, AReadTakesOnlyBufferedBytesAndOneMoreRaisesAtOnce)
{
    writeFile("in.bin", counted(100000));
    // Read ahead stops once 16384 bytes (two reads of the worker) are buffered.
    const Atom in = openedAsync("in.bin", "read", {"progress"}, 10000);
    // One read of 8192 is still below the limit of 10000, the second passes it. The buffer
    // therefore settles at 16384, although the file holds 100000.
    ASSERT_TRUE(turnsUntil([&] { return run([&] { return get(in, "bytesAvailable"); }) == "16384"; }));
    const Atom all = byteArray();
    const Atom more = byteArray();
    // The file has that byte, but an asynchronous stream does not wait for the worker. Asking for
    // one more than is buffered raises and takes nothing, as the full 16384 read next show.
    EXPECT_EQ(run([&] { return call(in, "readBytes", {more, razuvez::intAtom(0), razuvez::intAtom(16385)}); }),
              "EOFError: Error #2030");
    EXPECT_EQ(run([&] { return call(in, "readBytes", {all, razuvez::intAtom(0), razuvez::intAtom(0)}); }),
              "undefined");
    EXPECT_EQ(run([&] { return get(all, "length"); }), "16384") << "length 0: exactly what was buffered";
    EXPECT_EQ(run([&] { return get(in, "position"); }), "16384");
    // Below the limit again: the worker reads on.
    EXPECT_TRUE(turnsUntil([&] { return run([&] { return get(in, "bytesAvailable"); }) == "16384"; }));
}

TEST_F(AsyncFileStreamApiTest, MovingThePositionInsideTheBufferDropsBytesElsewhereReadingRestarts)
{
    const std::string content = counted(100000);
    writeFile("in.bin", content);
    const Atom in = openedAsync("in.bin", "read", {"progress"}, 10000);
    ASSERT_TRUE(turnsUntil([&] { return run([&] { return get(in, "bytesAvailable"); }) == "16384"; }));
    // Delivers progress events that are still waiting, so that the count taken next is not raised
    // later by old ones.
    turn();
    const size_t heardBefore = countOf("progress");
    run([&] {
        set(in, "position", number(1000));
        return razuvez::undefinedAtom;
    });
    // 16384 buffered less the 1000 skipped leaves 15384. That is still above the limit, so the
    // worker has no reason to read and the number stays put.
    EXPECT_EQ(run([&] { return get(in, "bytesAvailable"); }), "15384") << "the bytes before 1000 dropped";
    ASSERT_TRUE(turnsUntil([&] { return countOf("progress") > heardBefore; })) << "announced";
    EXPECT_EQ(run([&] { return call(in, "readUTFBytes", {razuvez::intAtom(1)}); }), content.substr(1000, 1));

    // Position 50000 lies beyond the buffered bytes, which end at 16384, so nothing in the buffer
    // can be used.
    run([&] {
        set(in, "position", number(50000));
        return razuvez::undefinedAtom;
    });
    // Emptied, and refilled from there (the worker may be that quick).
    EXPECT_EQ(run([&] { return get(in, "position"); }), "50000");
    ASSERT_TRUE(turnsUntil([&] { return run([&] { return get(in, "bytesAvailable"); }) == "16384"; }));
    EXPECT_EQ(run([&] { return call(in, "readUTFBytes", {razuvez::intAtom(3)}); }), content.substr(50000, 3));
}

TEST_F(AsyncFileStreamApiTest, AnUpdateStreamReadsAheadOnlyOnceItsWritesAreDone)
{
    writeFile("data.bin", counted(20000));
    const Atom out = openedAsync("data.bin", "update", {"progress", "outputProgress", "complete"});
    // Queued straight after openAsync, before the worker's first report is heard. The 100 bytes go
    // to position 0, where the stream starts.
    run([&] { return call(out, "writeBytes", {bytesOf(std::string(100, 'Z'))}); });
    ASSERT_TRUE(turnsUntil([&] { return heardType("complete"); }));
    const std::vector<std::string> lines = events();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "outputProgress 0/100") << "no read ahead while the write was queued";
    EXPECT_EQ(countOf("outputProgress"), 1u);
    // The loaded count is the place in the file, so it includes the 100 bytes that were written
    // and never read.
    EXPECT_EQ(lines[lines.size() - 2], "progress 20000/20000") << "then reading resumed after the written bytes";
    // 20000 less the 100 already passed by the write.
    EXPECT_EQ(run([&] { return get(out, "bytesAvailable"); }), "19900");
    // The byte behind the written ones is the file's own, offset 100 of the pattern, so the write
    // replaced exactly 100 bytes.
    EXPECT_EQ(contentOf("data.bin").substr(0, 101), std::string(100, 'Z') + "w");
}

TEST_F(AsyncFileStreamApiTest, CloseWritesEveryQueuedByteBeforeTheCloseEvent)
{
    const Atom out = openedAsync("sub/out.bin", "write", {"outputProgress", "close"});
    const std::string content = counted(200000);
    // Fifty writes of 4000 bytes are queued without a turn in between, so the close below finds
    // work still to be done.
    for (size_t at = 0; at < content.size(); at += 4000)
        run([&] { return call(out, "writeBytes", {bytesOf(content.substr(at, 4000))}); });
    run([&] { return call(out, "close", {}); });
    // For script the stream is closed from the call on, even while the worker is still writing out
    // the queue.
    EXPECT_EQ(run([&] { return call(out, "writeByte", {razuvez::intAtom(1)}); }), "IOError: Error #2029");
    ASSERT_TRUE(turnsUntil([&] { return heardType("close"); }));
    const std::vector<std::string> lines = events();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "close");
    EXPECT_EQ(lines[lines.size() - 2], "outputProgress 0/200000") << "every byte written, all counted";
    EXPECT_EQ(contentOf("sub/out.bin"), content) << "in the missing folder, made by the worker";
}

TEST_F(AsyncFileStreamApiTest, AMissingFileReportsOneIoErrorAndNoClose)
{
    const Atom in = openedAsync("missing.bin", "read", {"ioError", "close", "complete"});
    ASSERT_TRUE(turnsUntil([&] { return heardType("ioError"); }));
    // Gives a wrongly sent close or a second error the chance to arrive before the list is
    // compared as a whole.
    for (int i = 0; i < 5; ++i)
        turn();
    EXPECT_EQ(events(), std::vector<std::string>{"ioError 3003"});
    // A failed open ends the stream by itself, so script has nothing to close and the next call
    // finds it closed.
    EXPECT_EQ(engineOf(in), nullptr);
    EXPECT_EQ(run([&] { return call(in, "readByte", {}); }), "IOError: Error #2029");
}

// The worker runs one pass over the queue at a time: the truncation and the
// write behind it must not wait for something else to wake it.
TEST_F(AsyncFileStreamApiTest, TruncateCutsWhereThePositionWasAfterTheEarlierWrites)
{
    writeFile("data.bin", "abcdefghij");
    const Atom stream = openedAsync("data.bin", "update", {"complete"});
    // By now all ten bytes are buffered and the worker is idle, so each of the steps below has to
    // start it anew.
    ASSERT_TRUE(turnsUntil([&] { return heardType("complete"); }));
    EXPECT_EQ(run([&] { return call(stream, "readUTFBytes", {razuvez::intAtom(2)}); }), "ab");
    run([&] { return call(stream, "writeUTFBytes", {str("XY")}); });
    // The read left the position at 2, so "XY" replaces "cd". The bytes that were read ahead
    // beyond it must not influence where the write lands.
    ASSERT_TRUE(turnsUntil([&] { return contentOf("data.bin") == "abXYefghij"; }));
    // The position is 4 after the write, so the cut leaves "abXY", and the "Z" that follows goes
    // to offset 4.
    run([&] { return call(stream, "truncate", {}); });
    EXPECT_TRUE(turnsUntil([&] { return contentOf("data.bin") == "abXY"; })) << contentOf("data.bin");
    run([&] { return call(stream, "writeUTFBytes", {str("Z")}); });
    EXPECT_TRUE(turnsUntil([&] { return contentOf("data.bin") == "abXYZ"; })) << contentOf("data.bin");
}

// Nothing holds the stream: the collector frees it once its worker has
// nothing more to tell, and its destructor's close still writes the queue.
TEST_F(AsyncFileStreamApiTest, AnUnheldStreamWithoutListenersIsFreedAndItsWritesStillLand)
{
    const int32_t tasksBefore = volumeGlobals.asyncTasks().count();
    const std::string content = counted(50000);
    // A function of its own that may not be inlined, so the stream's atom lives in a stack frame
    // that is gone when the collector runs and cannot keep the stream alive from there.
    [&]() __attribute__((noinline)) {
        run([&] {
            const Atom out = stream();
            call(out, "openAsync", {file("out.bin"), mode("write")});
            call(out, "writeBytes", {bytesOf(content)});
            return razuvez::undefinedAtom;
        });
    }();
    EXPECT_TRUE(turnsUntil([&] {
        // Collected on every attempt, because the stream may become free only after its worker has
        // finished, at a moment the test cannot know.
        collectNow();
        volumeGlobals.asyncTasks().purge(player);
        // Both parts are needed: the content shows that the queue was written, and the task count
        // back at its old value shows that the worker's task is gone.
        return contentOf("out.bin") == content && volumeGlobals.asyncTasks().count() == tasksBefore;
    }));
}

TEST_F(AsyncFileStreamApiTest, TheWorkerMarksAgainstBackupsTheFileItOpensWhenTheFileAsks)
{
    writeFile("kept.bin", "k");
    const struct {
        const char* name;
        const char* fileMode;
        bool asked;
    } cases[] = {
        {"created.bin", "write", true},
        {"plain.bin", "write", false},
        {"sub/made.bin", "append", true},
        {"kept.bin", "update", true},
    };
    for (const auto& c : cases) {
        // The recorder's list is shared by all cases, and an earlier close would end the wait
        // below at once.
        heard.clear();
        const Atom listener = recorder();
        Atom target = razuvez::undefinedAtom;
        Atom out = razuvez::undefinedAtom;
        EXPECT_EQ(run([&] {
                      target = file(c.name);
                      if (c.asked)
                          set(target, "preventBackup", razuvez::trueAtom);
                      out = stream();
                      call(out, "addEventListener", {str("close"), listener});
                      // Listened for so that a failure ends the wait and is shown by the
                      // comparison, where otherwise the test would wait in vain for a close.
                      call(out, "addEventListener", {str("ioError"), listener});
                      call(out, "openAsync", {target, mode(c.fileMode)});
                      call(out, "writeBytes", {bytesOf("abc")});
                      // Open, write and close are all queued in one go, so the mark has to be made
                      // by the worker in passing, before the close event is sent.
                      call(out, "close", {});
                      return razuvez::undefinedAtom;
                  }),
                  "undefined")
            << c.name;
        hold(razuvez::atomObject(out));
        ASSERT_TRUE(turnsUntil([&] { return heardType("close") || heardType("ioError"); })) << c.name;
        EXPECT_EQ(events(), std::vector<std::string>{"close"}) << c.name;
        EXPECT_EQ(host::isExcludedFromBackup(path(c.name)), c.asked) << c.name;
        // A new File object is asked, so the answer is read from the disk and not remembered.
        EXPECT_EQ(run([&] { return get(file(c.name), "preventBackup"); }), c.asked ? "true" : "false") << c.name;
    }
}

// A copy as script would write it: each "progress" hands what was read to a
// writing stream; the copy is judged by cmp.
TEST_F(AsyncFileStreamApiTest, ACopyOfSixtyFourMebibytesThroughTwoStreamsIsTheSame)
{
    const std::filesystem::path source = root / "big.bin";
    {
        // A fixed seed gives the same bytes in every run, and random words make a lost, repeated
        // or moved block visible to the comparison.
        std::mt19937_64 random(127);
        std::ofstream out(source, std::ios::binary);
        std::vector<uint64_t> block(8192);
        // 1024 blocks of 8192 words of 8 bytes make 67108864 bytes. The enclosing braces close the
        // file before the stream opens it.
        for (int32_t i = 0; i < 1024; ++i) {
            for (uint64_t& word : block)
                word = random();
            out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
        }
    }
    const Atom in = openedAsync("big.bin", "read", {"complete"});
    const Atom out = openedAsync("copy.bin", "write", {"close"});
    // One array serves all turns and is emptied at each. The copy can only match if the writer
    // takes the bytes during the call.
    const Atom chunk = byteArray();
    bool inputDone = false;
    const bool copied = eventually([&] {
        turn();
        run([&] {
            set(chunk, "length", razuvez::intAtom(0));
            // Length 0 takes whatever the worker has buffered so far, so the amount differs from
            // turn to turn.
            call(in, "readBytes", {chunk, razuvez::intAtom(0), razuvez::intAtom(0)});
            if (get(chunk, "length") != razuvez::intAtom(0))
                call(out, "writeBytes", {chunk});
            return razuvez::undefinedAtom;
        });
        // Complete tells that the last byte was buffered, not that it was handed on. Closing
        // before the buffer is empty would cut off the end of the copy. The flag keeps the close
        // to a single call.
        if (!inputDone && heardType("complete") && run([&] { return get(in, "bytesAvailable"); }) == "0") {
            inputDone = true;
            run([&] { return call(out, "close", {}); });
        }
        // The close event comes after the last queued byte is written, so the copy is complete
        // when the comparison starts.
        return heardType("close");
    });
    ASSERT_TRUE(copied);
    const std::string command = "cmp -s '" + source.string() + "' '" + (root / "copy.bin").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "cmp finds the files differ";
    std::filesystem::remove(source);
    std::filesystem::remove(root / "copy.bin");
}

} // namespace
} // namespace coreplayer::api
