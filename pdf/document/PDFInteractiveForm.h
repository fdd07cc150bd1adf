#pragma once

#include "PDFObject.h"
#include "pdf/base/PDFReaderDictionary.h"

#include <string>

namespace quillan {

// The document's interactive form (the catalog's AcroForm): what every field inherits.
class TPDFInteractiveForm : public TPDFObject {
public:
    std::string GetTypeName() const override { return "AcroForm"; }
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    // DR, the resources the fields' default appearances name; none without them.
    TPDFPtr<TPDFReaderDictionary> FResources;
    // Viewers build every field's appearance anew.
    bool FNeedAppearances = false;
    int32_t FSignatureFlags = 0;
    // DA and Q, for fields that set neither.
    std::string FDefaultAppearance;
    int32_t FQuadding = 0;
};

} // namespace quillan
