#pragma once

#include "pdf/document/PDFObject.h"

#include <string>
#include <vector>

namespace quillan {

class TPDFDocumentRepository;

// A function of the document: m inputs to n outputs. Tint transforms, shading colours and
// transfer functions all evaluate through CreateTransformedComponents.
class TPDFCustomFunction : public TPDFObject {
public:
    // How deeply functions may contain functions (stitching) before the file counts as damaged.
    static constexpr int MaxNestingDepth = 16;
    // How many functions one Parse may read in all, nested ones included, so that shared
    // sub-functions cannot make the work grow exponentially.
    static constexpr int MaxFunctionCount = 4096;
    // Inputs and outputs beyond these are not read: no real function comes near them and the
    // sampled interpolation costs 2^m per evaluation.
    static constexpr int MaxInputCount = 16;
    static constexpr int MaxOutputCount = 64;

    // A function read from an object (reference resolved; dictionary, stream or name "Identity"),
    // or none when the object is no function or is damaged. Never raises.
    static TPDFPtr<TPDFCustomFunction> Parse(TPDFDocumentRepository* repository, TPDFBase* object);

    std::string GetTypeName() const override { return "Functions "; }

    // The function type, -1 for the base.
    virtual int Number() const { return -1; }
    // The number of outputs n.
    virtual int GetRangeCount() const { return static_cast<int>(FRanges.size()); }
    int GetDomainCount() const { return static_cast<int>(FDomain.size()); }
    // Whether the stream data suits the type (a sampled function needs its whole table).
    virtual bool IsValidData(const std::string& data) const;
    // Whether a missing Range is a format error.
    virtual bool NeedCheckEmptyRanges() const { return true; }
    // The outputs for arguments already clipped to the domain.
    virtual std::vector<double> PerformTransformation(const std::vector<double>& arguments);
    using TPDFObject::Read;
    // Reads Domain and Range; subclasses read their own entries after calling this. Format
    // errors raise EPDFAbortException.
    virtual void Read(TPDFDictionary* dictionary, const std::string& data);
    // The entry used by every caller: arguments clipped to Domain, the outputs to Range.
    virtual std::vector<double> CreateTransformedComponents(const std::vector<double>& arguments);

    // Same type, domain, ranges and the type's own data.
    bool IsSame(const TPDFCustomFunction& other) const;

    std::vector<TPDFRange> FDomain;
    std::vector<TPDFRange> FRanges;

protected:
    // The type's own fields compared; other is of the same class.
    virtual bool IsSameData(const TPDFCustomFunction& other) const;
    // Pairs of numbers from the array under key, each ordered so that Min <= Max; an array of
    // odd length drops its last value. Empty when missing.
    std::vector<TPDFRange> ReadRanges(TPDFDictionary* dictionary, const char* key) const;
    // The same for an array already in hand.
    static std::vector<TPDFRange> ReadRanges(TPDFArray* array, bool orderPairs);
};

using TPDFCustomFunctionPtr = TPDFPtr<TPDFCustomFunction>;

// Reads a function held by another function (the sub-functions of a stitching function)
// within the Parse that is running, so that its depth and count limits cover the whole tree.
// Format errors raise.
TPDFCustomFunctionPtr PDFParseNestedFunction(TPDFDocumentRepository* repository, TPDFBase* object);
// Equal lengths and equal pairs within the ordinary tolerance.
bool PDFSameRanges(const std::vector<TPDFRange>& a, const std::vector<TPDFRange>& b);

} // namespace quillan
