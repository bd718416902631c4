/*
 * Turns errno values into the runtime's file error ids by searching a small table from the front.
 */
#include "player/storage/FileError.h"

#include <cerrno>

namespace coreplayer {

namespace {

struct ErrnoMapping {
    int error;
    int32_t id;
};

constexpr ErrnoMapping kErrnoMappings[] = {
    {EPERM, kFileNotAFile},         {ENOENT, kFileMissing},         {EACCES, kFileAccessDenied},
    {EBUSY, kFileInUse},            {EEXIST, kFileExists},          {ENOTDIR, kFileNotADirectory},
    {EINVAL, kFileIllegalPath},     {ELOOP, kFileIllegalPath},      {ENAMETOOLONG, kFileIllegalPath},
    {ENOSPC, kFileNoSpace},         {EDQUOT, kFileNoSpace},         {EROFS, kFileReadOnly},
    {ENOTEMPTY, kFileFolderNotEmpty},
};

} // namespace

int32_t fileErrorForErrno(int error)
{
    for (const ErrnoMapping& mapping : kErrnoMappings) {
        if (mapping.error == error)
            return mapping.id;
    }
    // Values the table lacks end as the general I/O error, and so does 0, which is not turned into
    // kFileNoError.
    return kFileIOError;
}

} // namespace coreplayer
