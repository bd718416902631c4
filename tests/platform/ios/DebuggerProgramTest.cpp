// The main program in debugger mode plays a movie that grants debugging:
// its player listens on the loopback port the bundle names, the test is
// the debugger, answers the challenge and every frame's "processed" wait,
// and the movie plays on to its end, the player saying goodbye at exit.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "player/core/debugger/DebuggerChallenge.h"
#include "tests/player/core/debugger/DebuggerTestClient.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace vyr {
namespace {

using namespace coreplayer::debugger_test;

// Counted from the fixture's construction, so starting the program, connecting and answering its
// frames share this one allowance.
constexpr auto kDeadline = std::chrono::seconds(90);
// The same string goes into the movie and into the computed answer, so both sides start from one
// secret. Its middle field, "salty", is what the player must send as auth_salt.
constexpr const char* kStoredHash = "$1$salty$hashhash";

// A loopback port that nothing listens on (the system gave it and took it back).
uint16_t unusedPort()
{
    // The zero port in the address asks the system for an unused one, which getsockname then fills
    // in.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(socket);
    return ntohs(address.sin_port);
}

// Holds one run of the program: its folder, process, deadline and client connection. The bundle
// must be written with the port before the program starts, and the client connects to that port
// afterwards.
class DebuggerProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folders.
        folder = std::filesystem::path(testing::TempDir()) / ("debugger-program-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "bundle" / "META-INF" / "VYR");
        std::filesystem::create_directories(folder / "home");
    }

    void TearDown() override
    {
        // Above zero while a started program has not been waited for. The test sets it back to
        // zero once it has reaped the program, so this cannot signal an id the system has since
        // given to another process.
        if (program > 0) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        // A failed run keeps its folder, because the failure messages point to the log inside it.
        if (!HasFailure())
            std::filesystem::remove_all(folder);
    }

    void writeBundle(uint16_t port)
    {
        const std::filesystem::path bundle = folder / "bundle";
        std::ofstream(bundle / "META-INF" / "VYR" / "application.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<application xmlns=\"http://ns.kelvane.com/vyr/application/2.7\">\n"
               "  <id>com.example.debugged</id><filename>Debugged</filename>"
               "<versionNumber>1.0.0</versionNumber>\n"
               "  <initialWindow><content>movie.swf</content><visible>true</visible></initialWindow>\n"
               "</application>\n";
        std::ofstream(bundle / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "  <key>CFBundleName</key><string>Debugged</string>\n"
               "  <key>CFBundleIdentifier</key><string>com.example.debugged</string>\n"
               "  <key>CFBundleExecutable</key><string>vyr</string>\n"
               "  <key>CFBundleVersion</key><string>1.0.0</string>\n"
               "  <key>DebugMode</key><true/>\n"
               "  <key>incomingDebugPort</key><string>"
            << port << "</string>\n</dict>\n</plist>\n";
        // The movie is built from a text description: three frames at rate 30, with the stored
        // hash as the argument of its debugger tag.
        const std::vector<uint8_t> movie = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("movie.swfd",
                                              std::string("movie version 10 size 64px 64px rate 30\n"
                                                          "file_attributes 8\nenable_debugger2 \"")
                                                  + kStoredHash + "\"\nframe\nframe\nframe\n",
                                              folder)
                .movie);
        std::ofstream(bundle / "movie.swf", std::ios::binary)
            .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    }

    void startProgram()
    {
        // Both variables point into the test's folder, so data the program places by them stays
        // out of the user's own home.
        const std::string home = "HOME=" + (folder / "home").string();
        std::vector<std::string> environment = {home, "XDG_DATA_HOME=" + (folder / "home").string(),
                                                "SDL_VIDEODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
        // The four variables set above are left out of the inherited ones, since a name given
        // twice would leave it open which value is read. The equals sign belongs to the prefix:
        // HOME=/root is dropped, HOMEPAGE=x is kept.
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_DATA_HOME=", 0) != 0 &&
                text.rfind("ASAN_OPTIONS=", 0) != 0 && text.rfind("SDL_VIDEODRIVER=", 0) != 0)
                environment.push_back(text);
        }
        // These pointers lead into the strings of environment, so they are taken once that vector
        // is complete; a later push_back could move the strings and leave them dangling. The spawn
        // call needs the closing null.
        std::vector<char*> envp;
        for (std::string& text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::vector<std::string> arguments = {VYR_PROGRAM, "--headless", "--verbose", "--frames", "3000",
                                              "--bundle", (folder / "bundle").string(), "app:/movie.swf"};
        std::vector<char*> argv;
        for (std::string& text : arguments)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (folder / "vyr.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard error is duplicated from standard output after that was opened, so both write
        // through one file position and neither overwrites the other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // A failed assertion leaves just this method, so the caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(posix_spawn(&program, VYR_PROGRAM, &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    bool beforeDeadline() const { return std::chrono::steady_clock::now() < start + kDeadline; }

    // The player listens once the movie's tag granted debugging.
    bool connect(uint16_t port)
    {
        while (beforeDeadline()) {
            if (client.connectTo(port))
                return true;
            // The failed attempt is closed so that the next one starts afresh; the short sleep
            // keeps the retries from spinning while the program starts up.
            client.close();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string log() const
    {
        std::ifstream in(folder / "vyr.log");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    pid_t program = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    DebuggerTestClient client;
};

// The value of the first type 12 frame with this name. Each text() call reads the next field, so
// the comparison consumes the name and the return reads the value behind it. The marker returned
// for a missing option makes the failed comparison readable.
std::string optionOf(const std::vector<Frame>& frames, const std::string& name)
{
    for (const Frame& frame : frames) {
        PayloadFields fields(frame.payload);
        if (frame.type == 12 && fields.text() == name)
            return fields.text();
    }
    return "<none>";
}

TEST_F(DebuggerProgramTest, TheProgramsPlayerListensOpensTheSessionAndPlaysInLockStepWithTheDebugger)
{
    const uint16_t port = unusedPort();
    writeBundle(port);
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(connect(port)) << "the program never listened; see " << (folder / "vyr.log");

    std::vector<Frame> opening;
    // Collects up to and including the first type 15 frame. The loop also ends when next() yields
    // nothing, so the last frame's type is checked below before the options are looked up.
    while (std::optional<Frame> frame = client.next()) {
        opening.push_back(*frame);
        if (frame->type == 15)
            break;
    }
    ASSERT_FALSE(opening.empty());
    ASSERT_EQ(opening.back().type, 15u) << "see " << (folder / "vyr.log");
    EXPECT_EQ(optionOf(opening, "movie"), "app:/movie.swf");
    EXPECT_EQ(optionOf(opening, "auth_salt"), "salty");
    // The nonce comes from the player's opening messages, so the answer can be worked out only
    // after they have been read.
    const std::string answer =
        coreplayer::DebuggerChallenge::answerFor(kStoredHash, optionOf(opening, "auth_nonce"));
    ASSERT_TRUE(client.send(28, Payload().text("auth").text(answer).bytes()));

    // Every frame that sent messages waits for "processed"; the player's
    // goodbye (2) comes as the program ends.
    bool admitted = false;
    int processedWaits = 0;
    bool goodbye = false;
    while (beforeDeadline()) {
        const std::optional<Frame> frame = client.next(1000);
        // No frame may mean a quiet moment or a closed connection; peerClosed tells them apart,
        // and just the closed one ends the loop.
        if (!frame) {
            if (client.peerClosed(0))
                break;
            continue;
        }
        if (frame->type == 32 && frame->payload == Payload().text("auth").text("true").bytes())
            admitted = true;
        // The player holds its movie until this reply comes, so leaving one out would stall the
        // run.
        if (frame->type == 25) {
            ++processedWaits;
            ASSERT_TRUE(client.send(23));
        }
        goodbye = goodbye || frame->type == 2;
    }
    int status = -1;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    // The program is reaped, which leaves TearDown nothing to kill.
    program = 0;
    // The exit status has meaning just for a normal exit, so WIFEXITED is asked first; a program
    // ended by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see " << (folder / "vyr.log");
    EXPECT_TRUE(admitted);
    EXPECT_GE(processedWaits, 1);
    EXPECT_TRUE(goodbye) << "see " << (folder / "vyr.log");
    // The movie played on past its last frame.
    std::smatch shown;
    // The match results point into the searched string, so the log is kept in a variable that
    // outlives them.
    const std::string text = log();
    ASSERT_TRUE(std::regex_search(text, shown, std::regex("movie frames shown: (\\d+)"))) << text;
    // The movie has three frames, so a count of 3 or more shows that the debugger's waits did not
    // stop it early.
    EXPECT_GE(std::stoi(shown[1]), 3) << text;
}

} // namespace
} // namespace vyr
