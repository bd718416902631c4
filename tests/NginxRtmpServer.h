/*
 * Claims a loopback port, writes a configuration naming it, then forks and execs the server, so
 * the constructor returns once the port accepts a connection, the child exits or the wait runs
 * out. The outcome is kept in a flag rather than thrown, so a test asks listening() before it uses
 * url(). The process id is the state shared by start, wait and stop: it is positive only while
 * there is a child still to be reaped.
 */
#pragma once

// nginx with Debian's RTMP module, run by a test in a folder of its own on
// a free loopback port: a "live" application and a "vod" one that plays
// the folder's files. It runs in the foreground as one process, is waited
// for at most ten seconds to listen, and is stopped by its process id.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vyrtest {

class NginxRtmpServer {
public:
    static constexpr const char* kModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";
    static constexpr const char* kProgram = "/usr/sbin/nginx";

    explicit NginxRtmpServer(std::filesystem::path folder) : m_folder(std::move(folder))
    {
        // Without the program or its module nothing is created or started: listening() stays
        // false, the port stays -1 and the destructor has nothing to stop.
        if (!std::filesystem::exists(kModule) || !std::filesystem::exists(kProgram))
            return;
        std::filesystem::create_directories(m_folder);
        m_port = freePort();
        if (m_port <= 0)
            return;
        // Must come before the fork: the stream closes as the function returns, so the child finds
        // the whole file on disk.
        writeConfiguration();
        m_pid = fork();
        if (m_pid == 0) {
            const std::string prefix = m_folder.string() + "/";
            const std::string config = (m_folder / "nginx.conf").string();
            const std::string errors = (m_folder / "error.log").string();
            execl(kProgram, kProgram, "-p", prefix.c_str(), "-c", config.c_str(), "-e", errors.c_str(), nullptr);
            // Reached only when execl fails. _exit skips the exit handlers and stdio buffers
            // copied from the test process, and waitForPort sees the child end instead of waiting
            // out its deadline.
            _exit(127);
        }
        if (m_pid > 0)
            m_listening = waitForPort();
    }
    ~NginxRtmpServer() { stop(); }
    NginxRtmpServer(const NginxRtmpServer&) = delete;
    NginxRtmpServer& operator=(const NginxRtmpServer&) = delete;

    bool listening() const { return m_listening; }
    int32_t port() const { return m_port; }
    const std::filesystem::path& folder() const { return m_folder; }
    std::string url(const std::string& path) const { return "rtmp://127.0.0.1:" + std::to_string(m_port) + "/" + path; }
    std::string errorLog() const
    {
        std::ifstream in(m_folder / "error.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void stop()
    {
        // Guards kill as well as repeated calls: kill with -1 would signal every process the user
        // may signal.
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        // Zero means the child still runs; its process id, or -1 on an error, ends the loop.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                // This wait may block, since SIGKILL can't be caught, and it leaves no zombie
                // behind.
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
    }

private:
    static int32_t freePort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return -1;
        // The port is left at zero, so bind lets the kernel choose one and getsockname reads it
        // back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int32_t port = -1;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        close(fd);
        return port;
    }

    void writeConfiguration() const
    {
        std::ofstream out(m_folder / "nginx.conf");
        // With no daemon and no master process, the forked child is itself the server, so its id
        // works for both kill and waitpid.
        out << "load_module " << kModule << ";\n"
            << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
            << "pid " << (m_folder / "nginx.pid").string() << ";\n"
            << "error_log " << (m_folder / "error.log").string() << " info;\n"
            << "events { worker_connections 64; }\n"
            << "rtmp {\n  server {\n    listen 127.0.0.1:" << m_port << ";\n    chunk_size 4096;\n    ack_window 20000;\n"
            << "    application live { live on; }\n"
            << "    application vod { play " << m_folder.string() << "; }\n  }\n}\n";
    }

    bool waitForPort()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // Checked before each connection attempt, so a server that refuses its configuration
            // ends the wait at once.
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // Reaped: its number may already be another process's.
                m_pid = -1;
                return false;
            }
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(uint16_t(m_port));
            const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            close(fd);
            if (up)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::filesystem::path m_folder;
    int32_t m_port = -1;
    pid_t m_pid = -1;
    bool m_listening = false;
};

} // namespace vyrtest
