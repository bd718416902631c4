#pragma once

// The colour conversion a video or plane frame is drawn with: a 3 x 3 matrix
// in row-major order in its first nine values. The rest belongs to the plane
// that owns the record; it is compared with it, byte for byte, so a record is
// one value.

namespace vyr {

struct ColourMatrixRecord {
    float values[16] = {};
};

static_assert(sizeof(ColourMatrixRecord) == 64);

} // namespace vyr
