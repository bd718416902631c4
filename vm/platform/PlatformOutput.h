#pragma once

// Console output of the VM and the memory manager's diagnostics.

namespace razuvez {

using PrintHook = void (*)(const char* text);

// The process-wide print hook; nothing installs one, so output goes to stdout.
PrintHook printHook();
void setPrintHook(PrintHook hook);

// Hands a NUL-terminated text to the print hook, or to standard output.
void vmConsoleWrite(const char* text);

} // namespace razuvez

namespace TVgc {

// Formats into a 1024-byte buffer (longer output is cut to 1023 characters)
// and writes the text through the VM's console output.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace TVgc
