/*
 * Checks which URLs a UrlOpener lets out and how it hands one to the opener program. A shell
 * script in a temporary folder takes the opener's place and records its arguments in a file. Since
 * the script runs as a process of its own, a test polls for that file instead of relying on open()
 * having waited.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/uikit/UrlOpener.h"

namespace host {
namespace {

// An opener program that writes each argument it got on a line of a file,
// so that a test sees exactly the argument vector.
class RecordingProgram {
public:
    RecordingProgram()
    {
        // The process id keeps test programs that run at once apart. Two recorders alive in one
        // process would share this folder, and the first to go would delete it.
        m_folder = std::filesystem::temp_directory_path() / ("url-opener-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        m_program = m_folder / "opener";
        std::ofstream script(m_program);
        // The script fills args.tmp and then renames it to args, so a reader that finds args finds
        // it complete.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (m_folder / "args.tmp").string()
               << "\"\nmv \"" << (m_folder / "args.tmp").string() << "\" \"" << args().string() << "\"\n";
        // Closing flushes the text, and Linux refuses to run a file that is still open for
        // writing.
        script.close();
        std::filesystem::permissions(m_program, std::filesystem::perms::owner_all);
    }
    ~RecordingProgram() { std::filesystem::remove_all(m_folder); }

    std::string path() const { return m_program.string(); }
    std::filesystem::path args() const { return m_folder / "args"; }
    std::filesystem::path folder() const { return m_folder; }

    // The arguments of the run, once it finished; empty after 5 s without one.
    std::string waitForArguments() const
    {
        for (int i = 0; i < 500 && !std::filesystem::exists(args()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(args());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_program;
};

TEST(UrlOpenerTest, OnlyWebAndMailAddressesLeaveTheProcess)
{
    // The whole scheme has to match, in either letter case: "HTTPS" passes while "httpx" and a
    // leading space fail. "-h" has no scheme and could be taken for an option.
    const std::pair<const char*, bool> cases[] = {
        {"http://example.org/", true},   {"HTTPS://example.org/a?b=c", true}, {"mailto:a@example.org", true},
        {"file:///etc/passwd", false},   {"javascript:alert(1)", false},      {"-h", false},
        {"ftp://example.org/", false},   {"", false},                         {"httpx://example.org", false},
        {" http://example.org", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(UrlOpener::schemeAllowed(url), allowed) << url;
}

TEST(UrlOpenerTest, TheUrlIsTheOpenersOnlyArgumentUntouchedByAShell)
{
    RecordingProgram program;
    UrlOpener opener(program.path());
    const std::string marker = (program.folder() / "ran").string();
    // A shell would split this at the space and run touch, which creates the marker file. Passed
    // as a plain argument it comes back as one line.
    const std::string url = "https://example.org/a b?q=$(touch " + marker + ");touch " + marker + "&x='y'";
    ASSERT_TRUE(opener.open(url));
    EXPECT_EQ(program.waitForArguments(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(UrlOpenerTest, AnotherSchemeStartsNothingAndAMissingOpenerFails)
{
    RecordingProgram program;
    UrlOpener opener(program.path());
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    // There is no event to wait for when nothing starts, so a wrongly started script gets 50 ms to
    // leave its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(program.args()));

    // The scheme is an allowed one here, so the failure comes from the absent program.
    UrlOpener missing((program.folder() / "no-such-opener").string());
    EXPECT_FALSE(missing.open("https://example.org/"));
}

} // namespace
} // namespace host
