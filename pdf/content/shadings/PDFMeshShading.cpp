#include "PDFMeshShading.h"

#include "pdf/base/PDFBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillan {

namespace {

// Reads fields of any width up to 32 bits, most significant bit first.
class TBitReader {
public:
    explicit TBitReader(const std::string& data) : FData(data) {}

    bool Read(int bits, std::uint64_t& value)
    {
        if (FPosition + std::uint64_t(bits) > std::uint64_t(FData.size()) * 8)
            return false;
        value = 0;
        while (bits > 0) {
            const auto byte = static_cast<std::uint8_t>(FData[size_t(FPosition / 8)]);
            const int available = 8 - int(FPosition % 8);
            const int taken = std::min(available, bits);
            const unsigned part = (byte >> (available - taken)) & ((1u << taken) - 1);
            value = (value << taken) | part;
            FPosition += std::uint64_t(taken);
            bits -= taken;
        }
        return true;
    }
    void Align() { FPosition = (FPosition + 7) / 8 * 8; }

private:
    const std::string& FData;
    std::uint64_t FPosition = 0;
};

double DecodeValue(std::uint64_t raw, int bits, double low, double high)
{
    const double largest = std::ldexp(1.0, bits) - 1;
    return low + double(raw) * (high - low) / largest;
}

// Reads a vertex's coordinates and components; false at the end of the data.
bool ReadPoint(TBitReader& reader, int bits, const std::vector<double>& decode, double& x, double& y)
{
    std::uint64_t rx = 0, ry = 0;
    if (!reader.Read(bits, rx) || !reader.Read(bits, ry))
        return false;
    x = DecodeValue(rx, bits, decode[0], decode[1]);
    y = DecodeValue(ry, bits, decode[2], decode[3]);
    return true;
}

bool ReadComponents(TBitReader& reader, int bits, int count, const std::vector<double>& decode,
                    std::vector<double>& components)
{
    components.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        std::uint64_t raw = 0;
        if (!reader.Read(bits, raw))
            return false;
        components[size_t(i)] = DecodeValue(raw, bits, decode[size_t(4 + 2 * i)], decode[size_t(5 + 2 * i)]);
    }
    return true;
}

// Where the points of a patch, in the order the data gives them, lie in the 4 × 4 grid.
constexpr int PatchGridIndex[16] = {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 5, 6, 10, 9};

} // namespace

bool TPDFMeshShading::ReadShading(TPDFDictionary* dictionary, TPDFStream* stream)
{
    if (!stream || !TPDFCustomShading::ReadShading(dictionary, stream))
        return false;
    // A mesh's function maps one parameter to the colour.
    for (const TPDFCustomFunctionPtr& function : FFunctions)
        if (function->GetDomainCount() > 1)
            return false;
    const std::string data = stream->GetUncompressedData();
    return Decode(dictionary, data);
}

bool TPDFMeshShading::ReadLayout(TPDFDictionary* dictionary, bool needsFlag, TLayout& layout) const
{
    auto integer = [&](std::string_view key) {
        TPDFBase* value = dictionary->GetObject(key);
        return value && (value->GetObjectType() == otInteger || value->GetObjectType() == otDouble)
                   ? value->GetIntegerValue()
                   : 0;
    };
    layout.BitsPerCoordinate = integer("BitsPerCoordinate");
    layout.BitsPerComponent = integer("BitsPerComponent");
    layout.BitsPerFlag = needsFlag ? integer("BitsPerFlag") : 0;
    const int coordinateBits[] = {1, 2, 4, 8, 12, 16, 24, 32};
    const int componentBits[] = {1, 2, 4, 8, 12, 16};
    if (std::find(std::begin(coordinateBits), std::end(coordinateBits), layout.BitsPerCoordinate) == std::end(coordinateBits) ||
        std::find(std::begin(componentBits), std::end(componentBits), layout.BitsPerComponent) == std::end(componentBits))
        return false;
    if (needsFlag && layout.BitsPerFlag != 2 && layout.BitsPerFlag != 4 && layout.BitsPerFlag != 8)
        return false;
    layout.ComponentCount = GetHasFunction() ? 1 : (FColorSpace ? FColorSpace->GetComponentCount() : 0);
    if (layout.ComponentCount < 1 || layout.ComponentCount > TPDFCustomColorSpace::MaxComponentCount)
        return false;
    layout.Decode = ReadNumbers(dictionary, "Decode");
    return layout.Decode.size() >= size_t(4 + 2 * layout.ComponentCount);
}

std::array<float, 3> TPDFMeshShading::ToVertexColor(const std::vector<double>& components) const
{
    if (GetHasFunction())
        return {static_cast<float>(components.empty() ? 0.0 : components[0]), 0, 0};
    const std::uint32_t rgb = GetColor(components);
    return {float((rgb >> 16) & 0xFF) / 255, float((rgb >> 8) & 0xFF) / 255, float(rgb & 0xFF) / 255};
}

// ---------------------------------------------------------------------------------------
// Type 4: each vertex carries a flag saying which edge of the previous triangle it extends.

bool TPDFFreeFormMeshShading::Decode(TPDFDictionary* dictionary, const std::string& data)
{
    TLayout layout;
    if (!ReadLayout(dictionary, true, layout))
        return false;
    TBitReader reader(data);
    std::vector<double> components;
    std::vector<TPDFMeshVertex> pending;
    TPDFMeshTriangle last;
    bool haveLast = false;
    while (FTriangles.size() < MaxTriangleCount) {
        std::uint64_t flag = 0;
        TPDFMeshVertex vertex;
        if (!reader.Read(layout.BitsPerFlag, flag) ||
            !ReadPoint(reader, layout.BitsPerCoordinate, layout.Decode, vertex.X, vertex.Y) ||
            !ReadComponents(reader, layout.BitsPerComponent, layout.ComponentCount, layout.Decode, components))
            break;
        reader.Align();
        vertex.Color = ToVertexColor(components);
        // Only the low two bits of a flag count.
        flag &= 3;
        if (!pending.empty() || flag == 0 || !haveLast) {
            // A new triangle: this vertex and the next two, whatever their flags say.
            pending.push_back(vertex);
            if (pending.size() == 3) {
                last = {pending[0], pending[1], pending[2]};
                FTriangles.push_back(last);
                haveLast = true;
                pending.clear();
            }
            continue;
        }
        last = flag == 1 ? TPDFMeshTriangle{last[1], last[2], vertex} : TPDFMeshTriangle{last[0], last[2], vertex};
        FTriangles.push_back(last);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Type 5: rows of vertices, each row joined to the next by two triangles per column.

bool TPDFLatticeFormMeshShading::Decode(TPDFDictionary* dictionary, const std::string& data)
{
    TLayout layout;
    if (!ReadLayout(dictionary, false, layout))
        return false;
    TPDFBase* perRow = dictionary->GetObject("VerticesPerRow");
    if (!perRow || (perRow->GetObjectType() != otInteger && perRow->GetObjectType() != otDouble))
        return false;
    const double columns = perRow->GetDoubleValue();
    // A row longer than the data could hold is a damaged count; one above the triangle cap
    // could never be drawn whole.
    if (!(columns >= 2) || columns > double(MaxTriangleCount) || columns > double(data.size()) * 8)
        return false;
    const size_t count = static_cast<size_t>(columns);
    TBitReader reader(data);
    std::vector<double> components;
    std::vector<TPDFMeshVertex> previous, current;
    current.reserve(count);
    while (FTriangles.size() < MaxTriangleCount) {
        TPDFMeshVertex vertex;
        if (!ReadPoint(reader, layout.BitsPerCoordinate, layout.Decode, vertex.X, vertex.Y) ||
            !ReadComponents(reader, layout.BitsPerComponent, layout.ComponentCount, layout.Decode, components))
            break;
        reader.Align();
        vertex.Color = ToVertexColor(components);
        current.push_back(vertex);
        if (current.size() < count)
            continue;
        if (!previous.empty()) {
            for (size_t i = 0; i + 1 < count && FTriangles.size() + 2 <= MaxTriangleCount; ++i) {
                FTriangles.push_back({previous[i], previous[i + 1], current[i]});
                FTriangles.push_back({previous[i + 1], current[i + 1], current[i]});
            }
        }
        previous.swap(current);
        current.clear();
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Types 6 and 7: patches of twelve or sixteen points; a patch with a non-zero flag shares
// an edge (four points, two colours) with the one before it.

bool TPDFPatchMeshShading::Decode(TPDFDictionary* dictionary, const std::string& data)
{
    TLayout layout;
    if (!ReadLayout(dictionary, true, layout))
        return false;
    const int pointCount = FTensor ? 16 : 12;
    TBitReader reader(data);
    std::vector<double> components;
    std::array<TPDFMeshPatch::TPoint, 16> previousPoints{};
    std::array<std::array<float, 3>, 4> previousColors{};
    bool havePrevious = false;
    while (FPatches.size() < MaxPatchCount) {
        std::uint64_t flag = 0;
        if (!reader.Read(layout.BitsPerFlag, flag))
            break;
        flag &= 3;
        std::array<TPDFMeshPatch::TPoint, 16> points{};
        std::array<std::array<float, 3>, 4> colors{};
        int firstPoint = 0, firstColor = 0;
        if (flag != 0) {
            for (int i = 0; i < 4; ++i)
                points[size_t(i)] = previousPoints[size_t((int(flag) * 3 + i) % 12)];
            colors[0] = previousColors[size_t(flag % 4)];
            colors[1] = previousColors[size_t((flag + 1) % 4)];
            firstPoint = 4;
            firstColor = 2;
        }
        bool complete = true;
        for (int i = firstPoint; i < pointCount && complete; ++i)
            complete = ReadPoint(reader, layout.BitsPerCoordinate, layout.Decode, points[size_t(i)].X, points[size_t(i)].Y);
        for (int i = firstColor; i < 4 && complete; ++i) {
            complete = ReadComponents(reader, layout.BitsPerComponent, layout.ComponentCount, layout.Decode, components);
            if (complete)
                colors[size_t(i)] = ToVertexColor(components);
        }
        if (!complete)
            break;
        // A patch that continues none cannot be placed; the data after it still can.
        const bool placed = flag == 0 || havePrevious;
        previousPoints = points;
        previousColors = colors;
        havePrevious = placed;
        if (!placed)
            continue;

        TPDFMeshPatch patch;
        for (int i = 0; i < pointCount; ++i)
            patch.Points[size_t(PatchGridIndex[i])] = points[size_t(i)];
        if (!FTensor) {
            // The inner points that make a tensor-product patch of the Coons patch: from the
            // corner c, its two neighbours a and b on the edges, the far corners d and e of
            // those edges, the points f and g next to them, and the opposite corner o.
            auto& p = patch.Points;
            auto at = [&](int i, int j) -> TPDFMeshPatch::TPoint& { return p[size_t(4 * i + j)]; };
            auto inner = [&](int ci, int cj, int ai, int aj, int bi, int bj, int di, int dj, int ei, int ej, int fi,
                             int fj, int gi, int gj, int oi, int oj) {
                TPDFMeshPatch::TPoint result;
                result.X = (-4 * at(ci, cj).X + 6 * (at(ai, aj).X + at(bi, bj).X) - 2 * (at(di, dj).X + at(ei, ej).X) +
                            3 * (at(fi, fj).X + at(gi, gj).X) - at(oi, oj).X) / 9;
                result.Y = (-4 * at(ci, cj).Y + 6 * (at(ai, aj).Y + at(bi, bj).Y) - 2 * (at(di, dj).Y + at(ei, ej).Y) +
                            3 * (at(fi, fj).Y + at(gi, gj).Y) - at(oi, oj).Y) / 9;
                return result;
            };
            at(1, 1) = inner(0, 0, 0, 1, 1, 0, 0, 3, 3, 0, 3, 1, 1, 3, 3, 3);
            at(1, 2) = inner(0, 3, 0, 2, 1, 3, 0, 0, 3, 3, 3, 2, 1, 0, 3, 0);
            at(2, 1) = inner(3, 0, 3, 1, 2, 0, 3, 3, 0, 0, 0, 1, 2, 3, 0, 3);
            at(2, 2) = inner(3, 3, 3, 2, 2, 3, 3, 0, 0, 3, 0, 2, 2, 0, 0, 0);
        }
        patch.Colors = colors;
        FPatches.push_back(patch);
    }
    return true;
}

} // namespace quillan
