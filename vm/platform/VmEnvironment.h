#pragma once

// The process environment as the VM reads it.

namespace razuvez {

// The variable's value, or null when it is not set.
const char* vmGetEnv(const char* name);

} // namespace razuvez
