#pragma once

#include "PDFBase.h"

namespace quillan {

class TPDFColor;

// The dictionary of a loaded file: its getters see through indirect references by asking the
// document's repository; the TryGet family does not.
class TPDFReaderDictionary : public TPDFDictionary {
public:
    explicit TPDFReaderDictionary(TPDFCustomRepository* repository = nullptr) : FRepository(repository) {}

    TPDFBase* ResolveValue(TPDFBase* value) const override;

    TPDFReaderDictionary* GetDictionary(std::string_view key) const;
    bool TryGetDictionary(std::string_view key, TPDFDictionary*& value) const;
    // The stored object's number; PDFInvalidValue when the key is missing or the number is 0.
    int32_t GetObjectNumber(std::string_view key) const;
    // An array of 1, 3 or 4 numbers, each clipped to 0..1; other lengths give none.
    TPDFPtr<TPDFColor> GetColor(std::string_view key) const;

    TPDFCustomRepository* GetRepository() const { return FRepository; }

private:
    // Not counted: the repository owns the objects that hold this dictionary.
    TPDFCustomRepository* FRepository;
};

} // namespace quillan
