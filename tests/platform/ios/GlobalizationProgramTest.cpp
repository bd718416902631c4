// The main program plays the globalization demo movie headless from a
// bundle in debug mode: its three trace lines, a number, a currency amount
// and a date formatted for fr-FR, are the texts ICU gives for the same
// values in the same locale and styles (the date in UTC).

#include <gtest/gtest.h>
#include <unicode/udat.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ios/GlobalizationDemo.h"
#include "tests/platform/ios/DebugBundle.h"

namespace vyr {
namespace {

std::string utf8(const UChar* units, int32_t length)
{
    char buffer[256];
    int32_t written = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strToUTF8(buffer, sizeof buffer, &written, units, length, &error);
    EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    return std::string(buffer, size_t(written));
}

std::string icuNumber(UNumberFormatStyle style, double value)
{
    UErrorCode error = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(style, nullptr, 0, "fr_FR", nullptr, &error);
    UChar buffer[128];
    const int32_t length = unum_formatDouble(format, value, buffer, 128, nullptr, &error);
    unum_close(format);
    EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    return utf8(buffer, length);
}

std::string icuDate(double time)
{
    UErrorCode error = U_ZERO_ERROR;
    UDateFormat* format = udat_open(UDAT_SHORT, UDAT_LONG, "fr_FR", u"UTC", -1, nullptr, 0, &error);
    UChar buffer[128];
    const int32_t length = udat_format(format, time, buffer, 128, nullptr, &error);
    udat_close(format);
    EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    return utf8(buffer, length);
}

TEST(GlobalizationProgramTest, TheMoviesFrenchTracesAreIcusTexts)
{
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("globalization-program-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    stagetest::layOutDebugBundle(folder / "bundle", "globalization.swf");
    const std::string log = (folder / "vyr.log").string();
    const std::string command = "SDL_VIDEODRIVER=dummy TZ=Asia/Tokyo XDG_DATA_HOME=" + (folder / "data").string() +
                                " " + std::string(VYR_PROGRAM) + " --headless --frames 600 --bundle " +
                                (folder / "bundle").string() + " app:/globalization.swf >" + log + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
    EXPECT_EQ(stagetest::tracedLines(folder / "data"), icuNumber(UNUM_DECIMAL, kGlobalizationDemoNumber) + "\n" +
                                                            icuNumber(UNUM_CURRENCY, kGlobalizationDemoAmount) +
                                                            "\n" + icuDate(kGlobalizationDemoTime) + "\n")
        << "see " << log;
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vyr
