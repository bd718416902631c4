#include "player/media/camera/CameraModeMatch.h"

#include <algorithm>

namespace coreplayer {

namespace {

struct PassBest {
    size_t mode = 0;
    float score = 0;
};

PassBest bestOfPass(const std::vector<CameraMode>& modes, const CameraMode& request, CameraModeCriterion criterion)
{
    PassBest best;
    bool found = false;
    for (size_t i = 0; i < modes.size(); ++i) {
        if (modes[i].excluded)
            continue;
        const float score = modes[i].score(request, criterion);
        // On a tie the smaller native mode costs less to capture and copy.
        if (!found || score < best.score || (score == best.score && modes[i].area() < modes[best.mode].area())) {
            best = {i, score};
            found = true;
        }
    }
    return best;
}

} // namespace

CameraModeChoice matchCameraMode(std::vector<CameraMode>& modes, const CameraMode& request)
{
    for (CameraMode& mode : modes)
        mode.excluded = false;
    PassBest best;
    for (int pass = 0; pass < 4; ++pass) {
        const CameraModeCriterion criterion =
            ((pass % 2 == 0) == request.favorArea) ? CameraModeCriterion::Area : CameraModeCriterion::Rate;
        best = bestOfPass(modes, request, criterion);
        if (pass == 3)
            break;
        // The first two passes keep everything near enough to the best so
        // that the other criterion still has a choice; the third keeps only
        // the best.
        float tolerance = best.score;
        if (pass < 2)
            tolerance = std::max(tolerance, criterion == CameraModeCriterion::Area ? 58.0f : 20.0f);
        for (CameraMode& mode : modes) {
            if (!mode.excluded && mode.score(request, criterion) > tolerance + 0.001f)
                mode.excluded = true;
        }
    }
    CameraModeChoice choice;
    choice.mode = best.mode;
    choice.capture = modes[best.mode].fitToAspect(request);
    if (choice.capture.width > request.width)
        choice.capture = {request.width, request.height};
    return choice;
}

} // namespace coreplayer
