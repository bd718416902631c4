// Options outlive the process that saved them: the main program runs the
// game headless over its bundle with the device's data in a folder of the
// test's own, a touch file sets options and saves them, and the process is
// killed outright the moment the store's file holds them, so only what the
// save itself flushed can be there. The game then starts again over that
// store, on the fixture, where the test can ask what it shows.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/game/menus/WeaponMenuFixture.h"

extern char** environ;

namespace vyr::game::test {
namespace {

class OptionsAcrossRunsTest : public WeaponMenuFixture {
protected:
    // The program over the bundle with the touch file, killed with SIGKILL
    // once its store's file holds the key; then the store it left becomes
    // the fixture's own.
    void runKilledOnceFlushed(const char* touches, const std::string& key)
    {
        const std::filesystem::path device = folder / "device";
        const std::filesystem::path output = folder / "run.txt";
        const pid_t program = spawnProgram(touches, device, output);
        ASSERT_GT(program, 0) << "the program did not start";
        std::optional<std::filesystem::path> saved;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!(saved = storeFileHolding(device, key))) {
            if (::waitpid(program, &status, WNOHANG) == program)
                FAIL() << "the program ended before it flushed " << key << ":\n" << readAll(output);
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(program, SIGKILL);
                ::waitpid(program, &status, 0);
                FAIL() << "no flush of " << key << " within three minutes:\n" << readAll(output);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(::kill(program, SIGKILL), 0);
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the program ended by itself after the flush:\n" << readAll(output);
        // The store's folder is the one above the movie's folder of files.
        const std::filesystem::path sharedObjects = saved->parent_path().parent_path();
        const std::filesystem::path storage = runtimeHost->storageFolder();
        std::filesystem::create_directories(storage);
        std::filesystem::copy(sharedObjects, storage / sharedObjects.filename(), std::filesystem::copy_options::recursive);
    }

    // The device's data folder is the program's user data folder; a
    // frame limit far past the touches bounds a run that never flushes.
    static pid_t spawnProgram(const char* touches, const std::filesystem::path& device,
                              const std::filesystem::path& output)
    {
        std::vector<std::string> settings = {"XDG_DATA_HOME=" + device.string(),
                                             "ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0"};
        for (char** entry = environ; *entry; ++entry) {
            const std::string setting = *entry;
            if (setting.rfind("XDG_DATA_HOME=", 0) != 0 && setting.rfind("ASAN_OPTIONS=", 0) != 0)
                settings.push_back(setting);
        }
        const std::vector<std::string> arguments = {VYR_PROGRAM, "--headless", "--screen", "768x1024", "--frames",
                                                    "3600", "--touches", touches, "--bundle",
                                                    GAME_MOVIE_DIR "/bundle", "app:/game.swf"};
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& setting : settings)
            envp.push_back(const_cast<char*>(setting.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        if (posix_spawn_file_actions_init(&actions) != 0)
            return -1;
        pid_t program = -1;
        const bool redirected =
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600) == 0
            && posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO) == 0;
        if (!redirected || posix_spawn(&program, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            program = -1;
        posix_spawn_file_actions_destroy(&actions);
        return program;
    }

    // A save writes a temporary file and renames it over the store's file,
    // so a file that holds the key is whole.
    static std::optional<std::filesystem::path> storeFileHolding(const std::filesystem::path& device,
                                                                 const std::string& key)
    {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator entry(device, error), end; !error && entry != end;
             entry.increment(error)) {
            if (entry->path().extension() == ".sol" && readAll(entry->path()).find(key) != std::string::npos)
                return entry->path();
        }
        return std::nullopt;
    }

    static std::string readAll(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Lefty, the third rotation and smoke, saved on the revolver; the next start
// comes up mirrored at the stage's width less 182, upside down, smoking.
TEST_F(OptionsAcrossRunsTest, TheRevolversSavedOptionsComeBackAfterTheProcessIsKilled)
{
    ASSERT_NO_FATAL_FAILURE(runKilledOnceFlushed(REVOLVER_OPTIONS_TOUCHES, "smokeEffectsColtNavyData"));
    ASSERT_NO_FATAL_FAILURE(startOn(kCapRevolver));
    wait(0.25);
    EXPECT_NEAR(number("stage_ColtNavy.x"), 842, 1e-9);
    EXPECT_LT(number("stage_ColtNavy.scaleX"), 0);
    EXPECT_EQ(get("stage.orientation"), "upsideDown");
    EXPECT_EQ(box(kFirstPage, "settings_btn_Lefty"), "2");
    EXPECT_EQ(box(kFirstPage, "settings_btn_rotation_03"), "2");
    EXPECT_EQ(box(kSecondPage, "settings_btn_Smoke"), "2");
    EXPECT_EQ(get("stage_ColtNavy.simulateSmokeEffects"), "true");
}

} // namespace
} // namespace vyr::game::test
