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

// The first argument is the path of the executable itself, as for main(), so the task's two
// arguments arrive as three. A short or failed write answers 1, which keeps it apart from the
// expected 3.
int runEcho(const TaskHandler*, const char* directory, const int* descriptors, int argumentCount,
            const char* const* arguments)
{
    std::string text = std::string(directory) + "\n";
    for (int index = 0; index < argumentCount; ++index)
        text += std::string(arguments[index]) + "\n";
    return ::write(descriptors[1], text.data(), text.size()) == ssize_t(text.size()) ? 3 : 1;
}

// The registry is given the address of the handler, so the handler is a constant that outlives
// every registry in these tests.
const TaskHandler kEcho{&matchesEcho, &runEcho};

// Reads its input to the end of file and writes how many bytes it read.
bool matchesCount(const TaskHandler*, const char* executable) { return std::string(executable) == "/tools/count"; }

// Returns only when its input ends or fails, and a pipe reports its end once no writing end is
// open any more. That makes it a probe for whether the task closes its input.
int runCount(const TaskHandler*, const char*, const int* descriptors, int, const char* const*)
{
    size_t total = 0;
    char buffer[64];
    ssize_t count;
    while ((count = ::read(descriptors[0], buffer, sizeof buffer)) > 0)
        total += size_t(count);
    const std::string text = std::to_string(total);
    // The loop stops at 0 for the end of the input and at -1 for an error; only the former may
    // answer 0.
    return count == 0 && ::write(descriptors[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1;
}

const TaskHandler kCount{&matchesCount, &runCount};

class CTTaskTest : public ::testing::Test {
protected:
    void SetUp() override { host::AlertSink::install(&sink); }
    void TearDown() override { host::AlertSink::install(nullptr); }

    host::AlertSink sink;
};

// The path names an ordinary system shell, so the refusal comes from the empty registry and not
// from the path. The error reaches the caller and the log alike.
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
    // The pipes are opened before the launch because the handler is handed their descriptors.
    ASSERT_TRUE(task.standardInput.open(error) && task.standardOutput.open(error) && task.standardError.open(error))
        << error;
    ASSERT_TRUE(task.launch(error)) << error;
    EXPECT_FALSE(task.launch(error)) << "launched once";

    // Waiting before reading is possible because the 26 bytes fit in the pipe: the handler can
    // finish its write with nobody reading yet.
    task.waitUntilExit();
    EXPECT_FALSE(task.isRunning());
    char buffer[256];
    const ssize_t count = ::read(task.standardOutput.readingEnd(), buffer, sizeof buffer);
    ASSERT_GT(count, 0);
    EXPECT_EQ(std::string(buffer, size_t(count)), "/work\n/tools/echo\none\ntwo\n");
    EXPECT_FALSE(task.launch(error)) << "launched once, even after it ended";
    // The refused launch just above must leave the status of the first run in place.
    EXPECT_EQ(task.terminationStatus(), 3);
}

TEST_F(CTTaskTest, EndingTheTaskEndsTheInputOfAHandlerReadingToItsEnd)
{
    TaskHandlerRegistry registry;
    registry.add(&kCount);
    std::string error;
    // Declared outside the block because it has to outlive the task.
    int reader = -1;
    {
        CTTask task(registry);
        task.launchPath = "/tools/count";
        ASSERT_TRUE(task.standardInput.open(error) && task.standardOutput.open(error) && task.standardError.open(error))
            << error;
        // Five bytes can wait in the pipe until the handler starts; they are what it later counts
        // as "5".
        ASSERT_EQ(::write(task.standardInput.writingEnd(), "hello", 5), 5);
        ASSERT_TRUE(task.launch(error)) << error;
        // A duplicate stays open independently of the task's own end, so the handler still has a
        // reader for its answer and the test can read it once the task is gone.
        reader = ::dup(task.standardOutput.readingEnd());
        ASSERT_GE(reader, 0);
        // The destructor ends the input before it waits: the handler sees
        // its end of file and returns.
    }
    char buffer[16];
    const ssize_t count = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    ASSERT_GT(count, 0);
    EXPECT_EQ(std::string(buffer, size_t(count)), "5");
}

// Neither task is launched. The test reports their ends to the responder by hand, which leaves the
// wake pipe as the thing to observe.
TEST_F(CTTaskTest, OnlyTheProcesssOwnTaskWakesIt)
{
    TaskHandlerRegistry empty;
    CTTask mine(empty);
    CTTask other(empty);
    WaitingProcess process;
    // Without O_NONBLOCK the read of the still empty pipe below would block for good instead of
    // answering -1.
    ASSERT_EQ(::pipe2(process.wakePipe, O_CLOEXEC | O_NONBLOCK), 0);
    process.task = &mine;
    ProcessExitResponder responder(&process);
    char byte = 0;

    // The answer is true for a foreign task too, so it says nothing about whether the process was
    // woken; the pipe has to be read to learn that.
    EXPECT_TRUE(responder.exited(&other));
    EXPECT_EQ(::read(process.wakePipe[0], &byte, 1), -1) << "another task's end leaves the process alone";

    EXPECT_TRUE(responder.exited(&mine));
    ASSERT_EQ(::read(process.wakePipe[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'x');

    ::close(process.wakePipe[0]);
    ::close(process.wakePipe[1]);
    // Zero stands for no pipe here. The old numbers must be cleared once closed, since the system
    // may give them to other files.
    process.wakePipe[0] = process.wakePipe[1] = 0;
    EXPECT_TRUE(responder.exited(&mine)) << "no pipe: the waiters are only told";
    responder.detach();
    EXPECT_TRUE(responder.exited(&mine));
}

} // namespace
} // namespace coreplayer
