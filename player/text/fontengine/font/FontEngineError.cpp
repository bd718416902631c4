#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {

void latchError(int32_t* error, int32_t code)
{
    if (error && *error == 0)
        *error = code;
}

} // namespace fontengine
