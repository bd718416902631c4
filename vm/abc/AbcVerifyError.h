#pragma once

// The one way malformed ABC data is refused: a VerifyError raised through the
// toplevel the load reports to. Without a toplevel the data was trusted (a
// builtin or API block, or a re-read of bytes the reader already checked):
// malformed data there means corrupt memory, and the process stops.

#include <cstdint>

namespace razuvez {

class String;
class Toplevel;

[[noreturn]] void raiseAbcVerifyError(Toplevel* toplevel, int32_t id, String* arg1 = nullptr, String* arg2 = nullptr);

} // namespace razuvez
