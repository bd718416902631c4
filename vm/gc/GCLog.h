#pragma once

namespace TVgc {

// The collector's "[mem]" reports: formatted into a 4096-byte buffer (longer
// text is cut) and written to the VM's console.
void gcLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace TVgc
