#pragma once

// The in-process handlers that tasks run through, in a list walked from
// its head. This platform registers none: a task finds no handler and
// nothing is ever executed.

namespace coreplayer {

struct TaskHandler {
    // Whether this handler runs the executable (its path as UTF-8).
    bool (*matches)(const TaskHandler* handler, const char* executable);
    // Runs it in the folder with descriptors {input, output, error} and
    // the arguments (the executable's path first); the exit code.
    int (*run)(const TaskHandler* handler, const char* directory, const int* descriptors, int argumentCount,
               const char* const* arguments);
};

class TaskHandlerRegistry {
public:
    TaskHandlerRegistry() = default;
    ~TaskHandlerRegistry();
    TaskHandlerRegistry(const TaskHandlerRegistry&) = delete;
    TaskHandlerRegistry& operator=(const TaskHandlerRegistry&) = delete;

    // At the head: found before those added earlier.
    void add(const TaskHandler* handler);
    // The first handler that runs the executable; null when none does.
    const TaskHandler* find(const char* executable) const;

    // The process's own, empty on this platform.
    static TaskHandlerRegistry& process();

private:
    struct Node {
        Node* next;
        const TaskHandler* handler;
    };

    Node* m_head = nullptr;
};

} // namespace coreplayer
