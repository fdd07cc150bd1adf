#pragma once

#include "PDFShading.h"

#include <array>
#include <string>
#include <vector>

namespace quillan {

// A vertex of a mesh in shading space with its colour: the parameter t in Color[0] when the
// shading has functions, else red, green and blue in 0…1.
struct TPDFMeshVertex {
    double X = 0;
    double Y = 0;
    std::array<float, 3> Color{};
};

using TPDFMeshTriangle = std::array<TPDFMeshVertex, 3>;

// A tensor-product patch: Points[4 * i + j] is the control point of row i (along u) and
// column j (along v); Colors are those of the corners (u, v) = (0, 0), (0, 1), (1, 1), (1, 0).
struct TPDFMeshPatch {
    struct TPoint {
        double X = 0;
        double Y = 0;
    };
    std::array<TPoint, 16> Points{};
    std::array<std::array<float, 3>, 4> Colors{};
};

// Shadings whose geometry is read from their stream: triangle meshes (types 4, 5) and
// patch meshes (types 6, 7). The data is decoded once, when the shading is read; what does
// not fill a whole triangle or patch at the end is left out.
class TPDFMeshShading : public TPDFCustomShading {
public:
    // Beyond these the rest of the data is left out: they bound the memory one shading
    // takes (about 50 MB for either, far beyond any real mesh) and its drawing time.
    static constexpr size_t MaxTriangleCount = size_t(1) << 19;
    static constexpr size_t MaxPatchCount = size_t(1) << 17;

    bool IsFunctionRequired() const override { return false; }
    bool GetHasFunction() const { return !FFunctions.empty(); }

    // Types 4 and 5.
    std::vector<TPDFMeshTriangle> FTriangles;
    // Types 6 and 7.
    std::vector<TPDFMeshPatch> FPatches;

protected:
    bool ReadShading(TPDFDictionary* dictionary, TPDFStream* stream) override;
    // Decodes the stream data; false when the entries that describe it are unusable.
    virtual bool Decode(TPDFDictionary* dictionary, const std::string& data) = 0;

    // What the entries say about the packing of the data.
    struct TLayout {
        int BitsPerCoordinate = 0;
        int BitsPerComponent = 0;
        int BitsPerFlag = 0;
        // The components per vertex: 1 with functions, else the colour space's count.
        int ComponentCount = 0;
        std::vector<double> Decode;
    };
    bool ReadLayout(TPDFDictionary* dictionary, bool needsFlag, TLayout& layout) const;
    // The stored colour of decoded components: t, or the colour in RGB.
    std::array<float, 3> ToVertexColor(const std::vector<double>& components) const;
};

class TPDFFreeFormMeshShading : public TPDFMeshShading {
public:
    int GetShadingType() const override { return 4; }

protected:
    bool Decode(TPDFDictionary* dictionary, const std::string& data) override;
};

class TPDFLatticeFormMeshShading : public TPDFMeshShading {
public:
    int GetShadingType() const override { return 5; }

protected:
    bool Decode(TPDFDictionary* dictionary, const std::string& data) override;
};

// Coons patches (type 6, twelve points each) and tensor-product patches (type 7, sixteen).
class TPDFPatchMeshShading : public TPDFMeshShading {
public:
    explicit TPDFPatchMeshShading(bool tensor) : FTensor(tensor) {}
    int GetShadingType() const override { return FTensor ? 7 : 6; }

protected:
    bool Decode(TPDFDictionary* dictionary, const std::string& data) override;

private:
    bool FTensor;
};

} // namespace quillan
