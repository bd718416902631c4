// Motion files: what a line may say, and samples handed to the provider
// only once their time has come.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/motion/MotionProvider.h"
#include "host/motion/MotionScript.h"

namespace host {
namespace {

TEST(MotionScriptTest, EachLineIsOneTimedSampleOrTheFileIsRefused)
{
    // An empty error marks a text that must parse. Equal times are allowed, as in the two samples
    // at 10, but going back is not. Blank and comment lines still count for the line number, so
    // the third line of the last text is reported as 3. The time 18446744073709551616 is 2 to the
    // 64th, one more than 64 bits can hold.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", ""},
        {"# jerk\n\n  \n0 accel 0 -1 0\n", ""},
        {"10 attitude 0.1 0.2 0.3 1 0 0 0\n10 accel 1e-3 -.5 2\n", ""},
        {"5 accel 0 0\n", "line 1: not a sample: 5 accel 0 0"},
        {"5 accel 0 0 0 0\n", "line 1: not a sample: 5 accel 0 0 0 0"},
        {"5 attitude 0 0 0 1 0 0\n", "line 1: not a sample: 5 attitude 0 0 0 1 0 0"},
        {"5 tilt 0 0 0\n", "line 1: not a sample: 5 tilt 0 0 0"},
        {"-5 accel 0 0 0\n", "line 1: not a sample: -5 accel 0 0 0"},
        {"5ms accel 0 0 0\n", "line 1: not a sample: 5ms accel 0 0 0"},
        {"5 accel nan 0 0\n", "line 1: not a sample: 5 accel nan 0 0"},
        {"5 accel inf 0 0\n", "line 1: not a sample: 5 accel inf 0 0"},
        {"5 accel 1e999 0 0\n", "line 1: not a sample: 5 accel 1e999 0 0"},
        {"5 accel 0x 0 0\n", "line 1: not a sample: 5 accel 0x 0 0"},
        {"18446744073709551616 accel 0 0 0\n", "line 1: not a sample: 18446744073709551616 accel 0 0 0"},
        {"20 accel 0 0 0\n# back\n10 accel 0 0 0\n", "line 3: time goes back: 10 accel 0 0 0"},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::unique_ptr<MotionScript> script = MotionScript::parse(c.text, &error);
        EXPECT_EQ(error, c.error) << c.text;
        // A script and an error exclude each other: a refused text yields no script at all.
        EXPECT_EQ(script == nullptr, c.error[0] != '\0') << c.text;
    }
}

void recordScriptedSample(void* context, const MotionSample& sample)
{
    auto* heard = static_cast<std::vector<std::string>*>(context);
    char line[96];
    // Prints the time, the first two values and the kind's last one: index 6 of an attitude's
    // seven, index 2 of an acceleration's three.
    std::snprintf(line, sizeof line, "%g %g %g %g", sample.seconds, sample.values[0], sample.values[1],
                  sample.values[sample.kind == MotionSample::kAttitude ? 6 : 2]);
    heard->push_back(line);
}

TEST(MotionScriptTest, SamplesGoOutWhenDueInFileOrderAtTheirOwnTime)
{
    // The error pointer may be null when the caller does not want the message.
    const std::unique_ptr<MotionScript> script = MotionScript::parse(
        "0 accel 0 -1 0\n40 accel 0.5 -1 0\n40 attitude 0.1 0.2 0.3 0.9 0.1 0.2 0.3\n100 accel 1 1 1\n", nullptr);
    ASSERT_TRUE(script);
    MotionProvider provider;
    std::vector<std::string> accel;
    std::vector<std::string> attitude;
    provider.start(MotionSample::kAcceleration, 0.025, &recordScriptedSample, &accel);
    // One millisecond short of the second sample, so only the one at 0 goes out and 40 remains
    // next.
    script->deliverDue(39, provider);
    EXPECT_EQ(accel, std::vector<std::string>{"0 0 -1 0"});
    EXPECT_EQ(script->nextTimeMs(), 40u);
    // The attitude of 40 ms is dropped: nobody started that kind yet.
    script->deliverDue(60, provider);
    provider.start(MotionSample::kAttitude, 0.025, &recordScriptedSample, &attitude);
    // Far past the end, yet the last sample carries its own 100 ms as 0.1 seconds, not the 1
    // second of this call.
    script->deliverDue(1000, provider);
    EXPECT_EQ(accel, (std::vector<std::string>{"0 0 -1 0", "0.04 0.5 -1 0", "0.1 1 1 1"}));
    // Starting the kind late does not replay the attitude sample that was already passed over.
    EXPECT_TRUE(attitude.empty());
    EXPECT_TRUE(script->finished());
    // All four entries were consumed, the dropped attitude included.
    EXPECT_EQ(script->nextIndex(), 4u);
}

TEST(MotionScriptTest, AFileIsReadWholeAndAMissingOneIsNamed)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("motion-" + std::to_string(getpid()) + ".motion")).string();
    std::string error;
    // The file does not exist yet; the process id in its name keeps parallel runs apart.
    EXPECT_FALSE(MotionScript::load(path, &error));
    EXPECT_EQ(error, path + ": cannot be read");
    // The temporary stream closes at the end of the statement, so the text is on file before load
    // reads it.
    std::ofstream(path) << "0 accel 0 -1 0\n7 accel x\n";
    // The good first line does not save the file, and the parser's message gets the path in front.
    EXPECT_FALSE(MotionScript::load(path, &error));
    EXPECT_EQ(error, path + ": line 2: not a sample: 7 accel x");
    // Opening again truncates the old text. The last line has no line break and must still be
    // read.
    std::ofstream(path) << "0 accel 0 -1 0\n7 accel 0 0 1";
    const std::unique_ptr<MotionScript> script = MotionScript::load(path, &error);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->entries().size(), 2u);
    std::filesystem::remove(path);
}

} // namespace
} // namespace host
