/*
 * Looks variables up with getenv; the caller must not free the result.
 */
#include "vm/platform/VmEnvironment.h"

#include <cstdlib>

namespace razuvez {

const char* vmGetEnv(const char* name)
{
    return std::getenv(name);
}

} // namespace razuvez
