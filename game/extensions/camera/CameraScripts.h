#pragma once

// The camera extension's script library (Camera.decl), compiled into the
// program: the library movie's DoABC stub names this block.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr::camera {

// The extension's id, the name of its folder in the bundle.
inline constexpr const char* kExtensionId = "vyr.extensions.camera";

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before the library loads.
const razuvez::CompiledAbcRecord* bindCameraScripts();

} // namespace vyr::camera
