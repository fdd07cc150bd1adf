#pragma once

#include "pdf/content/images/PDFImageInfo.h"
#include "pdf/base/PDFColor.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFResources;
class TPDFStream;
class TPDFCustomColorSpaceTransformation;

// An engine object that carries a stream of the document (colour spaces, page contents,
// XObjects).
class TPDFStreamObject : public TPDFObject {
public:
    // Besides the base reading, takes the stream of the dictionary's own object number.
    void Read(TPDFReaderDictionary* dictionary) override;
    // The stream's decoded bytes; empty without a stream.
    virtual std::string GetData();

    TPDFPtr<TPDFStream> FStream;
};

// Makes the image transformation of a family for one conversion.
using TPDFColorSpaceTransformationClass = std::unique_ptr<TPDFCustomColorSpaceTransformation> (*)(const TPDFImageInfo& info);

// Raised while reading a colour space whose base or alternate cannot be made (unknown name,
// nesting that refers back to itself): Parse turns it into "no colour space".
class EPDFColorSpaceUnavailable : public EPDFException {
public:
    EPDFColorSpaceUnavailable() : EPDFException("colour space unavailable") {}
};

// Base of every colour space family. Built once, read-only afterwards, shared by reference.
class TPDFCustomColorSpace : public TPDFStreamObject {
public:
    // Colour spaces nest through bases and alternates; real files need two or three levels.
    // Deeper nesting is a loop in the file (an array that names itself) or an attack.
    static constexpr int MaxNestingDepth = 16;
    // Colour spaces with more components are not read (the format allows 32 colorants).
    static constexpr int MaxComponentCount = 32;
    // Images with more pixels are not converted: they would need gigabytes of memory.
    static constexpr int64_t MaxImagePixelCount = int64_t{1} << 27;

    // The colour space an object stands for: a reference, a name or string (registered family
    // or resource name), or an array. None for unknown names, arrays not starting with a name,
    // and nesting that does not end. Format errors raise EPDFAbortException; an array with
    // too few elements raises EPDFIndexError.
    static TPDFPtr<TPDFCustomColorSpace> Parse(TPDFDocumentRepository* repository, TPDFBase* object,
                                               TPDFResources* resources);
    // A fresh instance of the family registered under the name, else the resources' colour
    // space of that name, else none.
    static TPDFPtr<TPDFCustomColorSpace> CreateColorSpace(std::string_view name, TPDFResources* resources);

    // Reads the array stored under FName in the dictionary, when CanRead accepts its size.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    // One range per component that maps samples to themselves (0..1 for most families).
    virtual std::vector<TPDFRange> CreateDefaultDecodeArray(int bitsPerComponent) const;
    virtual int GetComponentCount() const { return FComponentCount; }
    // The image transformation of the device families; none for the others.
    virtual TPDFColorSpaceTransformationClass GetTransformationClass() const { return nullptr; }
    // Whether an array of that many elements can be read.
    virtual bool CanRead(int size) const;
    // Raises a format error when the component count is outside 1..MaxComponentCount.
    virtual void CheckComponentCount();
    // Reads the family's array (its first element is the family name).
    virtual void DoRead(TPDFArray* array);
    // The single-colour path.
    virtual std::vector<double> Transform(const std::vector<double>& components);
    // The image path for samples already decoded; the info's colour key mask applies.
    virtual TPDFColorSpaceTransformResult Transform(const TPDFImageInfo& info);

    // The colour with the transformed components and the same pattern.
    TPDFPtr<TPDFColor> Transform(const TPDFColor& color);
    // The entry for images: the image's Decode array applied when it is not the default one,
    // the colour key mask taken from the samples as stored.
    TPDFColorSpaceTransformResult Transform(const TPDFImageInfo& image, const std::vector<TPDFRange>& decode);

    // True when decode has as many ranges as the default array and differs from it.
    bool NeedDataDecoding(const std::vector<TPDFRange>& decode, int bitsPerComponent) const;
    // The samples mapped through decode (1, 2, 4 and 8 bits; other depths are returned as
    // they are).
    std::string DecodeData(const std::string& data, const TPDFImageInfo& image,
                           const std::vector<TPDFRange>& decode) const;

    TPDFCustomColorSpace* GetAlternateColorSpace() const { return FAlternateColorSpace.Get(); }
    void SetAlternateColorSpace(TPDFCustomColorSpace* colorSpace) { PDFChangeValue(colorSpace, FAlternateColorSpace); }
    void SetComponentCount(int count) { FComponentCount = count; }
    const std::string& GetName() const { return FName; }

    // For Separation the colorant name.
    std::string FName;
    // The base of Indexed and Pattern, the alternate of ICCBased, Separation and DeviceN.
    TPDFPtr<TPDFCustomColorSpace> FAlternateColorSpace;
    int FComponentCount = 0;

protected:
    // The object itself, or what a reference leads to (through this space's repository).
    TPDFBasePtr Resolve(TPDFBase* object) const;
    // A base or alternate inside an array: parsed without resources; raises
    // EPDFColorSpaceUnavailable when there is none.
    TPDFPtr<TPDFCustomColorSpace> ParseNested(TPDFBase* object) const;
    // The element resolved as a dictionary (a stream gives its dictionary); none otherwise.
    TPDFPtr<TPDFDictionary> ResolveDictionary(TPDFBase* object) const;
};

using TPDFCustomColorSpacePtr = TPDFPtr<TPDFCustomColorSpace>;

} // namespace quillan
