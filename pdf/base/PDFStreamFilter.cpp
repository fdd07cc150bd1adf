#include "PDFStreamFilter.h"

#include <algorithm>
#include <atomic>

#include "PDFASCIIStreamFilters.h"
#include "PDFBase.h"
#include "pdf/common/PDFExceptions.h"
#include "PDFFlateStreamFilter.h"
#include "PDFImageStreamFilters.h"
#include "PDFLZWStreamFilter.h"
#include "PDFRunLengthDecodeFilter.h"
#include "PDFUtils.h"

namespace quillan {

namespace {

std::atomic<size_t> MaxFilterOutput{PDFDefaultMaxFilterOutput};

} // namespace

size_t PDFGetMaxFilterOutput()
{
    return MaxFilterOutput.load(std::memory_order_relaxed);
}

void PDFSetMaxFilterOutput(size_t limit)
{
    MaxFilterOutput.store(limit, std::memory_order_relaxed);
}

void TPDFCustomStreamFilter::Initialize(TPDFBase* /*parameters*/)
{
}

uint32_t PDFChooseImageReduction(int32_t width, int32_t height, TPDFImageDecodeHints target, uint32_t maxFactor)
{
    if (width <= 0 || height <= 0 || target.Width == 0 || target.Height == 0)
        return 1;
    uint32_t factor = 1;
    // Rounding up as the decoders do: a reduced side is ceil(side / factor).
    while (factor * 2 <= maxFactor && (static_cast<uint32_t>(width) + factor * 2 - 1) / (factor * 2) >= target.Width &&
           (static_cast<uint32_t>(height) + factor * 2 - 1) / (factor * 2) >= target.Height)
        factor *= 2;
    return factor;
}

TPDFDocumentDecodedImageData TPDFCustomStreamFilter::DecodeImageData(std::string_view data, int32_t /*width*/,
                                                                     int32_t /*componentCount*/, int32_t /*height*/,
                                                                     TPDFImageDecodeHints hints)
{
    TPDFDocumentDecodedImageData result;
    result.Data = Decode(data, hints.ExpectedSize);
    return result;
}

std::string TPDFCustomStreamFilter::Decode(std::string_view data, size_t expectedSize)
{
    // The expected size only saves reallocations, and it comes from the file (an image's
    // width times height): no more is reserved than the data could expand to, deflate's
    // limit of about 1032 times being the widest of the common filters. A tiny stream under
    // an absurd declared size must not allocate that size up front.
    constexpr size_t MaxTrustedExpansion = 1032;
    const size_t cap = PDFGetMaxFilterOutput();
    const size_t plausible = data.size() > cap / MaxTrustedExpansion ? cap : data.size() * MaxTrustedExpansion;
    std::string result;
    result.reserve(std::min({expectedSize, plausible, cap}));
    try {
        DoDecode(data, result);
    } catch (const EPDFAbortException&) {
        return {};
    }
    return result;
}

void TPDFCustomStreamFilter::DecodeTo(std::string_view data, IPDFByteSink& sink, size_t expectedSize)
{
    const std::string result = Decode(data, expectedSize);
    if (!result.empty())
        sink.Write(reinterpret_cast<const uint8_t*>(result.data()), result.size());
}

void TPDFUnknownStreamFilter::DoDecode(std::string_view data, std::string& result)
{
    // Passing data on expands nothing, so the output cap does not apply.
    result.assign(data);
}

TPDFDictionary* PDFFilterParametersDictionary(TPDFBase* parameters)
{
    return dynamic_cast<TPDFDictionary*>(parameters);
}

TPDFStreamFilterFactory::TPDFStreamFilterFactory()
{
    RegisterFilter(PDFStreamFilterClass<TPDFUnknownStreamFilter>());
    RegisterFilter(PDFStreamFilterClass<TPDFFlateStreamFilter>());
    RegisterFilter(PDFStreamFilterClass<TPDFLZWStreamFilter>());
    RegisterFilter(PDFStreamFilterClass<TPDFASCIIHexDecodeFilter>());
    RegisterFilter(PDFStreamFilterClass<TPDFASCII85DecodeFilter>());
    RegisterFilter(PDFStreamFilterClass<TPDFRunLengthDecodeFilter>());
    RegisterFilter(PDFStreamFilterClass<TPDFDCTDecodeFilter>());
    RegisterFilter(PDFStreamFilterClass<TPDFCCITTFaxDecodeFilter>());
    RegisterFilter(PDFStreamFilterClass<TPDFJBIG2DecodeFilter>());
    RegisterFilter(PDFStreamFilterClass<TPDFJPXDecodeFilter>());
}

TPDFStreamFilterFactory& TPDFStreamFilterFactory::Instance()
{
    static TPDFStreamFilterFactory instance;
    return instance;
}

void TPDFStreamFilterFactory::RegisterFilter(const TPDFStreamFilterClass& filterClass)
{
    if (!filterClass.Create)
        return;
    std::lock_guard lock(FLock);
    FClasses.try_emplace(std::string(filterClass.Name), filterClass);
    if (filterClass.ShortName != filterClass.Name)
        FClasses.try_emplace(std::string(filterClass.ShortName), filterClass);
}

void TPDFStreamFilterFactory::UnregisterFilter(const TPDFStreamFilterClass& filterClass)
{
    std::lock_guard lock(FLock);
    for (std::string_view name : {filterClass.Name, filterClass.ShortName}) {
        auto found = FClasses.find(name);
        if (found != FClasses.end() && found->second == filterClass)
            FClasses.erase(found);
    }
}

TPDFStreamFilterPtr TPDFStreamFilterFactory::CreateFilter(std::string_view name, TPDFBase* parameters)
{
    TPDFCustomStreamFilter* (*create)() = nullptr;
    {
        std::lock_guard lock(FLock);
        auto found = FClasses.find(name);
        if (found != FClasses.end())
            create = found->second.Create;
    }
    TPDFStreamFilterPtr filter(create ? create() : new TPDFUnknownStreamFilter());
    try {
        filter->Initialize(parameters);
    } catch (const EPDFConvertError&) {
        // A parameter of a kind that cannot be read (a name where a number belongs) makes
        // the parameters unusable, which is a format error of this filter like any other.
        TPDFUtils::Abort();
    }
    return filter;
}

TPDFStreamFilterPtr PDFCreateStreamFilter(std::string_view name, TPDFBase* parameters)
{
    return TPDFStreamFilterFactory::Instance().CreateFilter(name, parameters);
}

} // namespace quillan
