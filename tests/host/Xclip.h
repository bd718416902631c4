#pragma once

// xclip, the judge of the desktop's clipboard in tests: run on the clipboard
// selection with the bytes on its input, or printing what it pastes while
// the test pumps SDL's events, so that a board of the test can answer it.

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/file.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/TestPaths.h"

extern char** environ;

namespace host::test {

// The display's clipboard selection is one for every test program that
// runs at once: a test that owns or reads it holds this lock meanwhile.
class SelectionLock {
public:
    SelectionLock() : m_fd(::open(VYR_CLIPBOARD_LOCK, O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        EXPECT_GE(m_fd, 0) << VYR_CLIPBOARD_LOCK;
        if (m_fd >= 0)
            EXPECT_EQ(flock(m_fd, LOCK_EX), 0);
    }
    ~SelectionLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SelectionLock(const SelectionLock&) = delete;
    SelectionLock& operator=(const SelectionLock&) = delete;

private:
    int m_fd;
};

class Xclip {
public:
    explicit Xclip(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"xclip", "-selection", "clipboard"});
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0)
            return;
        if (pipe2(output, O_CLOEXEC | O_NONBLOCK) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "xclip", &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        m_output = output[0];
    }
    ~Xclip()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        closeInput();
        if (m_output >= 0)
            ::close(m_output);
    }
    Xclip(const Xclip&) = delete;
    Xclip& operator=(const Xclip&) = delete;

    bool started() const { return m_pid > 0; }

    void write(const std::string& bytes)
    {
        EXPECT_EQ(::write(m_input, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        closeInput();
    }

    // What xclip printed until it ended, bounded.
    std::string printedUntilExit(int limitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        std::string printed;
        while (std::chrono::steady_clock::now() < end) {
            SDL_PumpEvents();
            if (readSome(printed))
                continue;
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // What it wrote just before it ended is still in the pipe.
                m_pid = -1;
                while (readSome(printed)) {
                }
                break;
            }
            SDL_Delay(5);
        }
        return printed;
    }

private:
    // Appends what the pipe holds now; false when it held nothing.
    bool readSome(std::string& printed)
    {
        char buffer[4096];
        const ssize_t got = ::read(m_output, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        printed.append(buffer, size_t(got));
        return true;
    }

    void closeInput()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
    }

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
};

} // namespace host::test
