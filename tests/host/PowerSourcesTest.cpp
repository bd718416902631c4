/*
 * Builds a small power-supply tree in the temporary directory and checks which charge is read from
 * it. The fixture writes one attribute file at a time and reads the folder anew through a fresh
 * PowerSources for each check. The test's steps therefore build on one another: a file stays until
 * it is overwritten, and the order of the writes matters.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/iokit/PowerSources.h"

namespace host {
namespace {

// A power-supply folder of the test's making.
class PowerSourcesTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(folder); }

    void write(const std::string& name, const std::string& text)
    {
        // The name holds a subfolder, as in BAT1/type, which must exist before the file can be
        // opened. The temporary stream closes at the end of its statement, so the text is in the
        // file before the next read.
        std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(folder / name) << text << "\n";
    }

    // Keeps two failures apart: no value when there is no source at all, -1 when a source is
    // described without a current capacity.
    std::optional<float> current() const
    {
        const auto description = PowerSources(folder.string()).firstSourceDescription();
        if (!description)
            return std::nullopt;
        EXPECT_EQ(description->at("Max Capacity"), 100);
        const auto found = description->find("Current Capacity");
        return found == description->end() ? -1 : found->second;
    }

    // The process id keeps test processes that run at the same time out of each other's folders.
    std::filesystem::path folder = std::filesystem::temp_directory_path()
                                   / ("PowerSourcesTest-" + std::to_string(getpid()));
};

TEST_F(PowerSourcesTest, TheFirstBatteryGivesTheCharge)
{
    EXPECT_EQ(current(), std::nullopt) << "no folder";
    write("AC/type", "Mains");
    write("AC/online", "1");
    EXPECT_EQ(current(), std::nullopt) << "mains power is no source";
    write("BAT1/type", "Battery");
    // 30000000 of 40000000 is 75 percent.
    write("BAT1/energy_now", "30000000");
    write("BAT1/energy_full", "40000000");
    EXPECT_EQ(current(), 75);
    // Written after BAT1 but sorted before it, so its 2000 of 4000, 50 percent, replaces the 75.
    write("BAT0/type", "Battery");
    write("BAT0/charge_now", "2000");
    write("BAT0/charge_full", "4000");
    EXPECT_EQ(current(), 50) << "sources in name order";
    write("BAT0/capacity", "64");
    EXPECT_EQ(current(), 64) << "the kernel's figure first";
    // The capacity is no number now and a full charge of 0 cannot be divided by. The answer is -1,
    // not the 75 that BAT1 could still give.
    write("BAT0/capacity", "unknown");
    write("BAT0/charge_full", "0");
    EXPECT_EQ(current(), -1) << "a battery that tells no charge";
}

} // namespace
} // namespace host
