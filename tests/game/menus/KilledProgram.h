#pragma once

// The main program run headless over the game's bundle with the device's
// data in a folder of the test's own, and killed outright the moment the
// store's file holds a key (or a key with its value's bytes), so that only
// what a flush wrote is there.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/StreamBytes.h"

extern char** environ;

namespace vyr::game::test {

class KilledProgram {
public:
    // The device's data folder is the program's user data folder; the
    // settings given (NAME=value) take the place of the test's own.
    KilledProgram(std::filesystem::path device, std::filesystem::path output, std::vector<std::string> settings = {})
        : m_device(std::move(device)), m_output(std::move(output)), m_settings(std::move(settings))
    {
        m_settings.push_back("XDG_DATA_HOME=" + m_device.string());
        m_settings.push_back("ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0");
    }

    // The program over the touch file, killed with SIGKILL once its store's
    // file holds the bytes: that file.
    void runUntilStoreHolds(const char* touches, const std::string& bytes, std::filesystem::path& store)
    {
        const pid_t program = spawn(touches);
        ASSERT_GT(program, 0) << "the program did not start";
        std::optional<std::filesystem::path> saved;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!(saved = storeFileHolding(bytes))) {
            if (::waitpid(program, &status, WNOHANG) == program)
                FAIL() << "the program ended before its store held " << printable(bytes) << ":\n" << readAll(m_output);
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(program, SIGKILL);
                ::waitpid(program, &status, 0);
                FAIL() << "its store did not hold " << printable(bytes) << " within three minutes:\n" << readAll(m_output);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(::kill(program, SIGKILL), 0);
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the program ended by itself after the flush:\n" << readAll(m_output);
        store = *saved;
    }

    // The shared-objects folder the store's file lies in (the one above the
    // movie's folder of files), copied into another storage folder.
    static void copyStore(const std::filesystem::path& store, const std::filesystem::path& storage)
    {
        const std::filesystem::path sharedObjects = store.parent_path().parent_path();
        std::filesystem::create_directories(storage);
        std::filesystem::copy(sharedObjects, storage / sharedObjects.filename(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }

    static std::string readAll(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return vyr::test::streamBytes<std::string>(in);
    }

private:
    // A value's bytes as text for a message: other bytes in hexadecimal.
    static std::string printable(const std::string& bytes)
    {
        std::string shown;
        for (const unsigned char byte : bytes) {
            static constexpr char kDigits[] = "0123456789abcdef";
            if (byte >= 0x20 && byte < 0x7f)
                shown += char(byte);
            else
                shown += std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 15];
        }
        return shown;
    }

    // A frame limit far past the touches bounds a run that never flushes.
    // Nothing reads the run's frames: the one frame asked of it lies past
    // that limit, so the program paints none.
    pid_t spawn(const char* touches) const
    {
        std::vector<std::string> settings = m_settings;
        for (char** entry = environ; *entry; ++entry) {
            const std::string setting = *entry;
            const std::string name = setting.substr(0, setting.find('=') + 1);
            bool replaced = false;
            for (const std::string& given : m_settings)
                replaced = replaced || given.rfind(name, 0) == 0;
            if (!replaced)
                settings.push_back(setting);
        }
        constexpr int kFrameLimit = 3600;
        const std::vector<std::string> arguments = {VYR_PROGRAM,
                                                    "--headless",
                                                    "--screen",
                                                    "768x1024",
                                                    "--frames",
                                                    std::to_string(kFrameLimit),
                                                    "--png",
                                                    (m_output.parent_path() / "unpainted-frames").string(),
                                                    "--png-ticks",
                                                    std::to_string(kFrameLimit + 2),
                                                    "--touches",
                                                    touches,
                                                    "--bundle",
                                                    std::string(GAME_MOVIE_DIR) + "/bundle",
                                                    "app:/game.swf"};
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
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600) == 0
            && posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO) == 0;
        if (!redirected || posix_spawn(&program, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            program = -1;
        posix_spawn_file_actions_destroy(&actions);
        return program;
    }

    // A save writes a temporary file and renames it over the store's file,
    // so a file that holds them is whole.
    std::optional<std::filesystem::path> storeFileHolding(const std::string& bytes) const
    {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator entry(m_device, error), end; !error && entry != end;
             entry.increment(error)) {
            if (entry->path().extension() == ".sol" && readAll(entry->path()).find(bytes) != std::string::npos)
                return entry->path();
        }
        return std::nullopt;
    }

    std::filesystem::path m_device;
    std::filesystem::path m_output;
    std::vector<std::string> m_settings;
};

} // namespace vyr::game::test
