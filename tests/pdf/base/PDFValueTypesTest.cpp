/*
 * Checks the small value types and helpers for PDF content: matrices, turned rectangles,
 * positions, ranges, number conversion, colours, blend mode names and the byte stream. Most tests
 * walk a table of hand-worked cases, with SCOPED_TRACE naming the failing row. Matrix tests build
 * on one another's rules, since the default matrix serves as the identity that products and
 * inverses are compared with. Byte stream tests create their own streams, because reading moves a
 * position kept inside the stream.
 */
#include "pdf/base/PDFBlendMode.h"
#include "pdf/base/PDFBytesStream.h"
#include "pdf/base/PDFColor.h"
#include "pdf/common/PDFGeometry.h"
#include "pdf/common/PDFTransformationMatrix.h"
#include "pdf/base/PDFUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace quillan {
namespace {

// Kept in double; the oriented rectangle tests narrow it to float, so results at quarter and half
// turns are compared with a tolerance.
constexpr double Pi = std::numbers::pi;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

using TMatrix = TPDFTransformationMatrix;

// The tolerance is absolute and suits entries up to about 100, where neighbouring floats are
// already some 7.6e-6 apart. Pass a larger one for bigger entries. EXPECT lets all six differences
// show in one run.
void ExpectMatrixNear(const TMatrix& actual, const TMatrix& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.a, expected.a, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.c, expected.c, tolerance);
    EXPECT_NEAR(actual.d, expected.d, tolerance);
    EXPECT_NEAR(actual.e, expected.e, tolerance);
    EXPECT_NEAR(actual.f, expected.f, tolerance);
}

// Turns counter-clockwise with y pointing up: the point (1, 0) goes to (cos, sin), because x' =
// a·x + c·y + e and y' = b·x + d·y + f. At Pi / 2 the cosine comes out as a tiny non-zero number.
TMatrix Rotation(double angle)
{
    return TMatrix(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0);
}

// ---- Matrices ----------------------------------------------------------------------------

TEST(TransformationMatrix, NewMatrixIsIdentityAndMapsPointsToThemselves)
{
    const TMatrix identity;
    EXPECT_TRUE(identity.GetIsIdentity());
    // Exact comparison is fine here, since multiplying by 1 and adding 0 loses nothing in floating
    // point.
    const TPointF point = identity.TransformPoint({3.5f, -2});
    EXPECT_EQ(point.X, 3.5f);
    EXPECT_EQ(point.Y, -2);
}

TEST(TransformationMatrix, MultiplyAppliesFirstThenSecond)
{
    const TMatrix general(2, 3, 5, 7, 11, 13);
    const TMatrix scale(2, 0, 0, 3, 0, 0);
    const TMatrix translate(1, 0, 0, 1, 10, 20);
    struct Case {
        const char* name;
        TMatrix m1, m2, expected;
    };
    // Order matters because the second matrix also acts on the first one's translation: translate
    // then scale gives e = 10·2 = 20 and f = 20·3 = 60, while scale then translate leaves 10 and
    // 20. In the general row e = 11·2 + 1 = 23 and f = 13·3 + 1 = 40.
    const std::vector<Case> cases = {
        {"identity x M", TMatrix(), general, general},
        {"M x identity", general, TMatrix(), general},
        {"scale then translate", scale, translate, TMatrix(2, 0, 0, 3, 10, 20)},
        {"translate then scale", translate, scale, TMatrix(2, 0, 0, 3, 20, 60)},
        // a = 2·1 + 3·0 ... worked entry by entry for two full matrices.
        {"general x translate-scale", general, TMatrix(2, 0, 0, 3, 1, 1), TMatrix(4, 9, 10, 21, 23, 40)},
        {"quarter turns compose to a half turn", Rotation(Pi / 2), Rotation(Pi / 2), TMatrix(-1, 0, 0, -1, 0, 0)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ExpectMatrixNear(TMatrix::MultiplyMatrix(test.m1, test.m2), test.expected);
    }
}

TEST(TransformationMatrix, MultiplyAgreesWithTransformingTwice)
{
    const TMatrix m1(1.5, 0.25, -0.5, 2, 7, -3), m2(0.5, -1, 2, 0.75, -4, 9);
    const TPointF point{3, -8};
    // The inner call is m1, matching the argument order of MultiplyMatrix. Here m1 takes (3, -8)
    // to (15.5, -18.25), and m2 takes that to (-32.75, -20.1875).
    const TPointF twice = m2.TransformPoint(m1.TransformPoint(point));
    const TPointF once = TMatrix::MultiplyMatrix(m1, m2).TransformPoint(point);
    EXPECT_NEAR(once.X, twice.X, 1e-4);
    EXPECT_NEAR(once.Y, twice.Y, 1e-4);
}

TEST(TransformationMatrix, TransformPointsAndTranslate)
{
    const TMatrix m(2, 1, -1, 3, 5, 6);
    std::vector<TPointF> points = {{0, 0}, {1, 0}, {0, 1}, {2, -1}};
    // Overwrites the points in place. For (2, -1) the result is x = 2·2 + 1 + 5 = 10 and y = 1·2 -
    // 3 + 6 = 5.
    m.TransformPoints(points);
    const std::vector<TPointF> expected = {{5, 6}, {7, 7}, {4, 9}, {10, 5}};
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i].X, expected[i].X);
        EXPECT_EQ(points[i].Y, expected[i].Y);
    }
    // The offset is added to e and f as it stands, 5 - 5 = 0 and 6 + 0.5 = 6.5. Mapping it through
    // the matrix first would give e = -5.5 instead.
    EXPECT_EQ(TMatrix::TranslateMatrix(m, {-5, 0.5f}), TMatrix(2, 1, -1, 3, 0, 6.5));
}

TEST(TransformationMatrix, InvertUndoesTheMatrix)
{
    const std::vector<TMatrix> matrices = {TMatrix(), TMatrix(2, 0, 0, 4, 10, -6), TMatrix(1.5, 0.25, -0.5, 2, 7, -3),
                                           TMatrix(0, 1, -1, 0, 100, 50)};
    for (const TMatrix& m : matrices) {
        SCOPED_TRACE(testing::Message() << m.a << ' ' << m.b << ' ' << m.c << ' ' << m.d << ' ' << m.e << ' ' << m.f);
        // ASSERT ends the test here, because Invert returns the identity for a matrix it cannot
        // invert and the products below would then say nothing about an inverse.
        ASSERT_TRUE(m.GetIsInvertable());
        // Both orders are checked, as the inverse has to cancel the matrix whether it is applied
        // after it or before it.
        ExpectMatrixNear(TMatrix::MultiplyMatrix(m, TMatrix::Invert(m)), TMatrix());
        ExpectMatrixNear(TMatrix::MultiplyMatrix(TMatrix::Invert(m), m), TMatrix());
    }
    // Pins the translation part: undoing a scale by 2 and 4 turns the offsets into -10 / 2 = -5
    // and 6 / 4 = 1.5.
    ExpectMatrixNear(TMatrix::Invert(TMatrix(2, 0, 0, 4, 10, -6)), TMatrix(0.5, 0, 0, 0.25, -5, 1.5));
}

TEST(TransformationMatrix, InvertibilityAndDeterminant)
{
    struct Case {
        const char* name;
        TMatrix m;
        double determinant;
        bool invertable;
    };
    // A small determinant alone does not make a matrix singular: 1e-6 passes with entries of 1e-3,
    // so a fixed threshold would not do. The rank-one row has 1·4 - 2·2 = 0.
    const std::vector<Case> cases = {
        {"identity", TMatrix(), 1, true},
        {"general", TMatrix(2, 3, 5, 7, 11, 13), -1, true},
        {"all zero", TMatrix(0, 0, 0, 0, 0, 0), 0, false},
        {"rank one", TMatrix(1, 2, 2, 4, 0, 0), 0, false},
        {"tiny but well conditioned", TMatrix(1e-3, 0, 0, 1e-3, 0, 0), 1e-6, true},
        // The determinant vanishes against the size of the translation terms.
        {"lost in the translation", TMatrix(1e-10, 0, 0, 1e-10, 1e10, 1e10), 1e-20, false},
        {"not a number", TMatrix(NaN, 0, 0, 1, 0, 0), NaN, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.m.GetIsInvertable(), test.invertable);
        // A NaN determinant cannot be compared by distance, so that row checks just the invertible
        // flag and the fallback.
        if (std::isfinite(test.determinant)) {
            // The tolerance scales with the expected value. For an expected 0 it is 0 as well, so
            // the singular rows demand an exact zero.
            EXPECT_NEAR(test.m.GetDeterminant(), test.determinant, std::fabs(test.determinant) * 1e-6);
        }
        if (!test.invertable) {
            // The identity is the fallback and looks like a real inverse, so code that must know
            // the difference has to ask GetIsInvertable first.
            EXPECT_TRUE(TMatrix::Invert(test.m).GetIsIdentity());
        }
    }
    // An infinite entry set directly (the constructor saturates) is not invertible either.
    TMatrix infinite;
    infinite.a = Inf;
    EXPECT_FALSE(infinite.GetIsInvertable());
    EXPECT_TRUE(TMatrix::Invert(infinite).GetIsIdentity());
}

TEST(TransformationMatrix, GetIsRotated)
{
    struct Case {
        const char* name;
        TMatrix m;
        bool rotated;
    };
    // Rotated here means that an entry of the pair a, d and one of the pair b, c are both clearly
    // non-zero. A quarter turn has a = d = 0 and so counts as not rotated: it still maps upright
    // boxes to upright boxes.
    const std::vector<Case> cases = {
        {"identity", TMatrix(), false},
        {"scale and flip", TMatrix(2, 0, 0, -3, 5, 5), false},
        {"axes swapped: a = d = 0", TMatrix(0, 1, -1, 0, 0, 0), false},
        {"entries just below the tolerance", TMatrix(1, 9e-7, -9e-7, 1, 0, 0), false},
        {"thirty degrees", Rotation(Pi / 6), true},
        {"skew", TMatrix(1, 0, 0.5, 1, 0, 0), true},
        {"only b non-zero with a", TMatrix(1, 0.5, 0, 0, 0, 0), true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.m.GetIsRotated(), test.rotated);
    }
}

TEST(TransformationMatrix, ResultsBeyondSinglePrecisionSaturate)
{
    // The product entry would be 9e76, far beyond the largest float of about 3.4e38. It has to
    // stop at that maximum, since an infinite entry would make the matrix non-invertible.
    const TMatrix huge(3e38, 0, 0, 3e38, 0, 0);
    const TMatrix product = TMatrix::MultiplyMatrix(huge, huge);
    EXPECT_EQ(product.a, std::numeric_limits<float>::max());
    EXPECT_TRUE(std::isfinite(product.d));
}

// ---- Oriented rectangles, positions, ranges ----------------------------------------------

TEST(OrientedRect, AngleIsBroughtIntoOneTurn)
{
    struct Case {
        const char* name;
        double angle;
        double expected;
    };
    // Whole turns are added or removed until the angle lies in 0 up to, but not including, 2·Pi.
    // For instance -6·Pi - 0.5 becomes 2·Pi - 0.5. NaN and infinity have no place on the circle
    // and become 0.
    const std::vector<Case> cases = {
        {"zero", 0, 0},
        {"inside", 1, 1},
        {"quarter turn back", -Pi / 2, 3 * Pi / 2},
        {"full turn", 2 * Pi, 0},
        {"two and a half turns", 5 * Pi, Pi},
        {"three turns back and a bit", -6 * Pi - 0.5, 2 * Pi - 0.5},
        {"just below zero", -1e-9, 0},
        {"not a number", NaN, 0},
        {"infinite", Inf, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TPDFOrientedRect rect(static_cast<float>(test.angle), 0, 0, 1, 1);
        EXPECT_GE(rect.Angle, 0.0f);
        // Compared in double because the float nearest to 2·Pi is slightly larger than 2·Pi. An
        // angle rounded up to that float would be a full turn and is caught here.
        EXPECT_LT(double(rect.Angle), 2 * Pi);
        // Just below zero lands either on 0 or on the last float below a full turn.
        if (test.expected == 0 && test.angle < 0)
            EXPECT_TRUE(rect.Angle == 0 || rect.Angle > 6.28f);
        else
            EXPECT_NEAR(rect.Angle, test.expected, 1e-5);
    }
    // A huge angle must not hang and still lands in range.
    const float huge = TPDFOrientedRect::NormalizeAngle(1e30);
    // Subtracting one turn at a time could not finish for 1e30, because in double 1e30 - 2·Pi is
    // still 1e30. The reduction has to use a remainder or something like it.
    EXPECT_GE(huge, 0.0f);
    EXPECT_LT(double(huge), 2 * Pi);
}

TEST(OrientedRect, InvalidHasEveryFieldMinusOne)
{
    const TPDFOrientedRect invalid = TPDFOrientedRect::Invalid();
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(invalid.Angle, -1);
    EXPECT_EQ(invalid.Height, -1);
    // Sizes and offsets of -1 do not make a rectangle invalid while its angle is 0. The
    // constructor brings angles into one turn, so an angle of -1 does not come out of it by
    // chance.
    EXPECT_TRUE(TPDFOrientedRect(0, -1, -1, -1, -1).IsValid());
}

TEST(OrientedRect, BoundsOfTurnedCorners)
{
    struct Case {
        const char* name;
        TPDFOrientedRect rect;
        TRectF expected;
    };
    const float half = static_cast<float>(std::sqrt(0.5));
    // With y pointing up, the height runs downwards from the top-left corner and turns along with
    // the width. In the eighth turn the width ends at (1.414, 1.414) and the height at (1.414,
    // -1.414), so the far corner is (2.828, 0) and the box reaches above and below the start.
    const std::vector<Case> cases = {
        {"upright", TPDFOrientedRect(0, 10, 50, 30, 20), TRectF{10, 50, 40, 30}},
        // Turned counter-clockwise about the top-left corner: the width runs upwards.
        {"quarter turn", TPDFOrientedRect(float(Pi / 2), 0, 0, 10, 2), TRectF{0, 10, 2, 0}},
        {"half turn", TPDFOrientedRect(float(Pi), 5, 5, 4, 3), TRectF{1, 8, 5, 5}},
        {"eighth turn", TPDFOrientedRect(float(Pi / 4), 0, 0, 2, 2), TRectF{0, 2 * half, 4 * half, -2 * half}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TRectF bounds = test.rect.GetBounds();
        EXPECT_NEAR(bounds.Left, test.expected.Left, 1e-5);
        EXPECT_NEAR(bounds.Top, test.expected.Top, 1e-5);
        EXPECT_NEAR(bounds.Right, test.expected.Right, 1e-5);
        EXPECT_NEAR(bounds.Bottom, test.expected.Bottom, 1e-5);
    }
}

TEST(OrientedRect, ContainsWithMargins)
{
    const TPDFOrientedRect upright(0, 10, 50, 30, 20);        // x 10..40, y 30..50
    const TPDFOrientedRect turned(float(Pi / 2), 0, 0, 10, 2); // x 0..2, y 0..10
    struct Case {
        const char* name;
        // A reference, so the two rectangles above have to outlive the table.
        const TPDFOrientedRect& rect;
        TPointF point;
        float marginX, marginY;
        bool inside;
    };
    // Edges belong to the rectangle. The point at y = 51.5 lies 1.5 above the top edge at 50, so a
    // y margin of 1 misses it and 2 reaches it. The point (9, -1) would be inside a 10 by 2
    // rectangle that was not turned, which shows that the angle is taken into account.
    const std::vector<Case> cases = {
        {"centre", upright, {25, 40}, 0, 0, true},
        {"corner itself", upright, {10, 50}, 0, 0, true},
        {"opposite corner", upright, {40, 30}, 0, 0, true},
        {"left of it", upright, {9, 40}, 0, 0, false},
        {"left of it within the margin", upright, {9, 40}, 1, 0, true},
        {"above it", upright, {25, 51.5f}, 0, 1, false},
        {"above it within the margin", upright, {25, 51.5f}, 0, 2, true},
        {"below it within the margin", upright, {25, 28.5f}, 0, 2, true},
        {"turned: along the width", turned, {1, 9}, 0, 0, true},
        {"turned: where the upright one would be", turned, {9, -1}, 0, 0, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.rect.Contains(test.point, test.marginX, test.marginY), test.inside);
    }
}

TEST(OrientedRect, OverlapsWhenAlmostTheSame)
{
    const TPDFOrientedRect rect(1, 10, 20, 30, 40);
    struct Case {
        const char* name;
        TPDFOrientedRect other;
        bool overlaps;
    };
    // Overlaps tests near equality, not shared area: shifting left by 1 still covers almost the
    // same ground and gives false. Left, top, width and height must differ by less than 1, while a
    // change of 0.001 in the angle is already too much.
    const std::vector<Case> cases = {
        {"itself", rect, true},
        {"each field nearly 1 away", TPDFOrientedRect(1, 10.9f, 19.1f, 30.9f, 39.1f), true},
        {"left 1 away", TPDFOrientedRect(1, 11, 20, 30, 40), false},
        {"height 1 away", TPDFOrientedRect(1, 10, 20, 30, 41), false},
        {"other angle", TPDFOrientedRect(1.001f, 10, 20, 30, 40), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(rect.Overlaps(test.other), test.overlaps);
        // The relation must hold in both directions, so callers may compare two rectangles in
        // either order.
        EXPECT_EQ(test.other.Overlaps(rect), test.overlaps);
    }
}

TEST(Position, NearOnTheSamePageWithinThreeUnits)
{
    const TPDFPosition position{2, {100, 200}};
    struct Case {
        const char* name;
        TPDFPosition other;
        bool near;
    };
    // The limit of 3 is inclusive and applies to x and y separately. The second row is 3 away on
    // both axes, about 4.24 in a straight line, and is still near.
    const std::vector<Case> cases = {
        {"same", position, true},
        {"three away both ways", {2, {103, 197}}, true},
        {"just over three in x", {2, {103.01f, 200}}, false},
        {"just over three in y", {2, {100, 196.99f}}, false},
        {"other page", {3, {100, 200}}, false},
        {"no position", {-1, {100, 200}}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(position.IsNear(test.other), test.near);
        EXPECT_EQ(test.other.IsNear(position), test.near);
    }
    EXPECT_FALSE(TPDFPosition().IsValid());
    // Two default positions hold equal values yet are not near, so missing positions are not taken
    // for the same place.
    EXPECT_FALSE(TPDFPosition().IsNear(TPDFPosition()));
}

TEST(Range, InvalidAndSameWithinTolerance)
{
    EXPECT_FALSE(TPDFRange::Invalid().IsValid());
    EXPECT_EQ(TPDFRange::Invalid().Min, PDFInvalidValue);
    EXPECT_TRUE((TPDFRange{0, 1}.IsValid()));
    // One bound equal to PDFInvalidValue does not make the range invalid, so testing Min alone
    // would reject this range.
    EXPECT_TRUE((TPDFRange{PDFInvalidValue, 5}.IsValid()));
    struct Case {
        const char* name;
        TPDFRange a, b;
        bool same;
    };
    // The tolerance is relative: for 1000 it is 1e-9, so a difference of 5e-10 passes and 5e-9
    // fails. Against 0 it shrinks with the other value, which is why even 1e-300 counts as
    // different.
    const std::vector<Case> cases = {
        {"equal", {0, 255}, {0, 255}, true},
        {"within relative 1e-12", {1000, 255}, {1000 * (1 + 5e-13), 255}, true},
        {"beyond relative 1e-12", {1000, 255}, {1000 * (1 + 5e-12), 255}, false},
        {"zero against tiny", {0, 1}, {1e-300, 1}, false},
        {"other max", {0, 1}, {0, 2}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.a.IsSame(test.b), test.same);
    }
}

// ---- Numbers -----------------------------------------------------------------------------

TEST(Numbers, ConvertToByteRoundsHalfToEvenAndKeepsLowBits)
{
    struct Case {
        double value;
        uint8_t expected;
    };
    // The value is rounded, halves going to the even neighbour, and then the low eight bits are
    // kept. So 255.5 becomes 256 and gives 0, 257.5 becomes 258 and gives 2, and -0.7 becomes -1
    // and gives 255. Results wrap instead of saturating, so a caller who needs saturation must
    // clamp first. Infinities, NaN and huge values give 0.
    const std::vector<Case> cases = {
        {0, 0},       {0.5, 0},       {0.51, 1},     {1.5, 2},    {2.5, 2},    {127.49, 127},
        {128, 128},   {254.5, 254},   {254.51, 255}, {255, 255},  {255.4, 255}, {255.5, 0},
        {255.7, 0},   {-0.5, 0},      {-0.2, 0},     {-0.7, 255}, {-1.5, 254}, {-2.5, 254},
        {256, 0},     {257.5, 2},     {1e300, 0},    {-1e300, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        EXPECT_EQ(TPDFUtils::ConvertToByte(test.value), test.expected);
    }
}

TEST(Numbers, NormalizeRotate)
{
    struct Case {
        int32_t rotate, expected;
    };
    // The remainder by 360 is made non-negative: the lowest int32 leaves -128, which becomes 232.
    // The exception is 300, which gives -60 just as -60 itself does, so callers cannot rely on a
    // result of 0 or more. The lowest value is written as a subtraction because 2147483648 does
    // not fit in an int.
    const std::vector<Case> cases = {
        {0, 0},     {90, 90},    {270, 270},  {360, 0},     {450, 90},  {-90, 270},
        {-450, 270}, {720, 0},   {300, -60},  {-60, -60},   {2147483647, 127},
        {-2147483647 - 1, 232},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.rotate);
        EXPECT_EQ(TPDFUtils::NormalizeRotate(test.rotate), test.expected);
    }
}

TEST(Numbers, PDFIsDoubleValid)
{
    struct Case {
        double value;
        bool valid;
    };
    // The single value -2147483647 marks an invalid number, matched with a relative tolerance. A
    // factor of 1 ± 1e-13 moves it by about 0.0002 and still matches, while the whole numbers on
    // either side are valid.
    const std::vector<Case> cases = {
        {0, true},
        {-2147483647.0, false},
        {-2147483647.0 * (1 + 1e-13), false},
        {-2147483647.0 * (1 - 1e-13), false},
        {-2147483646.0, true},
        {-2147483648.0, true},
        {2147483647.0, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        EXPECT_EQ(PDFIsDoubleValid(test.value), test.valid);
    }
}

// ---- Colours -----------------------------------------------------------------------------

TEST(Color, CMYKInterpolatesTheCornerTable)
{
    struct Case {
        const char* name;
        double c, m, y, k;
        double red, green, blue;
    };
    // The weight of a corner is the product of c, m, y and k where its digit is 1, and of one
    // minus the ink where it is 0. With c = 0.25 and k = 0.5, corner 0000 gets 0.75·0.5 = 0.375.
    // Clipping comes first, so c = -1, k = 2 gives the same colour as black ink alone.
    const std::vector<Case> cases = {
        {"no ink is white", 0, 0, 0, 0, 1, 1, 1},
        {"black ink alone", 0, 0, 0, 1, 0.1373, 0.1216, 0.1255},
        {"cyan", 1, 0, 0, 0, 0, 0.6784, 0.9373},
        {"magenta and yellow", 0, 1, 1, 0, 0.9294, 0.1098, 0.1412},
        {"all four", 1, 1, 1, 1, 0, 0, 0},
        // Half black: the mean of the white and the black-ink corners.
        {"half black", 0, 0, 0, 0.5, 0.56865, 0.5608, 0.56275},
        // Half cyan with full yellow: the mean of the 0010 and 1010 corners.
        {"half cyan, yellow", 0.5, 0, 1, 0, 0.5, 0.8, 0.15685},
        // c = 0.25, k = 0.5: weights 0.375 (0000), 0.125 (1000), 0.375 (0001), 0.125 (1001).
        {"quarter cyan, half black", 0.25, 0, 0, 0.5, 0.4264875, 0.51275, 0.556875},
        {"components out of range are clipped", -1, 0, 0, 2, 0.1373, 0.1216, 0.1255},
        {"not a number counts as no ink", std::nan(""), 0, 0, 0, 1, 1, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TPDFPtr<TPDFARGBColor> color = TPDFARGBColor::CreateFromCMYK(test.c, test.m, test.y, test.k);
        EXPECT_NEAR(color->FRed, test.red, 1e-9);
        EXPECT_NEAR(color->FGreen, test.green, 1e-9);
        EXPECT_NEAR(color->FBlue, test.blue, 1e-9);
        // Alpha is on a 0 to 255 scale, unlike the three colour fields, which run from 0 to 1.
        EXPECT_EQ(color->FAlpha, 255);
    }
}

TEST(Color, ARGBFromComponentCount)
{
    struct Case {
        const char* name;
        std::vector<double> components;
        double red, green, blue;
    };
    // The number of components picks the colour model: one is grey, three are RGB and four are
    // CMYK; the other counts tried here fall back to black. The CMYK row matches the half black
    // result of CreateFromCMYK.
    const std::vector<Case> cases = {
        {"none is black", {}, 0, 0, 0},
        {"grey", {0.25}, 0.25, 0.25, 0.25},
        {"two is black", {0.5, 0.5}, 0, 0, 0},
        {"rgb", {0.1, 0.2, 0.3}, 0.1, 0.2, 0.3},
        {"rgb clipped", {-0.5, 1.5, 0.3}, 0, 1, 0.3},
        {"cmyk", {0, 0, 0, 0.5}, 0.56865, 0.5608, 0.56275},
        {"five is black", {1, 1, 1, 1, 1}, 0, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TPDFColor source(test.components);
        const TPDFARGBColor color(source);
        EXPECT_NEAR(color.FRed, test.red, 1e-9);
        EXPECT_NEAR(color.FGreen, test.green, 1e-9);
        EXPECT_NEAR(color.FBlue, test.blue, 1e-9);
        EXPECT_EQ(color.FAlpha, 255);
    }
}

TEST(Color, CopyHoldsTheSamePatternWithItsOwnCount)
{
    const TPDFPtr<TPDFReferencedObject> pattern = MakePDF<TPDFColor>();
    const TPDFPtr<TPDFColor> original = MakePDF<TPDFColor>(std::vector<double>{0.5, 0.25}, pattern);
    const TPDFPtr<TPDFColor> copy = MakePDF<TPDFColor>(*original);
    EXPECT_EQ(copy->FComponents, original->FComponents);
    EXPECT_EQ(copy->FPattern, pattern);
    // The three holders are the local pointer, the original and the copy. The pattern is shared,
    // not cloned.
    EXPECT_EQ(pattern->GetReferenceCount(), 3);
    // The copy is a new object with one owner. Taking over the original's count along with its
    // fields would upset its lifetime.
    EXPECT_EQ(copy->GetReferenceCount(), 1);
}

TEST(Color, CMYKBytes)
{
    struct Case {
        const char* name;
        uint8_t c, m, y, k;
        TPDFRGBBytes expected;
    };
    // Full black skips the interpolation and gives pure 0, whereas CreateFromCMYK with k = 1 gives
    // a red of 0.1373, about 35 of 255. The two conversions are therefore not interchangeable for
    // black ink.
    const std::vector<Case> cases = {
        {"no ink", 0, 0, 0, 0, {255, 255, 255}},
        {"full black is black at once", 0, 0, 0, 255, {0, 0, 0}},
        {"full black over other inks", 40, 90, 200, 255, {0, 0, 0}},
        // 0.6784·255 = 172.99 and 0.9373·255 = 239.01: truncated.
        {"cyan", 255, 0, 0, 0, {0, 172, 239}},
        // 127 + 128·0.1373 = 144.57, 127 + 128·0.1216 = 142.56, 127 + 128·0.1255 = 143.06.
        {"black 128", 0, 0, 0, 128, {144, 142, 143}},
        {"full cyan, magenta, yellow", 255, 255, 255, 0, {54, 54, 56}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TPDFARGBColor::ConvertToBytes(test.c, test.m, test.y, test.k), test.expected);
    }
}

// ---- Blend modes -------------------------------------------------------------------------

TEST(BlendMode, NamesMapToModes)
{
    const std::vector<std::pair<std::string, TPDFBlendMode>> names = {
        {"Normal", bmNormal},         {"Compatible", bmCompatible}, {"Multiply", bmMultiply},
        {"Screen", bmScreen},         {"Overlay", bmOverlay},       {"Darken", bmDarken},
        {"Lighten", bmLighten},       {"ColorDodge", bmColorDodge}, {"ColorBurn", bmColorBurn},
        {"HardLight", bmHardLight},   {"SoftLight", bmSoftLight},   {"Difference", bmDifference},
        {"Exclusion", bmExclusion},   {"Hue", bmHue},               {"Saturation", bmSaturation},
        {"Color", bmColor},           {"Luminosity", bmLuminosity},
    };
    const TPDFBlendModeDictionary& dictionary = TPDFBlendModeDictionary::Instance();
    for (const auto& [name, mode] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dictionary.Find(name), mode);
        // Looking up the name again shows that modes stay distinct: "Compatible" keeps its own
        // value and is not folded into "Normal".
        EXPECT_EQ(dictionary.GetName(mode), name);
    }
    // Pins the number of the last of the 17 modes, so inserting one earlier in the enumeration
    // shows up here.
    EXPECT_EQ(bmLuminosity, 16);
    // Names must match in full and in case: a trailing space, a mere prefix such as "Col" or an
    // extra letter finds nothing.
    for (const char* unknown : {"", "normal", "Multiply ", "Col", "ColorDodges"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(dictionary.Find(unknown), std::nullopt);
    }
    // The view is four characters long and includes the NUL, so the lookup has to compare lengths.
    // Treating the key as a C string would find "Hue".
    EXPECT_EQ(dictionary.Find(std::string_view("Hue\0", 4)), std::nullopt);
    EXPECT_EQ(&dictionary, &TPDFBlendModeDictionary::Instance());
}

// ---- Bytes stream ------------------------------------------------------------------------

TEST(BytesStream, WritesReadBackBigEndian)
{
    // The stream stores no type marks, so the reads below must repeat the writes in the same order
    // and with the same widths.
    TPDFBytesStream stream;
    stream.WriteByte(0xAB);
    stream.WriteShort(-2);
    stream.WriteUShort(0xBEEF);
    stream.WriteInt(-123456789);
    stream.WriteUInt(0xDEADBEEF);
    stream.WriteLong(-1234567890123456789);
    stream.WriteOffset(0x123456, 3);
    stream.WriteFixed(-1.5);
    stream.WriteShortArray(std::vector<int16_t>{1, -1});
    stream.WriteArray(std::vector<uint8_t>{9, 8});
    stream.WriteString("head");
    // Writing appends at the end without moving the read position, which is why reading can start
    // at the first byte without a SetPosition.
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.GetData().substr(0, 5), std::string("\xAB\xFF\xFE\xBE\xEF", 5));

    EXPECT_EQ(stream.ReadByte(), 0xAB);
    EXPECT_EQ(stream.ReadShort(), -2);
    EXPECT_EQ(stream.ReadUShort(), 0xBEEF);
    EXPECT_EQ(stream.ReadInt(), -123456789);
    EXPECT_EQ(stream.ReadUInt(), 0xDEADBEEFu);
    EXPECT_EQ(stream.ReadLong(), -1234567890123456789);
    EXPECT_EQ(stream.ReadOffset(3), 0x123456u);
    EXPECT_EQ(stream.ReadFixed(), -1.5);
    EXPECT_EQ(stream.ReadShortArray(2), (std::vector<int16_t>{1, -1}));
    EXPECT_EQ(stream.ReadArray(2), (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(stream.ReadString(4), "head");
    // Reaching the end exactly shows that the reads consumed as many bytes as the writes produced.
    EXPECT_TRUE(stream.GetIsEndOfData());
}

TEST(BytesStream, ReadOffsetSizesAndFixed)
{
    struct Case {
        int size;
        uint32_t expected;
        int64_t position;
    };
    // Sizes outside 1 to 4 return 0 and consume nothing, so a wrong size leaves the position where
    // it was.
    const std::vector<Case> cases = {{1, 0x01, 1}, {2, 0x0102, 2}, {3, 0x010203, 3}, {4, 0x01020304, 4},
                                     {0, 0, 0},    {5, 0, 0},      {-1, 0, 0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.size);
        TPDFBytesStream stream(std::string("\x01\x02\x03\x04\x05", 5));
        EXPECT_EQ(stream.ReadOffset(test.size), test.expected);
        EXPECT_EQ(stream.GetPosition(), test.position);
    }
    // A fixed number is a signed 32-bit integer divided by 65536: 0x00018000 is 98304 / 65536 =
    // 1.5, and 0xFFFF0000 is -65536 / 65536 = -1.
    TPDFBytesStream fixed(std::string("\x00\x01\x80\x00\xFF\xFF\x00\x00", 8));
    EXPECT_EQ(fixed.ReadFixed(), 1.5);
    EXPECT_EQ(fixed.ReadFixed(), -1.0);
}

TEST(BytesStream, ReadsPastTheEndFillWithZeroBitsAndStopAtTheEnd)
{
    struct Case {
        const char* name;
        std::string data;
        int64_t start;
        // A plain function pointer is enough because the lambdas capture nothing. Widening to
        // int64_t lets reads of different widths share one table.
        int64_t (*read)(TPDFBytesStream&);
        int64_t expected;
    };
    // Missing bytes count as the low ones: a short with just 0x34 left gives 0x3400, not 0x34.
    const std::vector<Case> cases = {
        {"byte at the end", "\x12", 1, [](TPDFBytesStream& s) -> int64_t { return s.ReadByte(); }, 0},
        {"short with one byte left", "\x12\x34", 1, [](TPDFBytesStream& s) -> int64_t { return s.ReadShort(); }, 0x3400},
        {"ushort on empty data", "", 0, [](TPDFBytesStream& s) -> int64_t { return s.ReadUShort(); }, 0},
        {"int with three bytes left", "\x7F\x01\x02", 0, [](TPDFBytesStream& s) -> int64_t { return s.ReadInt(); }, 0x7F010200},
        {"long with two bytes left", "\x01\x02", 0, [](TPDFBytesStream& s) -> int64_t { return s.ReadLong(); },
         int64_t(0x0102) << 48},
        {"offset with one byte left", "\xAA\xBB", 1, [](TPDFBytesStream& s) -> int64_t { return s.ReadOffset(3); }, 0xBB0000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TPDFBytesStream stream(test.data);
        stream.SetPosition(test.start);
        EXPECT_EQ(test.read(stream), test.expected);
        // A cut read stops at the end and not beyond it, and further reads keep giving 0. A caller
        // can tell that from a stored zero by asking GetIsEndOfData.
        EXPECT_EQ(stream.GetPosition(), stream.GetSize());
        EXPECT_EQ(test.read(stream), 0);
    }
}

TEST(BytesStream, ArrayReadsStopAtTheEnd)
{
    TPDFBytesStream stream(std::string("\x01\x02\x03", 3));
    EXPECT_EQ(stream.ReadString(2), "\x01\x02");
    // The count is cut to the one byte left before anything is built, so a huge length taken from
    // a damaged file does not lead to a huge allocation.
    EXPECT_EQ(stream.ReadArray(1000000000000), (std::vector<uint8_t>{3}));
    EXPECT_TRUE(stream.ReadArray(5).empty());
    stream.SetPosition(0);
    // The last value is cut by the end and padded with zero bits.
    EXPECT_EQ(stream.ReadShortArray(2147483647), (std::vector<int16_t>{0x0102, 0x0300}));
    EXPECT_EQ(stream.GetPosition(), 3);
    stream.SetPosition(1);
    // A negative count reads nothing and does not step back.
    EXPECT_TRUE(stream.ReadString(-5).empty());
    EXPECT_EQ(stream.GetPosition(), 1);
}

TEST(BytesStream, PositionIsClamped)
{
    struct Case {
        const char* name;
        // For an absolute row, move is the target position; otherwise it is the distance to skip
        // from start.
        int64_t start, move;
        bool absolute;
        int64_t expected;
    };
    // Skipping by the largest int64_t from position 1 would overflow if simply added, so the
    // distance has to be limited to the remaining bytes first.
    const std::vector<Case> cases = {
        {"set inside", 0, 2, true, 2},
        {"set past the end", 0, 99, true, 4},
        {"set before the start", 0, -3, true, 0},
        {"skip forward", 1, 2, false, 3},
        {"skip past the end", 1, std::numeric_limits<int64_t>::max(), false, 4},
        {"skip back", 3, -2, false, 1},
        {"skip before the start", 3, std::numeric_limits<int64_t>::min(), false, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TPDFBytesStream stream("abcd");
        stream.SetPosition(test.start);
        if (test.absolute)
            stream.SetPosition(test.move);
        else
            stream.Skip(test.move);
        EXPECT_EQ(stream.GetPosition(), test.expected);
    }
}

TEST(BytesStream, WriteFixedRoundsAndClamps)
{
    struct Case {
        double value;
        std::string bytes;
    };
    // The value times 65536 is rounded: 1/3 gives 21845.33, stored as 21845 = 0x5555. Values out
    // of range stop at the largest or smallest 32-bit integer, unlike ConvertToByte, which wraps.
    // The explicit lengths keep the NUL bytes in the expected strings.
    const std::vector<Case> cases = {
        {1.5, std::string("\x00\x01\x80\x00", 4)},
        {-1.0, std::string("\xFF\xFF\x00\x00", 4)},
        {1.0 / 3, std::string("\x00\x00\x55\x55", 4)},
        {1e9, std::string("\x7F\xFF\xFF\xFF", 4)},
        {-1e9, std::string("\x80\x00\x00\x00", 4)},
        {std::nan(""), std::string("\x00\x00\x00\x00", 4)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        TPDFBytesStream stream;
        stream.WriteFixed(test.value);
        EXPECT_EQ(stream.GetData(), test.bytes);
    }
}

} // namespace
} // namespace quillan
