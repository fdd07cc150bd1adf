#pragma once

#include "pdf/content/images/PDFImageInfo.h"

#include <memory>
#include <string>

namespace quillan {

// Converts the samples of one image; lives for one conversion.
class TPDFCustomColorSpaceTransformation {
public:
    explicit TPDFCustomColorSpaceTransformation(TPDFImageInfo info) : FInfo(std::move(info)) {}
    virtual ~TPDFCustomColorSpaceTransformation() = default;

    virtual int GetComponentCount() const = 0;
    // data: the samples to convert (FInfo.Data holds them as stored, for the colour key mask).
    virtual TPDFColorSpaceTransformResult Transform(const std::string& data) = 0;

    // Samples as bytes: 8 bits as they are, 16 bits by their high byte, 1, 2 and 4 bits
    // scaled to 0..255; rows start on byte boundaries. Missing samples are 0; other depths
    // give an empty result.
    static std::string UnpackData(const std::string& data, const TPDFImageInfo& info, int componentCount);
    // Bytes per row of packed samples; -1 when the size is absurd.
    static int64_t GetRowSize(const TPDFImageInfo& info, int componentCount);
    // Whether the image's size can be converted at all (positive, not absurd).
    static bool HasValidSize(const TPDFImageInfo& info);
    // The mask of a colour key: 0 for a pixel whose samples (as stored) all lie within
    // their ranges, else 255. Empty when the mask has fewer ranges than components or the
    // depth is not 1, 2, 4, 8 or 16.
    static std::string CreateColorKeyMask(const TPDFImageInfo& info, int componentCount);

    TPDFImageInfo FInfo;
};

class TPDFGrayColorSpaceTransformation : public TPDFCustomColorSpaceTransformation {
public:
    using TPDFCustomColorSpaceTransformation::TPDFCustomColorSpaceTransformation;
    int GetComponentCount() const override { return 1; }
    TPDFColorSpaceTransformResult Transform(const std::string& data) override;
};

class TPDFRGBColorSpaceTransformation : public TPDFCustomColorSpaceTransformation {
public:
    using TPDFCustomColorSpaceTransformation::TPDFCustomColorSpaceTransformation;
    int GetComponentCount() const override { return 3; }
    TPDFColorSpaceTransformResult Transform(const std::string& data) override;
};

class TPDFCMYKColorSpaceTransformation : public TPDFCustomColorSpaceTransformation {
public:
    using TPDFCustomColorSpaceTransformation::TPDFCustomColorSpaceTransformation;
    int GetComponentCount() const override { return 4; }
    TPDFColorSpaceTransformResult Transform(const std::string& data) override;
};

// Replaces indices by their lookup bytes (8-bit samples of the base space).
class TPDFIndexedColorSpaceCustomTransformation : public TPDFCustomColorSpaceTransformation {
public:
    TPDFIndexedColorSpaceCustomTransformation(TPDFImageInfo info, int componentCount, std::string lookupTable,
                                              int maxIndex);
    int GetComponentCount() const override { return FComponentCount; }
    // The base samples, FComponentCount bytes per pixel; FMaskData filled when a colour key
    // of one range is given.
    TPDFColorSpaceTransformResult Transform(const std::string& data) override;

    int FComponentCount;
    std::string FLookupTable;
    std::string FMaskData;
    int FMaxIndex;
    bool FNeedPopulateMaskData = false;
    TPDFRange FTransparentRange;

protected:
    // The index of pixel x in a row of packed indices.
    virtual int GetIndex(const uint8_t* row, int64_t x) const = 0;
};

class TPDFIndexedColorSpaceOneTwoBitTransformation : public TPDFIndexedColorSpaceCustomTransformation {
public:
    using TPDFIndexedColorSpaceCustomTransformation::TPDFIndexedColorSpaceCustomTransformation;

protected:
    int GetIndex(const uint8_t* row, int64_t x) const override;
};

class TPDFIndexedColorSpaceFourBitTransformation : public TPDFIndexedColorSpaceCustomTransformation {
public:
    using TPDFIndexedColorSpaceCustomTransformation::TPDFIndexedColorSpaceCustomTransformation;

protected:
    int GetIndex(const uint8_t* row, int64_t x) const override;
};

class TPDFIndexedColorSpaceEightBitTransformation : public TPDFIndexedColorSpaceCustomTransformation {
public:
    using TPDFIndexedColorSpaceCustomTransformation::TPDFIndexedColorSpaceCustomTransformation;

protected:
    int GetIndex(const uint8_t* row, int64_t x) const override;
};

} // namespace quillan
