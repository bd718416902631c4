/*
 * Formats each report in a buffer on the caller's stack and passes it to the console as one
 * terminated string.
 */
#include "vm/gc/GCLog.h"

#include <cstdarg>
#include <cstdio>

#include "vm/platform/PlatformOutput.h"

namespace TVgc {

void gcLog(const char* format, ...)
{
    char buffer[4096];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    razuvez::vmConsoleWrite(buffer);
}

} // namespace TVgc
