/*
 * Raises a VerifyError with its id and arguments on the toplevel, or logs the id and aborts when
 * there is none; neither path returns.
 */
#include "vm/abc/AbcVerifyError.h"

#include <cstdio>
#include <cstdlib>

#include "vm/core/Toplevel.h"
#include "vm/platform/PlatformOutput.h"

namespace razuvez {

void raiseAbcVerifyError(Toplevel* toplevel, int32_t id, String* arg1, String* arg2)
{
    if (!toplevel) {
        TVgc::logMessage("error: trusted ABC data is corrupt (VerifyError #%d)\n", int(id));
        std::fflush(stdout);
        std::abort();
    }
    toplevel->throwVerifyErrorArgs(id, arg1, arg2);
}

} // namespace razuvez
