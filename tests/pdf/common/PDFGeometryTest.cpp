/*
 * Checks the geometry types against values worked out by hand. Most tests walk a table of named
 * cases, with SCOPED_TRACE putting the name into a failure message. The matrix tests come first
 * and settle the convention that x' = a·x + c·y + e and y' = b·x + d·y + f; the rectangle and
 * position tests follow, with y growing upwards. Results that carry rounding are compared with a
 * tolerance, the others exactly.
 */
#include "pdf/common/PDFGeometry.h"
#include "pdf/common/PDFTransformationMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace quillan {
namespace {

constexpr double Pi = std::numbers::pi;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

using TMatrix = TPDFTransformationMatrix;

// Compares entry by entry, so a failure names the entry that differs. The tolerance is absolute:
// it suits entries of ordinary size but would hide differences between very small ones.
void ExpectMatrixNear(const TMatrix& actual, const TMatrix& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.a, expected.a, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.c, expected.c, tolerance);
    EXPECT_NEAR(actual.d, expected.d, tolerance);
    EXPECT_NEAR(actual.e, expected.e, tolerance);
    EXPECT_NEAR(actual.f, expected.f, tolerance);
}

// Counter-clockwise for positive angles: a quarter turn sends (1, 0) to (0, 1). The cosine of Pi /
// 2 comes out as a tiny non-zero number, so results need a tolerance.
TMatrix Rotation(double angle)
{
    return TMatrix(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0);
}

// ---- Matrices ----------------------------------------------------------------------------

TEST(TransformationMatrix, NewMatrixIsIdentityAndMapsPointsToThemselves)
{
    const TMatrix identity;
    EXPECT_TRUE(identity.GetIsIdentity());
    const TPointF point = identity.TransformPoint({3.5f, -2});
    EXPECT_EQ(point.X, 3.5f);
    EXPECT_EQ(point.Y, -2);
}

TEST(TransformationMatrix, MultiplyAppliesFirstThenSecond)
{
    // The two orders of scale and translate show which matrix acts first. Translating by (10, 20)
    // and then scaling by (2, 3) scales the offset too, giving (20, 60); the other order leaves it
    // at (10, 20).
    const TMatrix general(2, 3, 5, 7, 11, 13);
    const TMatrix scale(2, 0, 0, 3, 0, 0);
    const TMatrix translate(1, 0, 0, 1, 10, 20);
    struct Case {
        const char* name;
        TMatrix m1, m2, expected;
    };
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
    // Worked through: m1 takes (3, -8) to (15.5, -18.25), and m2 takes that to (-32.75, -20.1875).
    // The product has to reach the same point in one step.
    const TMatrix m1(1.5, 0.25, -0.5, 2, 7, -3), m2(0.5, -1, 2, 0.75, -4, 9);
    const TPointF point{3, -8};
    const TPointF twice = m2.TransformPoint(m1.TransformPoint(point));
    const TPointF once = TMatrix::MultiplyMatrix(m1, m2).TransformPoint(point);
    EXPECT_NEAR(once.X, twice.X, 1e-4);
    EXPECT_NEAR(once.Y, twice.Y, 1e-4);
}

TEST(TransformationMatrix, TransformPointsAndTranslate)
{
    // Small whole numbers are exact in a float, so plain equality works. For (2, -1): x = 2·2 +
    // (-1)·(-1) + 5 = 10 and y = 1·2 + 3·(-1) + 6 = 5.
    const TMatrix m(2, 1, -1, 3, 5, 6);
    std::vector<TPointF> points = {{0, 0}, {1, 0}, {0, 1}, {2, -1}};
    m.TransformPoints(points);
    const std::vector<TPointF> expected = {{5, 6}, {7, 7}, {4, 9}, {10, 5}};
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i].X, expected[i].X);
        EXPECT_EQ(points[i].Y, expected[i].Y);
    }
    // The offset is added straight to e and f, without going through the scale or rotation: 5 - 5
    // = 0 and 6 + 0.5 = 6.5.
    EXPECT_EQ(TMatrix::TranslateMatrix(m, {-5, 0.5f}), TMatrix(2, 1, -1, 3, 0, 6.5));
}

TEST(TransformationMatrix, InvertUndoesTheMatrix)
{
    const std::vector<TMatrix> matrices = {TMatrix(), TMatrix(2, 0, 0, 4, 10, -6), TMatrix(1.5, 0.25, -0.5, 2, 7, -3),
                                           TMatrix(0, 1, -1, 0, 100, 50)};
    for (const TMatrix& m : matrices) {
        SCOPED_TRACE(testing::Message() << m.a << ' ' << m.b << ' ' << m.c << ' ' << m.d << ' ' << m.e << ' ' << m.f);
        ASSERT_TRUE(m.GetIsInvertable());
        // Matrix multiplication depends on the order, so the inverse is tried on both sides.
        ExpectMatrixNear(TMatrix::MultiplyMatrix(m, TMatrix::Invert(m)), TMatrix());
        ExpectMatrixNear(TMatrix::MultiplyMatrix(TMatrix::Invert(m), m), TMatrix());
    }
    // A round trip alone does not show the entries. Here the offset is undone after the scale: -10
    // / 2 = -5 and 6 / 4 = 1.5.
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
    // The determinant is a·d - b·c: 2·7 - 3·5 = -1 for the general matrix and 1·4 - 2·2 = 0 for
    // the one of rank one. A small determinant does not by itself make a matrix singular, as the
    // 1e-6 case shows.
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
        // EXPECT_NEAR fails when NaN is involved, so that case checks the flag and the fallback
        // alone. The tolerance is relative, since the determinants reach down to 1e-20; for an
        // expected 0 it demands exactly 0.
        if (std::isfinite(test.determinant)) {
            EXPECT_NEAR(test.m.GetDeterminant(), test.determinant, std::fabs(test.determinant) * 1e-6);
        }
        // Invert answers with the identity when there is no inverse, so a caller that must tell
        // the difference has to ask GetIsInvertable first.
        if (!test.invertable) {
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
    // A swap of the axes keeps rectangles upright and therefore does not count as rotated. One
    // off-diagonal entry beside a non-zero a or d is enough, so a skew does count.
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
    // The product 3e38 · 3e38 = 9e76 is far above the largest float, about 3.4e38, and is clamped
    // to that instead of turning infinite.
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
    // Whole turns are taken off or added until the angle lies in [0, 2π): 5π - 4π = π, and -π/2 +
    // 2π = 3π/2. Values that are not finite become 0.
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
        // Compared as double because the float nearest to 2π is slightly larger than 2π; a result
        // rounded up to it would count as a full turn and fail here.
        EXPECT_LT(double(rect.Angle), 2 * Pi);
        // Just below zero lands either on 0 or on the last float below a full turn.
        if (test.expected == 0 && test.angle < 0)
            EXPECT_TRUE(rect.Angle == 0 || rect.Angle > 6.28f);
        else
            EXPECT_NEAR(rect.Angle, test.expected, 1e-5);
    }
    // A huge angle must not hang and still lands in range.
    const float huge = TPDFOrientedRect::NormalizeAngle(1e30);
    EXPECT_GE(huge, 0.0f);
    EXPECT_LT(double(huge), 2 * Pi);
}

TEST(OrientedRect, InvalidHasEveryFieldMinusOne)
{
    const TPDFOrientedRect invalid = TPDFOrientedRect::Invalid();
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(invalid.Angle, -1);
    EXPECT_EQ(invalid.Height, -1);
    // Fields of -1 are legal numbers in themselves: with an angle of 0 the same four values make a
    // valid rectangle.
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
    // The constructor takes angle, left, top, width and height, and an upright rectangle extends
    // down from its top: 50 - 20 = 30. At a half turn the width runs left and the height runs up,
    // so corner (5, 5) with size 4 by 3 covers x 1..5 and y 5..8.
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
        // Refers to one of the two rectangles above, which have to outlive the table.
        const TPDFOrientedRect& rect;
        TPointF point;
        float marginX, marginY;
        bool inside;
    };
    // Edges belong to the rectangle. A margin widens its own axis on both sides: with marginY 1
    // the top edge 50 reaches 51 and misses 51.5, with 2 it reaches 52 and the bottom edge 30
    // reaches 28.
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
    // The fields may differ by less than 1, with exactly 1 already too far: 10.9 against 10
    // passes, 11 does not. The angle gets no such room, as 0.001 is enough to fail.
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
        // The relation has to be symmetric, so both directions are asked.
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
    // The limit of 3 is inclusive and applies to x and y separately: (103, 197) is near although
    // its straight distance is about 4.24.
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
    // An invalid position is near nothing, not even an equal one.
    EXPECT_FALSE(TPDFPosition().IsNear(TPDFPosition()));
}

} // namespace
} // namespace quillan
