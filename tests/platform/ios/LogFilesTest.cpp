/*
 * These tests check the log files written under a temporary documents folder: one per category,
 * the policy log, the leak report and the trace file that takes over the error output. Category
 * lines need three things at once, namely the category's bit in the mask, globals that are held,
 * and a page heap, and the tests take away one at a time. Tests that redirect the error output
 * wrap it in a scope that restores it, and compare inode numbers to see whether it moved. Many
 * tables run their rows against the same files, so the order of the rows matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LogFilesTestSupport.h"
#include "platform/ios/CTFileManager.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/LogFiles.h"
#include "player/core/player/SettingsFiles.h"
#include "player/core/runtime/VyrRuntime.h"
#include "vm/gc/HeapFixture.h"

namespace vyr {
namespace {

// Sends the process's error output to a file for a scope, then puts the
// original output back.
class CapturedErrorOutput {
public:
    // The duplicate keeps the original output open while descriptor 2 is pointed elsewhere, so the
    // destructor can bring it back.
    CapturedErrorOutput() : m_saved(dup(STDERR_FILENO)) { EXPECT_GE(m_saved, 0); }
    ~CapturedErrorOutput()
    {
        // Flushed before the switch, so that text still buffered goes to the captured file and not
        // to the restored output.
        std::fflush(stderr);
        EXPECT_GE(dup2(m_saved, STDERR_FILENO), 0);
        EXPECT_EQ(close(m_saved), 0);
    }
    // The file the error output currently reaches.
    static ino_t currentFile()
    {
        // The inode number tells whether descriptor 2 now leads to another file, without writing
        // or reading anything.
        struct stat status {};
        EXPECT_EQ(fstat(STDERR_FILENO, &status), 0);
        return status.st_ino;
    }

private:
    int m_saved;
};

// A missing folder gives an empty list. The names are sorted because a directory iterator returns
// them in no set order.
std::vector<std::string> logFileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The heap fixture supplies the page heap, without which category lines are not written. The
// documents are declared first and so outlive the globals and the file manager.
class LogFilesTest : public TVgc::HeapFixture {
protected:
    TemporaryDocuments documents;
    HeldGlobals globals;
    CTFileManager files;
};

TEST_F(LogFilesTest, CategoriesWriteTheirOwnFilesWhenTheMaskLetsThem)
{
    // A null file means the category has no log at all, as for 9, 10 and -1, just outside the
    // range 0 to 8. Categories 6 and 7 share one name.
    struct Case {
        int32_t category;
        const char* file;
    };
    const Case cases[] = {
        {0, "playerstats.txt"},  {1, "extvideo.txt"},   {2, "playerlifeevents.txt"},
        {3, "playerinstancemanagement.txt"}, {4, "gpustats.txt"}, {5, "memorystats.txt"},
        {6, "reserved"},         {7, "reserved"},       {8, "instaback.txt"},
        {9, nullptr},            {10, nullptr},         {-1, nullptr},
    };
    for (const Case& c : cases) {
        const char* name = categoryLogFileName(c.category);
        // The dash stands in for null, since a std::string cannot be built from a null pointer.
        EXPECT_EQ(name ? std::string(name) : "-", c.file ? std::string(c.file) : "-") << c.category;
    }
    // Every bit asked for; category 8's never sticks.
    coreplayer::settings::applyAdministratorText(globals, "EnableFileLogging=-1");
    for (const Case& c : cases)
        writeCategoryLog(c.category, "category %d\n", c.category);
    // Seven files come from twelve writes: 6 and 7 meet in "reserved", 8 has a name but no bit,
    // and the three categories without a name leave nothing.
    EXPECT_EQ(logFileNames(documents.logs()),
              (std::vector<std::string>{"extvideo.txt", "gpustats.txt", "memorystats.txt", "playerinstancemanagement.txt",
                                        "playerlifeevents.txt", "playerstats.txt", "reserved"}));
    EXPECT_EQ(documents.logText("reserved"), "category 6\ncategory 7\n");
    EXPECT_EQ(documents.logText("playerlifeevents.txt"), "category 2\n");

    // The new value replaces the old mask. 4 is 1 << 2, so only category 2 still writes; its line
    // is appended, while category 0's file keeps what it had.
    coreplayer::settings::applyAdministratorText(globals, "EnableFileLogging=4");
    writeCategoryLog(0, "off\n");
    writeCategoryLog(2, "on\n");
    EXPECT_EQ(documents.logText("playerstats.txt"), "category 0\n");
    EXPECT_EQ(documents.logText("playerlifeevents.txt"), "category 2\non\n");
}

TEST_F(LogFilesTest, ACategoryLineIsCutAt2047BytesAndAppendedAsItIs)
{
    globals.setFileLoggingMask(1);
    const std::string longText(3000, 'x');
    // Of the 3000 characters 2047 are kept. No line end is added after the cut, so the next text
    // follows directly on the last x.
    writeCategoryLog(0, "%s", longText.c_str());
    writeCategoryLog(0, "%s|%d", "no line end", 7);
    EXPECT_EQ(documents.logText("playerstats.txt"), longText.substr(0, 2047) + "no line end|7");
}

TEST_F(LogFilesTest, AppendingAddsTruncatingReplacesAndAnEmptyAppendWritesNothing)
{
    struct Step {
        const char* text;
        bool truncate;
        bool result;
        const char* content;  // null: no file
    };
    // Each row works on the file the row before left behind. An empty append reports false and
    // does not even create the file, while an empty truncating write reports true and leaves an
    // empty file.
    const Step steps[] = {
        {"", false, false, nullptr},
        {"a\n", false, true, "a\n"},
        {"b\n", false, true, "a\nb\n"},
        {"", false, false, "a\nb\n"},
        {"c\n", true, true, "c\n"},
        {"", true, true, ""},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(writeLogFile(files, "policyfiles.txt", s.text, s.truncate), s.result) << s.text << s.truncate;
        const bool exists = std::filesystem::exists(documents.logs() / "policyfiles.txt");
        ASSERT_EQ(exists, s.content != nullptr) << s.text << s.truncate;
        if (exists) {
            EXPECT_EQ(documents.logText("policyfiles.txt"), s.content);
        }
    }
}

TEST_F(LogFilesTest, WithoutAUsableDocumentsFolderNothingIsWrittenAndNothingSaid)
{
    globals.setFileLoggingMask(4);
    documents.available = false;
    // The capture spans both halves of the test, so the empty text checked at the end covers each
    // failure.
    TVgc::PrintCapture printed;
    EXPECT_FALSE(writeLogFile(files, "playerstats.txt", "x", false));
    writeCategoryLog(2, "x");
    EXPECT_FALSE(writeLeakReportFile(0));
    // Not even the root folder may appear as a side effect, which is why the second half creates
    // it itself.
    EXPECT_FALSE(std::filesystem::exists(documents.root));

    // A file where the documents folder should be.
    documents.available = true;
    std::filesystem::create_directories(documents.root);
    // A regular file now holds the folder's name, so creating the log folder below it has to fail;
    // the later check shows that the file was not replaced.
    std::ofstream(documents.root / "Documents") << "not a folder";
    EXPECT_FALSE(writeLogFile(files, "playerstats.txt", "x", false));
    EXPECT_EQ(files.lastError(), kFileNotADirectory);
    writeCategoryLog(2, "x");
    EXPECT_TRUE(std::filesystem::is_regular_file(documents.root / "Documents"));
    EXPECT_EQ(TVgc::PrintCapture::text(), "");
}

TEST_F(LogFilesTest, LeakReportsGiveTheCountWithoutALineEnd)
{
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    // The last count is 2^64 - 1, which would come out negative or cut short if it were formatted
    // as a signed or 32-bit number.
    const Case cases[] = {{0, "Leaked bytes: 0"}, {4096, "Leaked bytes: 4096"}, {18446744073709551615u, "Leaked bytes: 18446744073709551615"}};
    for (const Case& c : cases) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(writeLeakReport(file, c.bytes));
        std::rewind(file);
        // The buffer starts zeroed and one byte is held back from the read, so the text is always
        // terminated. Comparing the byte count as well catches a trailing line end.
        char text[64] = {};
        EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), std::strlen(c.text));
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(std::fclose(file), 0);
    }
    const std::filesystem::path readOnly = documents.root / "read-only";
    std::filesystem::create_directories(documents.root);
    std::ofstream(readOnly) << "";
    // Opened for reading only, the stream refuses the write, and that has to come back as false.
    std::FILE* file = std::fopen(readOnly.c_str(), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(writeLeakReport(file, 0)) << "a stream that refuses the bytes";
    EXPECT_EQ(std::fclose(file), 0);

    std::filesystem::create_directories(documents.logs());
    // The old text has 23 bytes and the new report 15, so a file that was overwritten but not
    // truncated would end in "r report".
    std::ofstream(documents.logs() / "leaks.txt") << "an older, longer report";
    EXPECT_TRUE(writeLeakReportFile(0));
    EXPECT_EQ(documents.logText("leaks.txt"), "Leaked bytes: 0");
}

TEST_F(LogFilesTest, StartUpEmptiesThePolicyLogUnlessItAppends)
{
    struct Case {
        bool policyFileLog;
        bool append;
        const char* content;
    };
    // The log is emptied only when it is enabled and not set to append; when it is disabled, the
    // old text stays although append is false.
    const Case cases[] = {{true, false, ""}, {true, true, "old\n"}, {false, false, "old\n"}};
    for (const Case& c : cases) {
        // A truncating write puts back the same old text, so no row depends on the one before.
        ASSERT_TRUE(writeLogFile(files, "policyfiles.txt", "old\n", true));
        coreplayer::LogSettings settings;
        settings.policyFileLog = c.policyFileLog;
        settings.policyFileLogAppend = c.append;
        startLogFiles(files, settings);
        EXPECT_EQ(documents.logText("policyfiles.txt"), c.content) << c.policyFileLog << c.append;
    }
}

TEST_F(LogFilesTest, StartUpSendsTheErrorOutputToTheEmptiedTraceFile)
{
    struct Case {
        bool errorReporting;
        bool traceOutputFile;
        const char* name;
        const char* file;  // null: nothing redirected
    };
    // Either switch alone is enough to redirect. An empty name falls back to zephyllog.txt, and a
    // given name is used as it is.
    const Case cases[] = {
        {false, true, "", "zephyllog.txt"},
        {true, false, "trace-1.txt", "trace-1.txt"},
        {false, false, "", nullptr},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(documents.logs());
        std::filesystem::create_directories(documents.logs());
        if (c.file)
            std::ofstream(documents.logs() / c.file) << "last run\n";
        // Built inside the loop, so the error output is restored after every row, also on the
        // continue, and the next row compares against the original again.
        CapturedErrorOutput captured;
        const ino_t before = CapturedErrorOutput::currentFile();
        coreplayer::LogSettings settings;
        settings.errorReporting = c.errorReporting;
        settings.traceOutputFile = c.traceOutputFile;
        settings.traceFileName = c.name;
        startLogFiles(files, settings);
        EXPECT_EQ(CapturedErrorOutput::currentFile() != before, c.file != nullptr) << c.name;
        if (!c.file)
            continue;
        EXPECT_TRUE(reportError(globals, "%s %d\n", "uncaught", 1069));
        std::fputs("a warning\n", stderr);
        std::fflush(stderr);
        // An exact match proves two things: "last run" was removed at start-up, and reportError
        // and plain writes to stderr reach the same file in order.
        EXPECT_EQ(documents.logText(c.file), "uncaught 1069\na warning\n");
    }
}

TEST_F(LogFilesTest, OnlyInDebuggerModeDoesTheUserSettingsFileRedirectTheErrorOutput)
{
    const std::filesystem::path bundle = documents.root / "bundle";
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle / "mm.cfg") << "TraceOutputFileEnable=1\n";
    // False has to come first: the trace file made by the true round stays in the folder and would
    // break the check that none exists.
    for (const bool debuggerMode : {false, true}) {
        CapturedErrorOutput captured;
        const ino_t before = CapturedErrorOutput::currentFile();
        // Fresh globals in each round, so no setting read from mm.cfg carries over.
        CTGlobals started;
        started.debuggerMode = debuggerMode;
        coreplayer::readSettingsFiles(started, bundle.string());
        EXPECT_EQ(CapturedErrorOutput::currentFile() != before, debuggerMode);
        EXPECT_EQ(std::filesystem::exists(documents.logs() / "zephyllog.txt"), debuggerMode);
    }
}

TEST_F(LogFilesTest, SwitchingTraceOutputOnSendsTheTraceLinesToTheTraceFileOnce)
{
    std::filesystem::create_directories(documents.logs());
    std::ofstream(documents.logs() / "zephyllog.txt") << "last run\n";
    CapturedErrorOutput captured;
    const ino_t before = CapturedErrorOutput::currentFile();
    CTGlobals started;
    EXPECT_TRUE(started.switchTraceOutputOn());
    EXPECT_TRUE(started.logSettings.traceOutputFile);
    const ino_t traced = CapturedErrorOutput::currentFile();
    EXPECT_NE(traced, before);
    std::fputs("a trace line\n", stderr);
    std::fflush(stderr);
    // Were the second call to open and empty the file again, the trace line written above would be
    // lost, which the last check would show.
    EXPECT_TRUE(started.switchTraceOutputOn());
    EXPECT_EQ(CapturedErrorOutput::currentFile(), traced) << "a second switch leaves the file as it is";
    EXPECT_EQ(documents.logText("zephyllog.txt"), "a trace line\n");
}

TEST_F(LogFilesTest, ErrorReportsAreWrittenWhole)
{
    std::filesystem::create_directories(documents.logs());
    const std::string trace = (documents.logs() / "trace.txt").string();
    CapturedErrorOutput captured;
    ASSERT_TRUE(files.redirectErrorOutput(trace, true));
    // Well beyond the 2047 bytes at which a category line is cut; error reports have no such limit
    // here.
    const std::string longText(5000, 'r');
    EXPECT_TRUE(reportError(globals, "%s", longText.c_str()));
    EXPECT_EQ(documents.logText("trace.txt"), longText);
    // An output that cannot be opened leaves the error output where it was.
    const ino_t before = CapturedErrorOutput::currentFile();
    // The missing folder is not created for the caller: the call fails, and descriptor 2 still
    // leads to the trace file.
    EXPECT_FALSE(files.redirectErrorOutput((documents.root / "missing" / "trace.txt").string(), false));
    EXPECT_EQ(files.lastError(), kFileMissing);
    EXPECT_EQ(CapturedErrorOutput::currentFile(), before);
    // Redirecting with false to a file that has content keeps it, so the "+" lands after the 5000
    // characters.
    EXPECT_TRUE(files.redirectErrorOutput(trace, false));
    EXPECT_TRUE(reportError(globals, "+"));
    EXPECT_EQ(documents.logText("trace.txt"), longText + "+");
}

// The category logs write while players hold the globals: the log file
// manager comes with the first hold and goes with the last release, which
// also clears the mask.
class LogFileManagerLifetimeTest : public TVgc::HeapFixture {};

TEST_F(LogFileManagerLifetimeTest, CategoryLogsWriteOnlyWhileTheGlobalsAreHeld)
{
    TemporaryDocuments documents;
    CTGlobals globals;
    globals.setFileLoggingMask(4);
    // The mask allows this line, but with no hold there is no manager to write it, and the logs
    // folder is not created either.
    writeCategoryLog(2, "unheld\n");
    EXPECT_EQ(globals.logFileManager(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(documents.logs()));

    globals.acquire();
    const std::shared_ptr<CTFileManager> first = globals.logFileManager();
    ASSERT_NE(first, nullptr);
    globals.acquire();
    EXPECT_EQ(globals.logFileManager(), first) << "one manager for every hold";
    globals.setFileLoggingMask(4);
    writeCategoryLog(2, "held\n");
    // One of two holds is given back, so the manager stays and the next line is still written.
    globals.release();
    writeCategoryLog(2, "still held\n");
    globals.release();
    // The globals drop their own reference here, although the local pointer still keeps the
    // manager object alive.
    EXPECT_EQ(globals.logFileManager(), nullptr);
    EXPECT_EQ(globals.fileLoggingMask(), 0u);
    // The last release cleared the mask, so it is set again; otherwise the missing line could be
    // put down to the mask and not to the missing manager.
    globals.setFileLoggingMask(4);
    writeCategoryLog(2, "released\n");
    EXPECT_EQ(documents.logText("playerlifeevents.txt"), "held\nstill held\n");
}

TEST(LogFilesWithoutHeapTest, CategoryLogsNeedThePageHeap)
{
    // Plain TEST without the heap fixture. Globals are held and the mask is set, which leaves the
    // heap as the only thing lacking.
    ASSERT_EQ(TVgc::GCHeap::instance(), nullptr);
    TemporaryDocuments documents;
    HeldGlobals globals;
    globals.setFileLoggingMask(4);
    writeCategoryLog(2, "Player paused [a.swf]\r\n");
    EXPECT_FALSE(std::filesystem::exists(documents.logs()));
}

TEST(LogFilesWithoutHeapTest, TheLeakReportIsWrittenWhenTheRuntimeEndsIfTheGlobalsAskedForIt)
{
    ASSERT_EQ(TVgc::GCHeap::instance(), nullptr);
    TemporaryDocuments documents;
    // False runs first, because the report written in the true round stays in the folder.
    for (const bool leakFile : {false, true}) {
        {
            CTGlobals globals;
            globals.logSettings.leakFile = leakFile;
        }
        coreplayer::VyrRuntime::instance();
        coreplayer::VyrRuntime::destroyInstance();
        EXPECT_EQ(std::filesystem::exists(documents.logs() / "leaks.txt"), leakFile);
    }
    EXPECT_EQ(documents.logText("leaks.txt"), "Leaked bytes: 0");
}

} // namespace
} // namespace vyr
