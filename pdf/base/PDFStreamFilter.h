#pragma once

#include "pdf/common/PDFReferencedObject.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace quillan {

class TPDFBase;
class TPDFDictionary;

// No decoder produces more than the cap in force, by default this many bytes: a tiny stream
// that would expand beyond it (a decompression bomb, or hostile predictor parameters) is cut
// at the cap and treated like a damaged stream whose intact beginning is kept.
inline constexpr size_t PDFDefaultMaxFilterOutput = size_t{256} * 1024 * 1024;
size_t PDFGetMaxFilterOutput();
// Sets the cap for the whole process; tests lower it to see bombs cut without decoding a
// quarter of a gigabyte.
void PDFSetMaxFilterOutput(size_t limit);

enum TPDFPixelFormat : uint8_t {
    pfUnknown = 0, // the layout follows the image's colour space
    pfGray1bit = 1,
    pfGray8bit = 2,
    pfArgb24bpp = 3,
    pfArgb32bpp = 4,
};

struct TPDFDocumentDecodedImageData {
    std::string Data;
    TPDFPixelFormat Format = pfUnknown;
    // The size of the pixels in Data when the decoder reduced the image while decoding (a
    // photo drawn small); 0 when they have the size the image declares.
    int32_t Width = 0;
    int32_t Height = 0;
    // The opacity the data carry themselves (a JPEG 2000 alpha channel), one byte per pixel
    // of Data; empty when they carry none.
    std::string Alpha;
    // The depth the samples were coded with when the decoder widened them to whole bytes (a
    // JPEG 2000 codestream of fewer bits); 0 when Data holds them as coded.
    int32_t CodedBitsPerComponent = 0;
};

// What an image decoder may use: the size the image will be shown at, in device pixels
// (decoders that can reduce while decoding stop at the smallest size that still covers it; 0
// asks for the full size), and the bytes the samples take at full size, so that plain filters
// can size their output once.
struct TPDFImageDecodeHints {
    uint32_t Width = 0;
    uint32_t Height = 0;
    size_t ExpectedSize = 0;
    // The image's Decode array inverts every component. JPEG data written with Adobe's marker
    // store ink inverted; a writer that knows it says so with such an array, so the samples
    // are then delivered as stored, for the array alone to turn back.
    bool DecodeInverts = false;
};

// The power of two (1 up to maxFactor) by which an image of width × height can be reduced
// while still covering the target in both directions; 1 without a target.
uint32_t PDFChooseImageReduction(int32_t width, int32_t height, TPDFImageDecodeHints target, uint32_t maxFactor = 32);

// Receives a decoder's output piece by piece, so that a reader can use it as it comes (an
// image reduced row by row) instead of holding all of it.
class IPDFByteSink {
public:
    virtual ~IPDFByteSink() = default;
    // False when the sink wants no more: the decoder then stops.
    virtual bool Write(const uint8_t* bytes, size_t count) = 0;
};

// Collects the pieces into a string.
class TPDFStringByteSink final : public IPDFByteSink {
public:
    explicit TPDFStringByteSink(std::string& target) : FTarget(target) {}
    bool Write(const uint8_t* bytes, size_t count) override
    {
        FTarget.append(reinterpret_cast<const char*>(bytes), count);
        return true;
    }

private:
    std::string& FTarget;
};

// One decoding step of a stream's filter chain.
class TPDFCustomStreamFilter : public TPDFReferencedObject {
public:
    // Reads the filter's parameters; anything that is not a dictionary (none, null, another
    // kind) means "no parameters".
    virtual void Initialize(TPDFBase* parameters);

    virtual std::string_view GetName() const = 0;
    virtual std::string_view GetShortName() const = 0;

    // Decodes the last filter of an image stream into pixels. Plain filters decode as usual
    // and leave the layout to the image's colour space.
    virtual TPDFDocumentDecodedImageData DecodeImageData(std::string_view data, int32_t width, int32_t componentCount,
                                                         int32_t height, TPDFImageDecodeHints target = {});

    // A format error inside the decoder yields empty data; any other error propagates.
    // expectedSize, when known, lets the decoder allocate its output once.
    std::string Decode(std::string_view data, size_t expectedSize = 0);
    // The same output as Decode, handed to the sink as it is produced (decoders that cannot
    // produce it piece by piece hand it over whole); a format error hands over nothing.
    virtual void DecodeTo(std::string_view data, IPDFByteSink& sink, size_t expectedSize = 0);
    // The decoder lays pixels out itself in DecodeImageData (JPEG, JPEG 2000): its output is
    // not the image's packed samples.
    virtual bool DecodesToPixels() const { return false; }

protected:
    virtual void DoDecode(std::string_view data, std::string& result) = 0;
};

using TPDFStreamFilterPtr = TPDFPtr<TPDFCustomStreamFilter>;

// Any name the registry does not know (the crypt filter included): the data pass unchanged.
class TPDFUnknownStreamFilter : public TPDFCustomStreamFilter {
public:
    static constexpr std::string_view ClassName = "";
    static constexpr std::string_view ClassShortName = "_";

    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

protected:
    void DoDecode(std::string_view data, std::string& result) override;
};

// What the registry knows of a filter class: its names and how to make an instance.
struct TPDFStreamFilterClass {
    std::string_view Name;
    std::string_view ShortName;
    TPDFCustomStreamFilter* (*Create)() = nullptr;

    friend bool operator==(const TPDFStreamFilterClass&, const TPDFStreamFilterClass&) = default;
};

// The descriptor of a filter class T that declares ClassName and ClassShortName.
template <class T>
TPDFStreamFilterClass PDFStreamFilterClass()
{
    return {T::ClassName, T::ClassShortName, []() -> TPDFCustomStreamFilter* { return new T(); }};
}

// Maps filter names and their abbreviations (case-sensitively) to filter classes.
class TPDFStreamFilterFactory {
public:
    // The shared registry, made with the built-in filters on first use.
    static TPDFStreamFilterFactory& Instance();

    // Adds the class under its name and, when different, its abbreviation; a name that is
    // already registered keeps its first class.
    void RegisterFilter(const TPDFStreamFilterClass& filterClass);
    // Removes the names under which this very class is registered.
    void UnregisterFilter(const TPDFStreamFilterClass& filterClass);

    // An initialised instance of the class registered under the name; an unknown name gives
    // the pass-through filter. Parameters the filter cannot accept raise EPDFAbortException.
    TPDFStreamFilterPtr CreateFilter(std::string_view name, TPDFBase* parameters);

private:
    TPDFStreamFilterFactory();

    std::mutex FLock;
    std::map<std::string, TPDFStreamFilterClass, std::less<>> FClasses;
};

TPDFStreamFilterPtr PDFCreateStreamFilter(std::string_view name, TPDFBase* parameters);

// The parameters as a dictionary, or none when they are anything else.
TPDFDictionary* PDFFilterParametersDictionary(TPDFBase* parameters);

} // namespace quillan
