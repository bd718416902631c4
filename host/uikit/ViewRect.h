#pragma once

namespace host {

// A rectangle of views and windows, in points.
struct ViewRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ViewRect&) const = default;
};

} // namespace host
