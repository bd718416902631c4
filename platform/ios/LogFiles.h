#pragma once

// The diagnostic files in the documents folder's "Logs" folder: a log file
// per category that the administrator settings file switches on, the trace
// file that takes the process's error output, the policy-file log and the
// leak report written when the page heap goes. Every failure is silent: the
// writes answer false and nothing is shown.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "player/core/player/LogSettings.h"

namespace coreplayer {
class FileManager;
struct LogSettings;
}

namespace vyr {

class CTGlobals;

enum LogCategory : int32_t {
    kLogPlayerStats = 0,
    kLogExternalVideo = 1,
    kLogPlayerLifeEvents = 2,
    kLogPlayerInstances = 3,
    kLogGpuStats = 4,
    kLogMemoryStats = 5,
    kLogInstantBack = 8,
};

// A category's formatted text is cut to one byte less than this.
constexpr size_t kLogLineBytes = 2048;
constexpr const char* kDefaultTraceFileName = "zephyllog.txt";
using coreplayer::kPolicyFileLogName;
constexpr const char* kLeakReportName = "leaks.txt";

// The category's file name; null for a category without a file.
const char* categoryLogFileName(int32_t category);

// Writes the text into "Logs/" + name: appended, or replacing the file's
// content when truncating. An empty text that would be appended writes
// nothing, not even an empty file. True when the text was written whole.
bool writeLogFile(coreplayer::FileManager& files, const char* name, const char* text, bool truncate);

// Appends the formatted text to the category's file when the logging
// globals exist and their mask has the category's bit. Nothing is written
// without a page heap or while the heap aborts for lack of memory, and an
// abort while writing ends the write. Callable from any thread.
void writeCategoryLog(int32_t category, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes the formatted text to the process's error output and flushes it,
// one report at a time; false when the output refused it.
bool reportError(CTGlobals& globals, const char* format, ...) __attribute__((format(printf, 2, 3)));

// What the user settings file asks of the files at start-up: the error
// output sent to the trace file, emptied, when error reporting or the trace
// file is on; the policy-file log emptied unless it appends.
void startLogFiles(coreplayer::FileManager& files, const coreplayer::LogSettings& settings);
// The error output, and the trace lines with it, sent to the emptied trace
// file of the settings' name; false when the file could not be opened.
bool startTraceFile(coreplayer::FileManager& files, const coreplayer::LogSettings& settings);

// "Leaked bytes: " and the count in decimal, no line end; true when both
// were written whole.
bool writeLeakReport(std::FILE* file, uint64_t leakedBytes);
// The leak report in "Logs/leaks.txt", made afresh.
bool writeLeakReportFile(uint64_t leakedBytes);

} // namespace vyr
