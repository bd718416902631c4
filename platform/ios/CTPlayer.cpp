/*
 * Builds the shell's player by passing globals and collector on to CorePlayer.
 */
#include "platform/ios/CTPlayer.h"

#include "platform/ios/CTGlobals.h"

namespace vyr {

CTPlayer::CTPlayer(CTGlobals* globals, TVgc::GC* gc) : CorePlayer(globals, gc, nullptr) {}

} // namespace vyr
