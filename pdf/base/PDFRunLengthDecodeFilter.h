#pragma once

#include "PDFStreamFilter.h"

namespace quillan {

// Runs of literal bytes (length byte 0..127) and repeated bytes (129..255); 128 ends.
class TPDFRunLengthDecodeFilter : public TPDFCustomStreamFilter {
public:
    static constexpr std::string_view ClassName = "RunLengthDecode";
    static constexpr std::string_view ClassShortName = "RL";

    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

protected:
    void DoDecode(std::string_view data, std::string& result) override;
};

} // namespace quillan
