#include "platform/ios/system/CTTask.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/alert/AlertSink.h"
#include "platform/ios/system/TaskHandlerRegistry.h"

namespace coreplayer {

TaskPipe::~TaskPipe()
{
    for (int end : m_ends) {
        if (end >= 0)
            ::close(end);
    }
}

bool TaskPipe::open(std::string& error)
{
    if (m_ends[0] >= 0)
        return true;
    if (::pipe2(m_ends, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        m_ends[0] = m_ends[1] = -1;
        return false;
    }
    return true;
}

void TaskPipe::closeWritingEnd()
{
    if (m_ends[1] >= 0)
        ::close(m_ends[1]);
    m_ends[1] = -1;
}

CTTask::CTTask(TaskHandlerRegistry& registry) : m_registry(registry) {}

CTTask::~CTTask()
{
    // A handler reading its input to the end would wait for ever on the
    // writing end this task holds.
    standardInput.closeWritingEnd();
    waitUntilExit();
}

void CTTask::waitUntilExit()
{
    if (m_joinable)
        ::pthread_join(m_thread, nullptr);
    m_joinable = false;
}

bool CTTask::launch(std::string& error)
{
    if (m_launched) {
        error = "The task was launched before";
        return false;
    }
    m_handler = m_registry.find(launchPath.c_str());
    if (!m_handler) {
        error = kNoTaskHandler;
        host::AlertSink::current().logLine((std::string(kNoTaskHandler) + "\n").c_str());
        return false;
    }
    m_running = true;
    // The thread is made through the system call so that a failure to make
    // one reaches the caller as its reason rather than ending the process.
    const int failure = ::pthread_create(&m_thread, nullptr, &CTTask::threadMain, this);
    if (failure != 0) {
        m_running = false;
        error = std::strerror(failure);
        return false;
    }
    m_launched = m_joinable = true;
    return true;
}

void* CTTask::threadMain(void* task)
{
    static_cast<CTTask*>(task)->main();
    return nullptr;
}

void CTTask::main()
{
    std::vector<const char*> texts;
    texts.reserve(arguments.size() + 1);
    texts.push_back(launchPath.c_str());
    for (const std::string& argument : arguments)
        texts.push_back(argument.c_str());
    const int descriptors[3] = {standardInput.readingEnd(), standardOutput.writingEnd(), standardError.writingEnd()};
    m_exitCode = m_handler->run(m_handler, currentDirectoryPath.c_str(), descriptors, int(texts.size()), texts.data());
    m_running = false;
}

} // namespace coreplayer
