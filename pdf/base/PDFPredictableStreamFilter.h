#pragma once

#include "PDFStreamFilter.h"

#include <cstdint>

namespace quillan {

// The longest predicted row accepted, in bytes. Rows are image or cross-reference rows: 4 MiB
// holds over half a million 16-bit RGBA pixels, beyond any real writer's image, while a
// hostile Columns (2^31) would otherwise set the size of every buffer the decoder makes.
// Parameters that describe a longer row are refused before anything is decoded.
inline constexpr uint64_t PDFMaxPredictorRowSize = uint64_t{4} * 1024 * 1024;

// A decompressing filter (Flate, LZW) whose output may be predicted row by row, TIFF or
// PNG style, as told by Predictor, Colors, Columns and BitsPerComponent.
class TPDFPredictableStreamFilter : public TPDFCustomStreamFilter {
public:
    void Initialize(TPDFBase* parameters) override;
    // Decompresses and undoes the prediction row by row as the data come.
    void DecodeTo(std::string_view data, IPDFByteSink& sink, size_t expectedSize = 0) override;

protected:
    virtual void DoInitialize(TPDFDictionary* dictionary);
    // The decompression proper, before any prediction is undone.
    virtual void PerformDecode(std::string_view data, std::string& result) = 0;
    // The same, handed on piece by piece; by default PerformDecode's output at once.
    virtual void PerformDecodeTo(std::string_view data, IPDFByteSink& sink);
    void DoDecode(std::string_view data, std::string& result) final;

    uint8_t FPredictor = 1;
    uint32_t FColors = 1;
    uint32_t FColumns = 1;
    int32_t FBitsPerComponent = 8;

private:
    void Predict(std::string_view data, IPDFByteSink& sink);
};

} // namespace quillan
