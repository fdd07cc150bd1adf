#include "pdf/codecs/JPXWavelet.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace quillan {

namespace {

// Samples of symmetric extension on each side: enough for the four lifting steps of the 9-7
// filter.
constexpr int Pad = 4;
// Columns filtered together in the vertical pass, so that each row of the tile is read and
// written in runs rather than one sample at a time.
constexpr int ColumnGroup = 16;
// Rows filtered together in the horizontal pass; fewer, so that the transposed group of long
// rows stays in the cache.
constexpr int RowGroup = 8;

constexpr float K = 1.230174104914001f;
constexpr float InverseK = 1.0f / 1.230174104914001f;
constexpr float Alpha = -1.586134342059924f;
constexpr float Beta = -0.052980118572961f;
constexpr float Gamma = 0.882911075530934f;
constexpr float Delta = 0.443506852043971f;

// Index of the sample that whole-sample symmetric extension puts at position i of a signal of
// length n (n >= 2).
int Reflect(int i, int n)
{
    const int period = 2 * (n - 1);
    i %= period;
    if (i < 0)
        i += period;
    return i < n ? i : period - i;
}

// Fills the Pad groups on either side of buffer[Pad .. Pad + n) by mirroring.
template <typename T, int G>
void Extend(T* buffer, int n)
{
    for (int k = 1; k <= Pad; ++k) {
        const int before = Reflect(-k, n);
        const int after = Reflect(n - 1 + k, n);
        for (int c = 0; c < G; ++c) {
            buffer[(Pad - k) * G + c] = buffer[(Pad + before) * G + c];
            buffer[(Pad + n - 1 + k) * G + c] = buffer[(Pad + after) * G + c];
        }
    }
}

// Lifting over a padded buffer of count groups; first is the parity (0 even) of the absolute
// position of group 0.
// Integer sums wrap instead of overflowing: damaged data can hold any coefficients, and the
// result for them does not matter as long as computing it is well defined.
inline int32_t WrapAdd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}

template <int G>
void Lift53(int32_t* x, int count, int first)
{
    for (int j = 1 + ((first + 1) & 1); j < count - 1; j += 2) // even positions
        for (int c = 0; c < G; ++c)
            x[j * G + c] = WrapAdd(x[j * G + c], -(WrapAdd(WrapAdd(x[(j - 1) * G + c], x[(j + 1) * G + c]), 2) >> 2));
    for (int j = 1 + (first & 1); j < count - 1; j += 2) // odd positions
        for (int c = 0; c < G; ++c)
            x[j * G + c] = WrapAdd(x[j * G + c], WrapAdd(x[(j - 1) * G + c], x[(j + 1) * G + c]) >> 1);
}

template <int G>
void LiftStep(float* x, int count, int start, float factor)
{
    for (int j = start; j < count - 1; j += 2)
        for (int c = 0; c < G; ++c)
            x[j * G + c] -= factor * (x[(j - 1) * G + c] + x[(j + 1) * G + c]);
}

template <int G>
void Lift97(float* x, int count, int first)
{
    const int even = (first & 1) ? 1 : 0; // first index with an even absolute position
    for (int j = 0; j < count; ++j) {
        const float scale = ((j & 1) == even) ? K : InverseK;
        for (int c = 0; c < G; ++c)
            x[j * G + c] *= scale;
    }
    const int evenStart = even == 0 ? 2 : 1;
    const int oddStart = even == 0 ? 1 : 2;
    LiftStep<G>(x, count, evenStart, Delta);
    LiftStep<G>(x, count, oddStart, Gamma);
    LiftStep<G>(x, count, evenStart, Beta);
    LiftStep<G>(x, count, oddStart, Alpha);
}

template <typename T, int G>
void Lift(T* x, int count, int first)
{
    if constexpr (std::is_integral_v<T>)
        Lift53<G>(reinterpret_cast<int32_t*>(x), count, first);
    else
        Lift97<G>(reinterpret_cast<float*>(x), count, first);
}

template <typename T>
T HalveSingle(T value)
{
    return value / 2;
}

template <typename T>
void TransformLevel(T* data, size_t stride, const TJPXLevelBounds& level)
{
    const int width = int(level.X1 - level.X0);
    const int height = int(level.Y1 - level.Y0);
    if (width <= 0 || height <= 0)
        return;
    const int xParity = int(level.X0 & 1);
    const int yParity = int(level.Y0 & 1);
    // Low-pass counts: the samples at even absolute positions.
    const int lowWidth = int(((level.X1 + 1) >> 1) - ((level.X0 + 1) >> 1));
    const int lowHeight = int(((level.Y1 + 1) >> 1) - ((level.Y0 + 1) >> 1));

    // Rows, a group at a time: the group is gathered transposed so that the lifting runs across
    // the rows side by side, as it does for columns.
    std::vector<T> block(size_t(std::max(width, height) + 2 * Pad) * ColumnGroup);
    for (int y0 = 0; y0 < height; y0 += RowGroup) {
        const int rows = std::min(RowGroup, height - y0);
        if (width == 1) {
            if (xParity)
                for (int r = 0; r < rows; ++r)
                    data[size_t(y0 + r) * stride] = HalveSingle(data[size_t(y0 + r) * stride]);
            continue;
        }
        for (int r = 0; r < rows; ++r) {
            const T* row = data + size_t(y0 + r) * stride;
            const T* low = row;
            const T* high = row + lowWidth;
            T* to = block.data() + size_t(Pad) * RowGroup + r;
            if (xParity == 0) {
                for (int i = 0; i + 1 < width; i += 2) {
                    to[size_t(i) * RowGroup] = *low++;
                    to[size_t(i + 1) * RowGroup] = *high++;
                }
                if (width & 1)
                    to[size_t(width - 1) * RowGroup] = *low;
            } else {
                for (int i = 0; i < width; ++i)
                    to[size_t(i) * RowGroup] = ((i & 1) == 0) ? *high++ : *low++;
            }
        }
        for (int r = rows; r < RowGroup; ++r)
            for (int i = 0; i < width; ++i)
                block[size_t(Pad + i) * RowGroup + size_t(r)] = T(0);
        Extend<T, RowGroup>(block.data(), width);
        Lift<T, RowGroup>(block.data(), width + 2 * Pad, (xParity - Pad) & 1);
        for (int r = 0; r < rows; ++r) {
            T* row = data + size_t(y0 + r) * stride;
            const T* from = block.data() + size_t(Pad) * RowGroup + r;
            for (int i = 0; i < width; ++i)
                row[i] = from[size_t(i) * RowGroup];
        }
    }

    // Columns, a group at a time.
    for (int x0 = 0; x0 < width; x0 += ColumnGroup) {
        const int columns = std::min(ColumnGroup, width - x0);
        if (height == 1) {
            if (yParity)
                for (int c = 0; c < columns; ++c)
                    data[x0 + c] = HalveSingle(data[x0 + c]);
            continue;
        }
        int lowRow = 0, highRow = lowHeight;
        for (int i = 0; i < height; ++i) {
            const int source = ((yParity + i) & 1) == 0 ? lowRow++ : highRow++;
            const T* from = data + size_t(source) * stride + x0;
            T* to = block.data() + size_t(Pad + i) * ColumnGroup;
            for (int c = 0; c < columns; ++c)
                to[c] = from[c];
            for (int c = columns; c < ColumnGroup; ++c)
                to[c] = T(0);
        }
        Extend<T, ColumnGroup>(block.data(), height);
        Lift<T, ColumnGroup>(block.data(), height + 2 * Pad, (yParity - Pad) & 1);
        for (int i = 0; i < height; ++i) {
            const T* from = block.data() + size_t(Pad + i) * ColumnGroup;
            T* to = data + size_t(i) * stride + x0;
            for (int c = 0; c < columns; ++c)
                to[c] = from[c];
        }
    }
}

} // namespace

void JPXInverseWavelet53(int32_t* data, size_t stride, const TJPXLevelBounds& level)
{
    TransformLevel(data, stride, level);
}

void JPXInverseWavelet97(float* data, size_t stride, const TJPXLevelBounds& level)
{
    TransformLevel(data, stride, level);
}

} // namespace quillan
