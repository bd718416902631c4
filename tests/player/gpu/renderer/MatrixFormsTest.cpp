// The display matrix as fixed and float records, and the float record's
// inverse.

#include <gtest/gtest.h>

#include "player/geom/Matrix.h"
#include "player/gpu/renderer/MatrixForms.h"

namespace coreplayer {
namespace {

// Builds display matrices by hand in their float and fixed forms, converts them to fixed and float
// records, and inverts float records in place. The float helper stores its four factors through
// setFloats and then marks the form, while the fixed helper writes raw integers under whichever
// form it is given. The expected values set the scale: 0x10000 is 1.0 for the factors a to d,
// while tx and ty are plain integers in both forms and keep their value.
MATRIX floatMatrix(float a, float b, float c, float d, int32_t tx, int32_t ty)
{
    MATRIX m;
    m.setFloats(a, b, c, d);
    m.form = MATRIX::kFloat;
    m.tx = tx;
    m.ty = ty;
    return m;
}

MATRIX fixedMatrix(int32_t a, int32_t b, int32_t c, int32_t d, int32_t tx, int32_t ty, int32_t form)
{
    MATRIX m;
    m.a = a;
    m.b = b;
    m.c = c;
    m.d = d;
    m.tx = tx;
    m.ty = ty;
    m.form = form;
    return m;
}

TEST(MatrixFormsTest, FixedRecordsTruncateFloatsTowardZero)
{
    // With a scale of 65536, 1.5 gives 98304 and -2.25 gives -147456. The tiny values pin down the
    // rounding: -0.00001 scales to about -0.66 and must end at 0, where flooring or rounding to
    // nearest would give -1, and 0.00002 scales to about 1.31 and gives 1.
    const MatrixFixedRecord fromFloat = toFixedRecord(floatMatrix(1.5f, -0.00001f, -2.25f, 0.00002f, 7, -9));
    EXPECT_EQ(fromFloat.a, 98304);
    EXPECT_EQ(fromFloat.b, 0);
    EXPECT_EQ(fromFloat.c, -147456);
    EXPECT_EQ(fromFloat.d, 1);
    EXPECT_EQ(fromFloat.tx, 7);
    EXPECT_EQ(fromFloat.ty, -9);

    for (int32_t form : {int32_t(MATRIX::kFixed), int32_t(MATRIX::kFixedInverting)}) {
        const MatrixFixedRecord copied = toFixedRecord(fixedMatrix(0x20000, 3, -4, 0x8000, 100, 200, form));
        EXPECT_EQ(copied.a, 0x20000) << form;
        EXPECT_EQ(copied.b, 3);
        EXPECT_EQ(copied.c, -4);
        EXPECT_EQ(copied.d, 0x8000);
        EXPECT_EQ(copied.tx, 100);
        EXPECT_EQ(copied.ty, 200);
    }
}

TEST(MatrixFormsTest, FloatRecordsScaleFixedValues)
{
    for (int32_t form : {int32_t(MATRIX::kFixed), int32_t(MATRIX::kFixedInverting)}) {
        const MatrixFloatRecord r = toFloatRecord(fixedMatrix(0x20000, 0x4000, -0x8000, 0x10000, -20, 40, form));
        EXPECT_FLOAT_EQ(r.a, 2.0f) << form;
        EXPECT_FLOAT_EQ(r.b, 0.25f);
        EXPECT_FLOAT_EQ(r.c, -0.5f);
        EXPECT_FLOAT_EQ(r.d, 1.0f);
        EXPECT_FLOAT_EQ(r.tx, -20.0f);
        EXPECT_FLOAT_EQ(r.ty, 40.0f);
    }
    const MatrixFloatRecord copied = toFloatRecord(floatMatrix(0.1f, 0.2f, 0.3f, 0.4f, 5, 6));
    EXPECT_FLOAT_EQ(copied.a, 0.1f);
    EXPECT_FLOAT_EQ(copied.d, 0.4f);
    EXPECT_FLOAT_EQ(copied.ty, 6.0f);
}

TEST(MatrixFormsTest, InvertingUndoesTheMatrixAndASingularOneBecomesTheIdentity)
{
    const struct {
        MatrixFloatRecord matrix;
        MatrixFloatRecord inverse;
    } cases[] = {
        {{2, 0, 0, 4, 10, 20}, {0.5f, 0, 0, 0.25f, -5, -5}},
        {{0, 1, -1, 0, 3, 4}, {0, -1, 1, 0, -4, 3}},
        {{1, 2, 3, 4, 5, 6}, {-2, 1, 1.5f, -0.5f, 1, -2}},
        {{1, 2, 2, 4, 5, 6}, {1, 0, 0, 1, 0, 0}},
        {{0, 0, 0, 3, 5, 6}, {1, 0, 0, 1, 0, 0}},
        {{2, 0, 0, 0, 5, 6}, {1, 0, 0, 1, 0, 0}},
    };
    // The third case traced: the determinant is 1*4 - 2*3 = -2, so a is 4/-2 = -2 and c is -3/-2 =
    // 1.5, and tx is -(-2*5 + 1.5*6) = 1. The last three cases have a determinant of 0, and there
    // the translation of 5, 6 is dropped too, not only the factors.
    for (const auto& c : cases) {
        MatrixFloatRecord r = c.matrix;
        invertFloatRecord(r);
        EXPECT_FLOAT_EQ(r.a, c.inverse.a) << c.matrix.a << " " << c.matrix.b << " " << c.matrix.c;
        EXPECT_FLOAT_EQ(r.b, c.inverse.b);
        EXPECT_FLOAT_EQ(r.c, c.inverse.c);
        EXPECT_FLOAT_EQ(r.d, c.inverse.d);
        EXPECT_FLOAT_EQ(r.tx, c.inverse.tx);
        EXPECT_FLOAT_EQ(r.ty, c.inverse.ty);
    }
}

} // namespace
} // namespace coreplayer
