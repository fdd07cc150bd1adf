#pragma once

#include "PDFGeometry.h"

#include <span>

namespace quillan {

// A PDF matrix [a b c d e f]: a point (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
// The values are kept in single precision (the layout of a world transform: eM11 = a,
// eM12 = b, eM21 = c, eM22 = d, eDx = e, eDy = f); every operation computes in double
// precision and stores the result back. A new matrix is the identity.
class TPDFTransformationMatrix {
public:
    float a = 1;
    float b = 0;
    float c = 0;
    float d = 1;
    float e = 0;
    float f = 0;

    constexpr TPDFTransformationMatrix() = default;
    TPDFTransformationMatrix(double va, double vb, double vc, double vd, double ve, double vf);

    // Applying the result equals applying m1, then m2.
    static TPDFTransformationMatrix MultiplyMatrix(const TPDFTransformationMatrix& m1,
                                                   const TPDFTransformationMatrix& m2);
    // The inverse; a matrix that is not invertible (see GetIsInvertable) gives the identity,
    // so that no infinite or undefined value can leak into coordinates.
    static TPDFTransformationMatrix Invert(const TPDFTransformationMatrix& m);
    // The same matrix with the translation moved by offset.
    static TPDFTransformationMatrix TranslateMatrix(const TPDFTransformationMatrix& m, TPointF offset);

    TPointF TransformPoint(TPointF point) const;
    // Transforms every point in place.
    void TransformPoints(std::span<TPointF> points) const;

    double GetDeterminant() const;
    // False when the determinant vanishes relative to the magnitude of the entries (or when
    // an entry is not finite).
    bool GetIsInvertable() const;
    // False when the matrix only scales (b and c about zero) or only swaps the axes (a and
    // d about zero); true for any other turn or skew.
    bool GetIsRotated() const;
    bool GetIsIdentity() const;

    friend bool operator==(const TPDFTransformationMatrix&, const TPDFTransformationMatrix&) = default;
};

} // namespace quillan
