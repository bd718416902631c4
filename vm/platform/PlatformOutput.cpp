/*
 * Sends text to the print hook if one is set, otherwise to stdout; logMessage formats first, then
 * takes the same path.
 */
#include "vm/platform/PlatformOutput.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace razuvez {

namespace {
std::atomic<PrintHook> g_printHook{nullptr};
}

PrintHook printHook()
{
    return g_printHook.load(std::memory_order_acquire);
}

void setPrintHook(PrintHook hook)
{
    g_printHook.store(hook, std::memory_order_release);
}

void vmConsoleWrite(const char* text)
{
    // The hook is loaded once, so the pointer tested is the one called even if another thread
    // replaces it.
    if (PrintHook hook = printHook()) {
        hook(text);
        return;
    }
    std::printf("%s", text);
}

} // namespace razuvez

namespace TVgc {

void logMessage(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    razuvez::vmConsoleWrite(buffer);
}

} // namespace TVgc
