/*
 * Keeps the one installed source in a file-level pointer, never deleted here and null until
 * install.
 */
#include "api/display/LoaderInfoSource.h"

namespace coreplayer::api {

namespace {

LoaderInfoSource* sourceInForce = nullptr;

} // namespace

void LoaderInfoSource::install(LoaderInfoSource* source) { sourceInForce = source; }

LoaderInfoSource* LoaderInfoSource::current() { return sourceInForce; }

} // namespace coreplayer::api
