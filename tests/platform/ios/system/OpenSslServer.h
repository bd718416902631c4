#pragma once

// The library's own test server (`openssl s_server`) started on a free
// loopback port for one connection, with a certificate and key of the
// test's. What it prints is kept, so a test can read what the client
// offered; it is stopped when this object goes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace vyr {

class OpenSslServer {
public:
    static constexpr int kStartLimitMs = 5000;

    // host is "127.0.0.1" or "[::1]"; options follow the certificate and key.
    OpenSslServer(const std::string& certificateFile, const std::string& keyFile, std::vector<std::string> options,
                  const std::string& host = "127.0.0.1")
    {
        std::vector<std::string> arguments = {"openssl", "s_server", "-accept", host + ":0", "-cert", certificateFile,
                                              "-key", keyFile, "-naccept", "1"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_adddup2(&actions, output[1], 2);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "openssl", &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        m_output = output[0];
        readUntil("ACCEPT ", kStartLimitMs);
        const size_t accept = m_printed.find("ACCEPT ");
        const size_t colon = accept == std::string::npos ? accept : m_printed.find_last_of(':', m_printed.find('\n', accept));
        if (colon != std::string::npos)
            m_port = std::atoi(m_printed.c_str() + colon + 1);
    }
    ~OpenSslServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        ::close(m_input);
        ::close(m_output);
    }
    OpenSslServer(const OpenSslServer&) = delete;
    OpenSslServer& operator=(const OpenSslServer&) = delete;

    // 0 when the server did not start.
    int32_t port() const { return m_port; }

    // What the server printed until the text appeared or the time ran out.
    const std::string& readUntil(const std::string& text, int limitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (m_printed.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd wanted{m_output, POLLIN, 0};
            if (poll(&wanted, 1, 20) <= 0)
                continue;
            char chunk[4096];
            const ssize_t got = ::read(m_output, chunk, sizeof chunk);
            if (got <= 0)
                break;
            m_printed.append(chunk, size_t(got));
        }
        return m_printed;
    }

    // Bytes the server sends to its client.
    bool send(const std::string& text) { return ::write(m_input, text.data(), text.size()) == ssize_t(text.size()); }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    int32_t m_port = 0;
    std::string m_printed;
};

} // namespace vyr
