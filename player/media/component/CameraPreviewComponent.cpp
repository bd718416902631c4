/*
 * Answers getInfo with one fixed text and always reports success.
 */
#include "player/media/component/CameraPreviewComponent.h"

namespace coreplayer {

bool CameraPreviewComponent::getInfo(std::string& text) const {
    text = "Software,RGB,Kelvane,,";
    return true;
}

} // namespace coreplayer
