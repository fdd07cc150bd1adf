#pragma once

#include "PDFPredictableStreamFilter.h"

namespace quillan {

// zlib-wrapped deflate data, then the predictor.
class TPDFFlateStreamFilter : public TPDFPredictableStreamFilter {
public:
    static constexpr std::string_view ClassName = "FlateDecode";
    static constexpr std::string_view ClassShortName = "Fl";

    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

protected:
    // A damaged or truncated stream yields the bytes inflated before the damage.
    void PerformDecode(std::string_view data, std::string& result) override;
    void PerformDecodeTo(std::string_view data, IPDFByteSink& sink) override;
};

} // namespace quillan
