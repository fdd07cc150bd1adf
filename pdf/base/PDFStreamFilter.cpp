#include "PDFStreamFilter.h"

#include "PDFASCIIStreamFilters.h"
#include "PDFBase.h"
#include "pdf/common/PDFExceptions.h"
#include "PDFFlateStreamFilter.h"
#include "PDFImageStreamFilters.h"
#include "PDFLZWStreamFilter.h"
#include "PDFRunLengthDecodeFilter.h"
#include "PDFUtils.h"

namespace quillan {

void TPDFCustomStreamFilter::Initialize(TPDFBase* /*parameters*/)
{
}

TPDFDocumentDecodedImageData TPDFCustomStreamFilter::DecodeImageData(std::string_view data, int32_t /*width*/,
                                                                     int32_t /*componentCount*/, int32_t /*height*/)
{
    return {Decode(data), pfUnknown};
}

std::string TPDFCustomStreamFilter::Decode(std::string_view data)
{
    std::string result;
    try {
        DoDecode(data, result);
    } catch (const EPDFAbortException&) {
        return {};
    }
    return result;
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
