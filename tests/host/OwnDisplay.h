#pragma once

// A display server of a test's own, for a window test whose pixels no other
// test's window may cover.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

extern char** environ;

namespace windowtest {

// A display server of the test's own on a display it picks, started within
// a bounded wait and stopped with the test.
class OwnDisplay {
public:
    OwnDisplay()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1600x24", "-nolisten", "tcp", nullptr};
        const bool spawned =
            posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        // The server writes its display's number once it takes connections.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
        while (spawned && std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
            char c = 0;
            if (read(pipeEnds[0], &c, 1) == 1)
                number += c;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        close(pipeEnds[0]);
        if (!spawned)
            m_pid = 0;
        if (number.find('\n') != std::string::npos)
            m_name = ":" + number.substr(0, number.find('\n'));
    }
    ~OwnDisplay()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // Empty when the server did not start.
    const std::string& name() const { return m_name; }

private:
    pid_t m_pid = 0;
    std::string m_name;
};

} // namespace windowtest
