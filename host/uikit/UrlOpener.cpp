/*
 * Hands a URL to another program: open checks its scheme, then launch, which a subclass may
 * override, spawns the program and leaves a detached thread to collect its exit. An installed
 * opener can replace the launch but not the scheme check.
 */
#include "host/uikit/UrlOpener.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <thread>

extern char** environ;

namespace host {

namespace {

std::atomic<UrlOpener*> g_installed{nullptr};

// Waits for the opener so that it leaves no zombie, without holding up the caller.
void reapInBackground(pid_t child)
{
    std::thread([child] {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

UrlOpener::UrlOpener(std::string program) : m_program(std::move(program)) {}

bool UrlOpener::schemeAllowed(const std::string& url)
{
    static constexpr const char* kSchemes[] = {"http:", "https:", "mailto:"};
    for (const char* scheme : kSchemes) {
        if (::strncasecmp(url.c_str(), scheme, std::char_traits<char>::length(scheme)) == 0)
            return true;
    }
    return false;
}

bool UrlOpener::open(const std::string& url)
{
    return schemeAllowed(url) && launch(url);
}

bool UrlOpener::launch(const std::string& url)
{
    char* argv[] = {m_program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = 0;
    // posix_spawnp returns an error number instead of setting errno; anything but 0 means there is
    // no child to reap.
    if (::posix_spawnp(&child, m_program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    reapInBackground(child);
    return true;
}

UrlOpener& UrlOpener::current()
{
    static UrlOpener processOpener;
    UrlOpener* opener = g_installed.load(std::memory_order_acquire);
    return opener ? *opener : processOpener;
}

void UrlOpener::install(UrlOpener* opener)
{
    g_installed.store(opener, std::memory_order_release);
}

} // namespace host
