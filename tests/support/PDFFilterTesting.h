#pragma once

#include "pdf/base/PDFBase.h"
#include "pdf/base/PDFStreamFilter.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quillan::test {

// Decodes data through a filter made by name, as a stream's filter chain would.
inline std::string Decode(std::string_view name, std::string_view data, TPDFBase* parameters = nullptr)
{
    return PDFCreateStreamFilter(name, parameters)->Decode(data);
}

// A decode-parameters dictionary of integer entries.
inline TPDFPtr<TPDFDictionary> Parameters(std::initializer_list<std::pair<const char*, int32_t>> entries)
{
    auto dictionary = MakePDF<TPDFDictionary>();
    for (const auto& [key, value] : entries)
        dictionary->Add(key, value);
    return dictionary;
}

// Lowers the decoders' output cap for the life of the object, so that a test sees a bomb cut
// without decoding the product's quarter of a gigabyte.
class TFilterOutputCap {
public:
    explicit TFilterOutputCap(size_t cap) : FSaved(PDFGetMaxFilterOutput()) { PDFSetMaxFilterOutput(cap); }
    ~TFilterOutputCap() { PDFSetMaxFilterOutput(FSaved); }
    TFilterOutputCap(const TFilterOutputCap&) = delete;
    TFilterOutputCap& operator=(const TFilterOutputCap&) = delete;

private:
    size_t FSaved;
};

} // namespace quillan::test
