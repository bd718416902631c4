/*
 * Lets every exception through unfiltered by answering false for each record.
 */
#include "player/core/vm/PlayerDebuggerAgent.h"

namespace coreplayer {

bool PlayerDebuggerAgent::filterException(razuvez::ExceptionRecord*, bool) { return false; }

} // namespace coreplayer
