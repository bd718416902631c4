#pragma once

// The display matrix as the renderer's records: a..d in 16.16 or as floats,
// the translation in twips, and the in-place inverse of the float record.
// Only the float form stores float bits: the inverting form keeps 16.16
// values as the fixed one does.

#include <cstdint>

namespace coreplayer {

struct MATRIX;

struct MatrixFixedRecord {
    int32_t a, b, c, d;
    int32_t tx, ty;
};

struct MatrixFloatRecord {
    float a, b, c, d;
    float tx, ty;
};

// A float matrix's a..d times 65536, truncated toward zero.
MatrixFixedRecord toFixedRecord(const MATRIX& matrix);
MatrixFloatRecord toFloatRecord(const MATRIX& matrix);
// A singular record becomes the identity.
void invertFloatRecord(MatrixFloatRecord& record);

} // namespace coreplayer
