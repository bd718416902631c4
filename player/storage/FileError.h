#pragma once

#include <cstdint>

namespace coreplayer {

// The runtime's file error ids; the script side raises them with their texts.
enum FileError : int32_t {
    kFileNoError = 0,
    kFileIOError = 2038,
    kFileIllegalPath = 3000,
    kFileAccessDenied = 3001,
    kFileMissing = 3003,
    kFileNoSpace = 3004,
    kFileNotAFile = 3006,
    kFileNotADirectory = 3007,
    kFileReadOnly = 3008,
    kFileFolderNotEmpty = 3010,
    kFileExists = 3011,
    kFileCannotDelete = 3012,
    kFileInUse = 3013,
};

// The file error id of a failed system call's errno.
int32_t fileErrorForErrno(int error);

} // namespace coreplayer
