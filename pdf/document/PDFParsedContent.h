#pragma once

#include "pdf/common/PDFReferencedObject.h"

#include <string_view>

namespace quillan {

class TPDFCustomRepository;
class TPDFPage;
class TPDFResources;
struct TPDFExportParameters;

// Content-stream data in the parsed form the content layer gives it. Pages and Type 3 fonts
// keep it so that it is parsed once; only the layer that made it looks inside.
class TPDFParsedContent : public TPDFReferencedObject {
public:
    ~TPDFParsedContent() override = default;
};

using TPDFParsedContentPtr = TPDFPtr<TPDFParsedContent>;

// Parses content-stream data; the content layer provides it to whoever asks a page or a font
// for its content, so that the document model needs no knowledge of operators.
class IPDFContentParser {
public:
    virtual ~IPDFContentParser() = default;
    // Never none and never raises for bad content: what precedes the first malformed
    // construct is kept. The repository may be none (page contents hold no references).
    virtual TPDFParsedContentPtr ParseContent(std::string_view data, TPDFResources* resources,
                                              TPDFCustomRepository* repository) = 0;
};

// What a page draws itself through: a graphics device, a text recogniser.
class IPDFPageExporter {
public:
    virtual ~IPDFPageExporter() = default;
    virtual void Export(TPDFPage* page, const TPDFExportParameters& parameters) = 0;
};

} // namespace quillan
