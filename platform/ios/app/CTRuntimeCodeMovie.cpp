/*
 * Ties the movie's end to the core, which must still be alive when the destructor calls it.
 */
#include "platform/ios/app/CTRuntimeCodeMovie.h"

#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/PoolObject.h"

namespace vyr {

CTRuntimeCodeMovie::~CTRuntimeCodeMovie() { m_core->forgetMovieScriptEnv(this); }

int32_t CTRuntimeCodeMovie::apiVersion() const { return razuvez::PoolObject::kNativeApiVersion; }

} // namespace vyr
