/*
 * Cuts a native mode to the shape of a requested size and turns the cut area, or the frame rate,
 * into a penalty by which modes can be compared.
 */
#include "player/media/camera/CameraMode.h"

namespace coreplayer {

CameraSize CameraMode::fitToAspect(const CameraMode& request) const
{
    const float wanted = float(request.width) / float(request.height);
    const float native = float(width) / float(height);
    if (native < wanted)
        return {width, int32_t(float(width) / wanted + 0.5f)};
    if (native > wanted)
        return {int32_t(wanted * float(height) + 0.5f), height};
    return {width, height};
}

float CameraMode::score(const CameraMode& request, CameraModeCriterion criterion) const
{
    if (criterion == CameraModeCriterion::Rate) {
        const float wanted = request.fps <= 1 ? 1.0f : float(request.fps);
        const float p = float(fps) * 100.0f / wanted;
        return p < 100.0f ? 100.0f - p : 0.0f;
    }
    const int64_t wantedArea = request.area() > 0 ? request.area() : 1;
    const float p = float(fitToAspect(request).area()) * 100.0f / float(wantedArea);
    // A 640 x 480 mode asked for 320 x 180 is cut to 640 x 360, so p is 400 and the score 325. A p
    // of 110 scores 10 and one of 90 scores 49: a slight excess beats a slight shortage.
    if (p >= 100.0f && p <= 133.0f)
        return p - 100.0f;
    if (p >= 75.0f && p < 100.0f)
        return p - 41.0f;
    if (p < 75.0f)
        return 133.0f - p;
    return p - 75.0f;
}

} // namespace coreplayer
