#pragma once

#include "PDFStreamFilter.h"

namespace quillan {

// Pairs of hexadecimal digits, white space between them ignored, ended by '>'.
class TPDFASCIIHexDecodeFilter : public TPDFCustomStreamFilter {
public:
    static constexpr std::string_view ClassName = "ASCIIHexDecode";
    static constexpr std::string_view ClassShortName = "AHx";

    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

protected:
    void DoDecode(std::string_view data, std::string& result) override;
};

// Groups of five characters '!' to 'u' giving four bytes, 'z' for four zeros, ended by "~>".
class TPDFASCII85DecodeFilter : public TPDFCustomStreamFilter {
public:
    static constexpr std::string_view ClassName = "ASCII85Decode";
    static constexpr std::string_view ClassShortName = "A85";

    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

protected:
    void DoDecode(std::string_view data, std::string& result) override;
};

} // namespace quillan
