/*
 * Multiplies a bitmap by a backdrop of equal size, and separately solves for the affine matrix
 * that carries three points to three others. The base class walks both bitmaps in step and leaves
 * each pixel to its subclass. Neither part keeps state between calls.
 */
#include "PDFImageBlender.h"

#include "pdf/content/interpreter/PDFGraphicsState.h"

#include <cmath>
#include <utility>

namespace quillan {

void TPDFImageBlender::Blend(TCanvasBitmap& target, const TCanvasBitmap& source) const
{
    if (target.GetWidth() != source.GetWidth() || target.GetHeight() != source.GetHeight())
        return;
    for (int y = 0; y < target.GetHeight(); ++y) {
        std::uint8_t* t = target.GetScanline(y);
        const std::uint8_t* s = source.GetScanline(y);
        for (int x = 0; x < target.GetWidth(); ++x, t += 4, s += 4)
            BlendPixel(t, s);
    }
}

void TPDFMultiplyImageBlender::BlendPixel(std::uint8_t* target, const std::uint8_t* source) const
{
    if (source[3] == 0)
        return;
    // Alpha is multiplied like the colours, and the division truncates: 200 × 128 / 255 gives 100.
    for (int i = 0; i < 4; ++i)
        target[i] = static_cast<std::uint8_t>(target[i] * source[i] / 255);
}

bool TPDFBackdropImageBlender::Supports(std::uint8_t blendMode)
{
    return blendMode == bmMultiply;
}

void TPDFBackdropImageBlender::Blend(TCanvasBitmap& target, const TCanvasBitmap& backdrop)
{
    // No mode is passed in, so callers must ask Supports first.
    TPDFMultiplyImageBlender().Blend(target, backdrop);
}

std::optional<TPDFTransformationMatrix> TPDFBackdropMatrixCalculator::Calculate(const std::array<TPointF, 3>& from,
                                                                     const std::array<TPointF, 3>& to)
{
    // Unknowns A, B, C, D, E, F with x' = A·x + C·y + E and y' = B·x + D·y + F.
    double m[6][7] = {};
    // Each point pair fills two rows, one for x' and one for y', with the known result in column
    // 6.
    for (int i = 0; i < 3; ++i) {
        const TPointF& p = from[static_cast<size_t>(i)];
        const TPointF& q = to[static_cast<size_t>(i)];
        double* rx = m[2 * i];
        double* ry = m[2 * i + 1];
        rx[0] = p.X, rx[2] = p.Y, rx[4] = 1, rx[6] = q.X;
        ry[1] = p.X, ry[3] = p.Y, ry[5] = 1, ry[6] = q.Y;
    }
    for (int column = 0; column < 6; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 6; ++row)
            if (std::fabs(m[row][column]) > std::fabs(m[pivot][column]))
                pivot = row;
        // No usable pivot means the source points lie on one line, such as (0,0), (1,1), (2,2), or
        // coincide.
        if (std::fabs(m[pivot][column]) < 1e-12)
            return std::nullopt;
        if (pivot != column)
            std::swap(m[pivot], m[column]);
        for (int row = 0; row < 6; ++row) {
            if (row == column)
                continue;
            // The factor is saved first because the loop overwrites m[row][column]. Rows above the
            // pivot are cleared too, leaving a diagonal matrix that needs no back substitution.
            const double factor = m[row][column] / m[column][column];
            for (int k = column; k < 7; ++k)
                m[row][k] -= factor * m[column][k];
        }
    }
    double x[6];
    for (int i = 0; i < 6; ++i) {
        x[i] = m[i][6] / m[i][i];
        if (!std::isfinite(x[i]))
            return std::nullopt;
    }
    return TPDFTransformationMatrix(x[0], x[1], x[2], x[3], x[4], x[5]);
}

} // namespace quillan
