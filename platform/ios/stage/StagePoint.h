#pragma once

namespace vyr {

// A point of the stage view: view points, device pixels or player pixels,
// as each use says.
struct StagePoint {
    double x = 0;
    double y = 0;

    bool operator==(const StagePoint&) const = default;
};

} // namespace vyr
