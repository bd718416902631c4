// The main program plays a movie whose bundle names a telemetry peer: the
// test is the peer, on a loopback port of its own. It asks for every span
// and a buffer sent each tick, later switches ".tlm.doplay" off, and then
// reads the whole stream back with the script VM's own AMF3 reader (not
// the telemetry's): the header first, the player's information, one
// ".tlm.doplay" span a tick until the switch, none after it, and the
// memory metrics.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/player/core/telemetry/TelemetryStreamText.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/MemoryStream.h"

extern char** environ;

namespace vyr {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr auto kDeadline = std::chrono::seconds(90);
// Ticks seen before the test moves on; the program runs thousands a second.
constexpr size_t kTicksEachStep = 20;

// A ".request" of the peer, spelled out whole: the method, one integer or
// string argument, and the id.
Bytes request(const std::string& method, const std::string& textArgument, int32_t integerArgument, int32_t id)
{
    const auto string = [](Bytes& bytes, const std::string& text) {
        bytes.push_back(uint8_t(text.size() << 1 | 1));
        bytes.insert(bytes.end(), text.begin(), text.end());
    };
    Bytes bytes = {0x0A, 0x33};
    for (const char* name : {".request", "method", "params", "id"})
        string(bytes, name);
    bytes.push_back(0x06);
    string(bytes, method);
    bytes.insert(bytes.end(), {0x09, 0x03, 0x01});
    if (textArgument.empty()) {
        bytes.insert(bytes.end(), {0x04, uint8_t(integerArgument)});
    } else {
        bytes.push_back(0x06);
        string(bytes, textArgument);
    }
    bytes.insert(bytes.end(), {0x04, uint8_t(id)});
    return bytes;
}

class TelemetryProgramTest : public razuvez::BuiltinCoreFixture {
protected:
    void SetUp() override
    {
        razuvez::BuiltinCoreFixture::SetUp();
        folder = std::filesystem::path(testing::TempDir()) / ("telemetry-program-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "bundle" / "META-INF" / "VYR");
        std::filesystem::create_directories(folder / "home");
    }
    void TearDown() override
    {
        if (peer >= 0)
            close(peer);
        if (listener >= 0)
            close(listener);
        if (program > 0) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        if (!HasFailure())
            std::filesystem::remove_all(folder);
        razuvez::BuiltinCoreFixture::TearDown();
    }

    int32_t listen()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener, 1), 0);
        EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        return ntohs(address.sin_port);
    }

    void writeBundle(int32_t port)
    {
        const std::filesystem::path bundle = folder / "bundle";
        std::ofstream(bundle / "META-INF" / "VYR" / "application.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<application xmlns=\"http://ns.kelvane.com/vyr/application/2.7\">\n"
               "  <id>com.example.telemetry</id><filename>Telemetry</filename>"
               "<versionNumber>1.0.0</versionNumber>\n"
               "  <initialWindow><content>movie.swf</content><visible>true</visible></initialWindow>\n"
               "</application>\n";
        std::ofstream(bundle / ".telemetry.cfg") << "# the test's peer\nTelemetryAddress = 127.0.0.1:" << port << "\n";
        const std::vector<uint8_t> movie = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("movie.swfd",
                                              "movie version 10 size 64px 64px rate 30\n"
                                              "file_attributes 8\nenable_telemetry\nframe\nframe\nframe\n",
                                              folder)
                .movie);
        std::ofstream(bundle / "movie.swf", std::ios::binary)
            .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    }

    void startProgram(const char* frames = "100000000")
    {
        const std::string home = "HOME=" + (folder / "home").string();
        std::vector<std::string> environment = {home, "XDG_DATA_HOME=" + (folder / "home").string(),
                                                "SDL_VIDEODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_DATA_HOME=", 0) != 0 &&
                text.rfind("ASAN_OPTIONS=", 0) != 0 && text.rfind("SDL_VIDEODRIVER=", 0) != 0)
                environment.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::vector<std::string> arguments = {VYR_PROGRAM, "--headless", "--frames", frames,
                                              "--bundle", (folder / "bundle").string(), "app:/movie.swf"};
        std::vector<char*> argv;
        for (std::string& text : arguments)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (folder / "vyr.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        ASSERT_EQ(posix_spawn(&program, VYR_PROGRAM, &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    bool beforeDeadline() const { return std::chrono::steady_clock::now() < start + kDeadline; }

    // Waits for the program's connection.
    bool accept()
    {
        pollfd waiting{listener, POLLIN, 0};
        while (beforeDeadline() && peer < 0) {
            if (poll(&waiting, 1, 100) == 1)
                peer = ::accept(listener, nullptr, nullptr);
        }
        return peer >= 0;
    }

    void send(const Bytes& bytes) { ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }

    // Reads what arrived; false once the program closed its end.
    bool receive()
    {
        pollfd waiting{peer, POLLIN, 0};
        if (poll(&waiting, 1, 50) != 1)
            return true;
        uint8_t buffer[65536];
        const ssize_t got = recv(peer, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        const Bytes fresh(buffer, buffer + got);
        stream.insert(stream.end(), fresh.begin(), fresh.end());
        for (const std::string& record : progress.read(fresh))
            seen.push_back(record);
        return true;
    }

    // Receives until the condition holds of the records seen so far.
    template <typename Condition>
    bool receiveUntil(Condition condition)
    {
        while (beforeDeadline()) {
            if (condition())
                return true;
            if (!receive())
                return condition();
        }
        return false;
    }

    size_t countFrom(size_t first, const std::string& prefix) const
    {
        size_t count = 0;
        for (size_t i = first; i < seen.size(); ++i)
            count += seen[i].rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    size_t indexOf(const std::string& record) const
    {
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i] == record)
                return i;
        }
        return seen.size();
    }

    // The stream's records through the script VM's reader: each as
    // "name:kind" (".span", ".time", ".value"), one top-level value a time
    // with the string and traits tables kept, as the stream asks.
    std::vector<std::string> judgedRecords()
    {
        std::vector<std::string> records;
        razuvez::MemoryStream input(toplevel, stream);
        razuvez::Amf3Session session(toplevel);
        while (input.available() > 0) {
            razuvez::Atom record = razuvez::undefinedAtom;
            // The program was stopped mid-stream: a cut-short last value ends it.
            if (raisedText([&] { record = input.readAmf3Value(session); }) != "")
                break;
            const std::string name = textOf(property(record, "name"));
            const bool timed = property(record, "delta") != razuvez::undefinedAtom;
            const bool span = property(record, "span") != razuvez::undefinedAtom;
            const bool response = property(record, "id") != razuvez::undefinedAtom;
            records.push_back(response ? ".response:" + textOf(property(record, "id"))
                                       : name + (span ? ":span" : timed ? ":time" : ":value"));
        }
        return records;
    }

    std::string textOf(razuvez::Atom value) { return text(core->convertToString(value)); }

    std::filesystem::path folder;
    int listener = -1;
    int peer = -1;
    pid_t program = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    Bytes stream;
    coreplayer::telemetry_test::StreamText progress;
    std::vector<std::string> seen;
};

TEST_F(TelemetryProgramTest, APlayedMovieStreamsItsRecordsAndObeysThePeer)
{
    writeBundle(listen());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(accept()) << "the program never connected; see " << (folder / "vyr.log");
    send(request(".spanThreshold.set", "", 0, 1));
    send(request(".bufferLength.set", "", 100, 2));
    const std::string second = ".response{result=true,error=null,id=2}";
    ASSERT_TRUE(receiveUntil([&] {
        const size_t answered = indexOf(second);
        return answered < seen.size() && countFrom(answered, ".span{name=\".tlm.doplay\"") >= kTicksEachStep;
    })) << "no ticks after the peer's settings";
    send(request(".metric.disable", ".tlm.doplay", 0, 3));
    const std::string third = ".response{result=true,error=null,id=3}";
    ASSERT_TRUE(receiveUntil([&] {
        const size_t answered = indexOf(third);
        return answered < seen.size() && countFrom(answered, ".time{name=\".enter\"") >= kTicksEachStep;
    })) << "no ticks after the switch";
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    program = 0;
    while (beforeDeadline() && receive()) {
    }

    const std::vector<std::string> records = judgedRecords();
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0], ".tlm.version:value");
    EXPECT_EQ(records[1], ".tlm.meta:value");
    EXPECT_EQ(records[2], ".tlm.date:value");
    const auto find = [&](const std::string& record, size_t from = 0) {
        return size_t(std::find(records.begin() + long(from), records.end(), record) - records.begin());
    };
    for (const char* information : {".player.version:value", ".player.type:value", ".player.instance:value",
                                    ".tlm.category.unavailable:value", ".mem.total:value", ".mem.managed:value",
                                    ".tlm.detailedMetrics.start:value"})
        EXPECT_LT(find(information), records.size()) << information;
    // Between the two answers every tick has its ".tlm.doplay" span just
    // before its ".enter" marker; after the switch none has.
    const size_t thresholdSet = find(".response:2");
    const size_t disabled = find(".response:3");
    ASSERT_LT(thresholdSet, disabled);
    ASSERT_LT(disabled, records.size());
    size_t ticks = 0;
    for (size_t i = thresholdSet + 1; i < disabled; ++i) {
        if (records[i] != ".enter:time")
            continue;
        ++ticks;
        size_t back = i;
        while (back > thresholdSet && records[back - 1] != ".tlm.doplay:span" && records[back - 1] != ".exit:span")
            --back;
        EXPECT_EQ(records[back - 1], ".tlm.doplay:span") << "tick " << ticks;
    }
    EXPECT_GE(ticks, kTicksEachStep - 1);
    size_t after = 0;
    for (size_t i = disabled + 1; i < records.size(); ++i) {
        EXPECT_NE(records[i], ".tlm.doplay:span");
        after += records[i] == ".enter:time" ? 1 : 0;
    }
    EXPECT_GE(after, kTicksEachStep);
}


// A peer that is not listening, and one that closes at once: the program
// plays its frames and ends as it would without telemetry, the session
// stopped for good at the connection's failure.
TEST_F(TelemetryProgramTest, APeerThatIsAbsentOrClosesLeavesTheProgramPlaying)
{
    const int32_t port = listen();
    close(listener);
    listener = -1;
    writeBundle(port);
    // The program stops at its loop's next turn on SIGTERM: one stuck
    // elsewhere is killed ten seconds later, so the test fails instead of
    // waiting for it without end.
    const std::string run = "HOME=" + (folder / "home").string() + " XDG_DATA_HOME=" + (folder / "home").string() +
                            " SDL_VIDEODRIVER=dummy timeout -k 10 120 " + std::string(VYR_PROGRAM) +
                            " --headless --frames 120 --bundle " + (folder / "bundle").string() + " app:/movie.swf >" +
                            (folder / "absent.log").string() + " 2>&1";
    EXPECT_EQ(std::system(run.c_str()), 0) << "see " << (folder / "absent.log");

    writeBundle(listen());
    ASSERT_NO_FATAL_FAILURE(startProgram("600"));
    ASSERT_TRUE(accept());
    close(peer);
    peer = -1;
    int status = -1;
    while (beforeDeadline() && waitpid(program, &status, WNOHANG) == 0)
        usleep(20000);
    ASSERT_TRUE(WIFEXITED(status)) << "the program did not end by itself; see " << (folder / "vyr.log");
    program = 0;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see " << (folder / "vyr.log");
}

} // namespace
} // namespace vyr
