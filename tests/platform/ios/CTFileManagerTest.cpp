/*
 * Checks, on real folders and files, how folders are made, when an append is refused for lack of
 * space, and which file error id stands for which errno value. The free-space rule asks the
 * overridable volumeSpace, so a subclass can feed it exact byte counts without filling a disk.
 * Failures show up in a return value and in the manager's lastError, which keeps its value between
 * calls.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "LogFilesTestSupport.h"
#include "platform/ios/CTFileManager.h"

namespace vyr {
namespace {

// A volume that says how much room it has.
class SizedVolumeFiles : public CTFileManager {
public:
    bool volumeSpace(const std::string&, double& freeBytes, double& totalBytes) override
    {
        freeBytes = freeSpace;
        totalBytes = 1e12;
        return known;
    }
    double freeSpace = 1e12;
    // False plays a volume that cannot be asked; the free bytes are still filled in, so a caller
    // that ignores the result would see plenty of room.
    bool known = true;
};

mode_t modeOf(const std::filesystem::path& path)
{
    // Zeroed first, so a failed stat yields mode 0 besides the recorded failure.
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(CTFileManagerTest, FoldersAreMadeWithTheirParentsAndNeverOpenToOthers)
{
    TemporaryDocuments documents;
    std::filesystem::create_directories(documents.root);
    // Folder creation is subject to the umask, so the parent's mode is set outright to 0777.
    std::filesystem::permissions(documents.root, std::filesystem::perms::all);
    CTFileManager files;
    std::string logs;
    ASSERT_TRUE(files.logsFolder(logs));
    EXPECT_EQ(logs, documents.logs().string());
    EXPECT_TRUE(std::filesystem::is_directory(documents.logs()));
    // The parent lets everyone write; its children keep the rest of its permissions.
    EXPECT_EQ(modeOf(documents.root / "Documents"), 0755u);
    EXPECT_EQ(modeOf(documents.logs()), 0755u);
    EXPECT_TRUE(files.logsFolder(logs)) << "an existing folder";

    struct Case {
        std::string path;
        bool made;
        int32_t error;
    };
    std::ofstream(documents.root / "file") << "x";
    const std::string root = documents.root.string();
    // An empty path fails without an error id, doubled and trailing slashes are accepted, and a
    // plain file is refused both as the last part and as a parent.
    const Case cases[] = {
        {"", false, kFileNoError},
        {root + "//a///b/", true, kFileNoError},
        {root + "/file", false, kFileNotADirectory},
        {root + "/file/c", false, kFileNotADirectory},
    };
    for (const Case& c : cases) {
        // The last two rows expect the same id, so without this reset the second could pass on the
        // first one's leftover.
        files.setLastError(kFileNoError);
        EXPECT_EQ(files.createDirectories(c.path), c.made) << c.path;
        EXPECT_EQ(files.lastError(), c.error) << c.path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(documents.root / "a" / "b"));
}

TEST(CTFileManagerTest, AppendsNeedMoreThan100MiBFree)
{
    TemporaryDocuments documents;
    std::filesystem::create_directories(documents.root);
    const std::string path = (documents.root / "log.txt").string();
    SizedVolumeFiles files;
    struct Case {
        double freeBytes;
        bool known;
        bool written;
    };
    // 100 MiB is 104857600 bytes and the limit is strict: exactly that much is refused, one byte
    // more is enough. An unknown amount counts as too little.
    const Case cases[] = {
        {104857601.0, true, true},
        {104857600.0, true, false},
        {0.0, true, false},
        {1e12, false, false},
    };
    std::string expected;
    for (const Case& c : cases) {
        files.freeSpace = c.freeBytes;
        files.known = c.known;
        std::unique_ptr<AppendOnlyFile> file = files.openForAppend(path, false);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->appendIfSpace("line\n", 5), c.written) << c.freeBytes;
        EXPECT_TRUE(file->close());
        // Text accumulates over the rows, which shows that reopening keeps earlier lines and that
        // a refused append leaves the file untouched.
        expected += c.written ? "line\n" : "";
        EXPECT_EQ(fileText(path), expected) << c.freeBytes;
    }
    files.freeSpace = 0;
    // True empties the file on opening, which needs no free space.
    std::unique_ptr<AppendOnlyFile> emptied = files.openForAppend(path, true);
    ASSERT_NE(emptied, nullptr);
    EXPECT_FALSE(emptied->appendIfSpace("x", 1));
    emptied.reset();
    EXPECT_EQ(std::filesystem::file_size(path), 0u) << "an emptied file stays empty";

    EXPECT_EQ(files.openForAppend(documents.root.string(), false), nullptr);
    EXPECT_EQ(files.lastError(), kFileNotAFile);
    // Opening does not create the missing parent folder.
    EXPECT_EQ(files.openForAppend((documents.root / "none" / "x").string(), false), nullptr);
    EXPECT_EQ(files.lastError(), kFileMissing);
}

TEST(CTFileManagerTest, TheRealVolumeAnswersItsSpace)
{
    CTFileManager files;
    // Negative starting values make the checks below fail if a successful call leaves either
    // output unset.
    double freeBytes = -1;
    double totalBytes = -1;
    ASSERT_TRUE(files.volumeSpace(std::filesystem::temp_directory_path().string(), freeBytes, totalBytes));
    EXPECT_GE(freeBytes, 0);
    EXPECT_GE(totalBytes, freeBytes);
    EXPECT_FALSE(files.volumeSpace("/no/such/folder/anywhere", freeBytes, totalBytes));
}

TEST(CTFileManagerTest, SystemErrorsMapToFileErrorIds)
{
    // Several errno values share an id: ENOSPC and EDQUOT both give 3004, while EINVAL, ELOOP and
    // ENAMETOOLONG give 3000.
    const struct {
        int error;
        int32_t id;
    } cases[] = {
        {EPERM, 3006},  {ENOENT, 3003},       {EACCES, 3001}, {EBUSY, 3013},  {EEXIST, 3011},
        {ENOTDIR, 3007}, {EINVAL, 3000},      {ELOOP, 3000},  {ENAMETOOLONG, 3000}, {ENOSPC, 3004},
        {EDQUOT, 3004}, {EROFS, 3008},        {ENOTEMPTY, 3010}, {EIO, 2038},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileErrorForErrno(c.error), c.id) << c.error;
}

} // namespace
} // namespace vyr
