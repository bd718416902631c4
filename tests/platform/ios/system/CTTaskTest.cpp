// The task launcher over its handler registry, and the responder that
// wakes a process waiting for its task. Nothing here executes a program:
// the handlers are the test's own functions.

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/alert/AlertSink.h"
#include "platform/ios/system/CTTask.h"
#include "platform/ios/system/ProcessExitResponder.h"
#include "platform/ios/system/TaskHandlerRegistry.h"

namespace coreplayer {
namespace {

// Writes its arguments, one a line, to the task's output and answers 3.
bool matchesEcho(const TaskHandler*, const char* executable) { return std::string(executable) == "/tools/echo"; }

int runEcho(const TaskHandler*, const char* directory, const int* descriptors, int argumentCount,
            const char* const* arguments)
{
    std::string text = std::string(directory) + "\n";
    for (int index = 0; index < argumentCount; ++index)
        text += std::string(arguments[index]) + "\n";
    return ::write(descriptors[1], text.data(), text.size()) == ssize_t(text.size()) ? 3 : 1;
}

const TaskHandler kEcho{&matchesEcho, &runEcho};

class CTTaskTest : public ::testing::Test {
protected:
    void SetUp() override { host::AlertSink::install(&sink); }
    void TearDown() override { host::AlertSink::install(nullptr); }

    host::AlertSink sink;
};

TEST_F(CTTaskTest, WithNoHandlerALaunchFailsAndNothingRuns)
{
    TaskHandlerRegistry empty;
    CTTask task(empty);
    task.launchPath = "/bin/sh";
    std::string error;
    EXPECT_FALSE(task.launch(error));
    EXPECT_EQ(error, "No task handler");
    EXPECT_FALSE(task.isRunning());
    ASSERT_FALSE(sink.logLines().empty());
    EXPECT_NE(sink.logLines().back().find("No task handler"), std::string::npos);
    EXPECT_EQ(TaskHandlerRegistry::process().find("/bin/sh"), nullptr) << "the process registers none";
}

TEST_F(CTTaskTest, AMatchingHandlerRunsOnTheTasksThreadWithItsPipes)
{
    TaskHandlerRegistry registry;
    registry.add(&kEcho);
    CTTask task(registry);
    task.launchPath = "/tools/echo";
    task.arguments = {"one", "two"};
    task.currentDirectoryPath = "/work";
    std::string error;
    ASSERT_TRUE(task.standardInput.open(error) && task.standardOutput.open(error) && task.standardError.open(error))
        << error;
    ASSERT_TRUE(task.launch(error)) << error;
    EXPECT_FALSE(task.launch(error)) << "launched once";

    std::string heard;
    char buffer[64];
    while (heard.size() < std::string("/work\n/tools/echo\none\ntwo\n").size()) {
        const ssize_t count = ::read(task.standardOutput.readingEnd(), buffer, sizeof buffer);
        ASSERT_GT(count, 0);
        heard.append(buffer, size_t(count));
    }
    EXPECT_EQ(heard, "/work\n/tools/echo\none\ntwo\n");
    while (task.isRunning())
        std::this_thread::yield();
    EXPECT_EQ(task.terminationStatus(), 3);
}

TEST_F(CTTaskTest, OnlyTheProcesssOwnTaskWakesIt)
{
    TaskHandlerRegistry empty;
    CTTask mine(empty);
    CTTask other(empty);
    WaitingProcess process;
    ASSERT_EQ(::pipe2(process.wakePipe, O_CLOEXEC | O_NONBLOCK), 0);
    process.task = &mine;
    ProcessExitResponder responder(&process);
    char byte = 0;

    EXPECT_TRUE(responder.exited(&other));
    EXPECT_EQ(::read(process.wakePipe[0], &byte, 1), -1) << "another task's end leaves the process alone";

    EXPECT_TRUE(responder.exited(&mine));
    ASSERT_EQ(::read(process.wakePipe[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'x');

    ::close(process.wakePipe[0]);
    ::close(process.wakePipe[1]);
    process.wakePipe[0] = process.wakePipe[1] = 0;
    EXPECT_TRUE(responder.exited(&mine)) << "no pipe: the waiters are only told";
    responder.detach();
    EXPECT_TRUE(responder.exited(&mine));
}

} // namespace
} // namespace coreplayer
