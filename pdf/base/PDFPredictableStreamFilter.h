#pragma once

#include "PDFStreamFilter.h"

#include <cstdint>

namespace quillan {

// A decompressing filter (Flate, LZW) whose output may be predicted row by row, TIFF or
// PNG style, as told by Predictor, Colors, Columns and BitsPerComponent.
class TPDFPredictableStreamFilter : public TPDFCustomStreamFilter {
public:
    void Initialize(TPDFBase* parameters) override;

protected:
    virtual void DoInitialize(TPDFDictionary* dictionary);
    // The decompression proper, before any prediction is undone.
    virtual void PerformDecode(std::string_view data, std::string& result) = 0;
    void DoDecode(std::string_view data, std::string& result) final;

    uint8_t FPredictor = 1;
    uint32_t FColors = 1;
    uint32_t FColumns = 1;
    int32_t FBitsPerComponent = 8;

private:
    void ApplyPredictor(std::string& data) const;
};

} // namespace quillan
