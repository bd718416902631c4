#pragma once

// A process launcher whose task runs on a thread of its own through an
// in-process handler of the registry (TaskHandlerRegistry): configured,
// launched once, running while the handler runs, finished with the
// handler's exit code. With no handler for its executable a launch fails
// with "No task handler" and nothing runs.

#include <pthread.h>

#include <atomic>
#include <string>
#include <vector>

namespace coreplayer {

struct TaskHandler;
class TaskHandlerRegistry;

// A pipe's two descriptors, closed with it.
class TaskPipe {
public:
    TaskPipe() = default;
    ~TaskPipe();
    TaskPipe(const TaskPipe&) = delete;
    TaskPipe& operator=(const TaskPipe&) = delete;

    // False, with the system's reason in the error, when no pipe was made.
    bool open(std::string& error);
    // Ends the stream: a reader of the other end sees its end of file.
    void closeWritingEnd();
    int readingEnd() const { return m_ends[0]; }
    int writingEnd() const { return m_ends[1]; }

private:
    int m_ends[2] = {-1, -1};
};

class CTTask {
public:
    static constexpr const char* kNoTaskHandler = "No task handler";

    explicit CTTask(TaskHandlerRegistry& registry);
    // Ends the task's standard input and waits for the handler to return.
    ~CTTask();
    CTTask(const CTTask&) = delete;
    CTTask& operator=(const CTTask&) = delete;

    std::string launchPath;
    std::vector<std::string> arguments;
    std::string currentDirectoryPath;
    // The task reads standardInput's reading end and writes the others'
    // writing ends.
    TaskPipe standardInput;
    TaskPipe standardOutput;
    TaskPipe standardError;

    // Starts the thread with the first handler that runs launchPath. False,
    // with kNoTaskHandler in the error and a line in the system log, when
    // none does; false too for a second launch, and with the system's
    // reason when no thread could be started.
    bool launch(std::string& error);
    // Returns once the handler has returned (at once when none was launched).
    void waitUntilExit();
    // Asks the handler to stop; it watches for that itself.
    void interrupt() { m_cancelled = true; }
    void terminate() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    bool isRunning() const { return m_running; }
    int terminationStatus() const { return m_exitCode; }

private:
    static void* threadMain(void* task);
    void main();

    TaskHandlerRegistry& m_registry;
    const TaskHandler* m_handler = nullptr;
    pthread_t m_thread{};
    bool m_joinable = false;
    bool m_launched = false;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_exitCode{0};
};

} // namespace coreplayer
