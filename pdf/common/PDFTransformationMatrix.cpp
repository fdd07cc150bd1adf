/*
 * Combines, inverts and applies six-number matrices. Results that become a matrix or a point are
 * computed in double and narrowed by StoreSingle, which limits them to the float range. Invert
 * asks GetIsInvertable before it divides, and that check weighs GetDeterminant against the other
 * entries of the inverse. No method changes the matrix it is called on.
 */
#include "PDFTransformationMatrix.h"

#include <cfloat>
#include <cmath>

namespace quillan {

namespace {

// Narrowing a double beyond the float range is undefined; saturate instead so that an
// extreme matrix from a damaged file stays finite.
float StoreSingle(double value)
{
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    // Not-a-number fails both comparisons and passes through unchanged; GetIsInvertable later
    // refuses a matrix that holds one.
    return static_cast<float>(value);
}

} // namespace

TPDFTransformationMatrix::TPDFTransformationMatrix(double va, double vb, double vc, double vd, double ve, double vf)
    : a(StoreSingle(va)), b(StoreSingle(vb)), c(StoreSingle(vc)), d(StoreSingle(vd)), e(StoreSingle(ve)), f(StoreSingle(vf))
{
}

TPDFTransformationMatrix TPDFTransformationMatrix::MultiplyMatrix(const TPDFTransformationMatrix& m1,
                                                                  const TPDFTransformationMatrix& m2)
{
    const double a1 = m1.a, b1 = m1.b, c1 = m1.c, d1 = m1.d, e1 = m1.e, f1 = m1.f;
    const double a2 = m2.a, b2 = m2.b, c2 = m2.c, d2 = m2.d, e2 = m2.e, f2 = m2.f;
    // Order matters: scaling by 2 and then moving by 10 gives e = 10, so x = 3 lands on 16; the
    // other order gives e = 20 and 26.
    return TPDFTransformationMatrix(a1 * a2 + b1 * c2, a1 * b2 + b1 * d2,
                                    c1 * a2 + d1 * c2, c1 * b2 + d1 * d2,
                                    e1 * a2 + f1 * c2 + e2, e1 * b2 + f1 * d2 + f2);
}

TPDFTransformationMatrix TPDFTransformationMatrix::Invert(const TPDFTransformationMatrix& m)
{
    if (!m.GetIsInvertable())
        return TPDFTransformationMatrix();
    const double ma = m.a, mb = m.b, mc = m.c, md = m.d, me = m.e, mf = m.f;
    const double det = ma * md - mb * mc;
    // For [2 0 0 4 10 20] det is 8 and the result is [0.5 0 0 0.25 -5 -5], which takes (10, 20)
    // back to (0, 0).
    return TPDFTransformationMatrix(md / det, -mb / det, -mc / det, ma / det,
                                    (mc * mf - md * me) / det, (mb * me - ma * mf) / det);
}

TPDFTransformationMatrix TPDFTransformationMatrix::TranslateMatrix(const TPDFTransformationMatrix& m, TPointF offset)
{
    return TPDFTransformationMatrix(m.a, m.b, m.c, m.d, double(m.e) + offset.X, double(m.f) + offset.Y);
}

TPointF TPDFTransformationMatrix::TransformPoint(TPointF point) const
{
    const double x = point.X, y = point.Y;
    return {StoreSingle(a * x + c * y + e), StoreSingle(b * x + d * y + f)};
}

void TPDFTransformationMatrix::TransformPoints(std::span<TPointF> points) const
{
    for (TPointF& point : points)
        point = TransformPoint(point);
}

double TPDFTransformationMatrix::GetDeterminant() const
{
    return double(a) * d - double(b) * c;
}

bool TPDFTransformationMatrix::GetIsInvertable() const
{
    for (float value : {a, b, c, d, e, f})
        if (!std::isfinite(value))
            return false;
    // These are the numerators Invert divides by the determinant. With a = d = 1e-10 and e = 1e10
    // the largest is about 1 and the determinant about 1e-20, so the sum does not change and the
    // matrix is refused.
    const double da = a, db = b, dc = c, dd = d, de = e, df = f;
    double largest = std::fabs(dc * df - dd * de);
    for (double value : {std::fabs(de * db - da * df), std::fabs(da), std::fabs(db), std::fabs(dc), std::fabs(dd)})
        if (value > largest)
            largest = value;
    // The determinant counts only when it is not lost in the rounding of the largest entry.
    // volatile keeps the sum in double even where the compiler could use wider registers.
    volatile double sum = largest + GetDeterminant();
    return sum != largest;
}

bool TPDFTransformationMatrix::GetIsRotated() const
{
    constexpr double tolerance = 1e-6;
    if (std::fabs(a) < tolerance && std::fabs(d) < tolerance)
        return false;
    if (std::fabs(b) < tolerance && std::fabs(c) < tolerance)
        return false;
    return true;
}

bool TPDFTransformationMatrix::GetIsIdentity() const
{
    return *this == TPDFTransformationMatrix();
}

} // namespace quillan
