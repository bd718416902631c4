#include "platform/ios/system/CTTask.h"

#include <fcntl.h>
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

CTTask::CTTask(TaskHandlerRegistry& registry) : m_registry(registry) {}

CTTask::~CTTask()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool CTTask::launch(std::string& error)
{
    if (m_thread.joinable()) {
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
    m_thread = std::thread([this] { main(); });
    return true;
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
