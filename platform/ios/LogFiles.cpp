/*
 * Builds paths in the logs folder for named diagnostic files and writes to them through a file
 * manager. Category lines pass the globals' category test, are formatted into a fixed buffer
 * inside the player's heap guard and are then appended by the same routine that empties the policy
 * log. Error reports go to stderr, which start-up may redirect into the trace file. The leak
 * report uses plain stdio and needs no globals.
 */
#include "platform/ios/LogFiles.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/ios/CTFileManager.h"
#include "platform/ios/CTGlobals.h"
#include "player/core/player/LogSettings.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/util/ScopedLock.h"
#include "vm/platform/PlatformOutput.h"

namespace vyr {

namespace {

// The index is the category number. The two "reserved" entries hold places 6 and 7 so that
// category 8 reaches "instaback.txt"; removing one would shift it.
constexpr const char* kCategoryFiles[] = {
    "playerstats.txt",  "extvideo.txt", "playerlifeevents.txt", "playerinstancemanagement.txt",
    "gpustats.txt",     "memorystats.txt", "reserved",          "reserved",
    "instaback.txt",
};

constexpr char kLeakReportPrefix[] = "Leaked bytes: ";

bool logFilePath(coreplayer::FileManager& files, const char* name, std::string& path)
{
    if (!files.logsFolder(path))
        return false;
    path += '/';
    path += name;
    return true;
}

// Carries the call through the guard's single context pointer. It only borrows, so it is good
// until writeCategoryLog reaches va_end.
struct CategoryLine {
    coreplayer::FileManager* files;
    const char* name;
    const char* format;
    va_list* arguments;
};

void writeCategoryLine(void* context)
{
    CategoryLine& line = *static_cast<CategoryLine*>(context);
    char text[kLogLineBytes];
    // A negative result is a formatting error and drops the line. A 3000-byte text returns 3000
    // and still has its first 2047 bytes written.
    if (std::vsnprintf(text, sizeof text, line.format, *line.arguments) < 0)
        return;
    writeLogFile(*line.files, line.name, text, false);
}

bool writeWhole(std::FILE* file, const char* text, size_t length)
{
    return std::fwrite(text, 1, length, file) == length;
}

} // namespace

const char* categoryLogFileName(int32_t category)
{
    constexpr int32_t count = static_cast<int32_t>(sizeof kCategoryFiles / sizeof kCategoryFiles[0]);
    return category >= 0 && category < count ? kCategoryFiles[category] : nullptr;
}

bool writeLogFile(coreplayer::FileManager& files, const char* name, const char* text, bool truncate)
{
    if (!truncate && !*text)
        return false;
    std::string path;
    if (!logFilePath(files, name, path))
        return false;
    return coreplayer::writeFileBytes(files, path, text, std::strlen(text), truncate);
}

void writeCategoryLog(int32_t category, const char* format, ...)
{
    CTGlobals* globals = CTGlobals::logging();
    const char* name = categoryLogFileName(category);
    if (!globals || !name || !globals->logsCategory(category))
        return;
    // This shared pointer keeps the manager alive while the line below carries it as a raw
    // pointer.
    const std::shared_ptr<CTFileManager> files = globals->logFileManager();
    if (!files)
        return;
    va_list arguments;
    va_start(arguments, format);
    CategoryLine line{files.get(), name, format, &arguments};
    // An out-of-memory abort while formatting or writing ends the line.
    coreplayer::PlayerEntryGuard::runInHeap(&writeCategoryLine, &line);
    va_end(arguments);
}

bool reportError(CTGlobals& globals, const char* format, ...)
{
    // Held until return, so reports through the same globals don't interleave between write and
    // flush.
    coreplayer::ScopedLock hold(globals.settingsLock());
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    // Measuring uses up an argument list, so it runs on a copy and leaves the original for the
    // real formatting.
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text;
    if (length >= 0) {
        // One extra byte takes the terminator vsnprintf writes: "abc" measures 3, gets 4, and
        // pop_back returns it to 3.
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, arguments);
        text.pop_back();
    }
    va_end(arguments);
    if (length < 0)
        return false;
    const bool written = writeWhole(stderr, text.data(), text.size());
    return std::fflush(stderr) == 0 && written;
}

bool startTraceFile(coreplayer::FileManager& files, const coreplayer::LogSettings& settings)
{
    const char* name = settings.traceFileName.empty() ? kDefaultTraceFileName : settings.traceFileName.c_str();
    std::string path;
    return logFilePath(files, name, path) && files.redirectErrorOutput(path, true);
}

void startLogFiles(coreplayer::FileManager& files, const coreplayer::LogSettings& settings)
{
    if (settings.errorReporting || settings.traceOutputFile)
        startTraceFile(files, settings);
    // An empty text gets past writeLogFile's early return only because truncate is true.
    if (settings.policyFileLog && !settings.policyFileLogAppend)
        writeLogFile(files, kPolicyFileLogName, "", true);
}

bool writeLeakReport(std::FILE* file, uint64_t leakedBytes)
{
    const std::string count = std::to_string(leakedBytes);
    const bool prefixWritten = writeWhole(file, kLeakReportPrefix, sizeof kLeakReportPrefix - 1);
    return prefixWritten && writeWhole(file, count.data(), count.size());
}

bool writeLeakReportFile(uint64_t leakedBytes)
{
    CTFileManager files;
    std::string path;
    if (!logFilePath(files, kLeakReportName, path))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "w+");
    if (!file)
        return false;
    const bool written = writeLeakReport(file, leakedBytes);
    // Closing flushes buffered bytes, so a failed write may first show here; the file is closed
    // even after a short write.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace vyr
