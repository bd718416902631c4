#pragma once

// The main program run as a child process to its end, its output in a file:
// the processor time it took (user and system, every thread's) and its peak
// resident memory, as the kernel counted them for the child.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace benchprogram {

struct ProgramRun {
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    // Empty when the program ran and exited with 0.
    std::string error;
};

// The program with its arguments (the first is the program's path), the
// environment's variables replaced or added by `settings` ("NAME=value").
inline ProgramRun runProgram(std::vector<std::string> args, const std::vector<std::string>& settings,
                             const std::filesystem::path& output)
{
    ProgramRun run;
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** each = environ; *each; ++each) {
        const std::string entry = *each;
        bool replaced = false;
        for (const std::string& setting : settings)
            replaced = replaced || entry.rfind(setting.substr(0, setting.find('=') + 1), 0) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& each : env)
        envp.push_back(each.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.error = std::string("the program cannot be started: ") + std::strerror(spawned);
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.error = "the program failed; see " + output.string();
        return run;
    }
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Kilobytes on Linux.
    run.peakMegabytes = double(usage.ru_maxrss) / 1024;
    return run;
}

} // namespace benchprogram
