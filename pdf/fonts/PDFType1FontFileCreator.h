#pragma once

#include <string>
#include <string_view>

namespace quillan {

class TPDFCustomFont;

// The two files a Type 1 font is registered from: the program as a PFB file and the metrics
// as a PFM file that names the face.
class TPDFType1FontFileCreator {
public:
    // Writes both files for a font with Type 1 data; the face name they register, empty when
    // the font has no usable program or a file cannot be written.
    static std::string CreateType1FontFiles(TPDFCustomFont& font, const std::string& pfmFileName,
                                            const std::string& pfbFileName);

    // PFB segments: clear text, the encrypted part in binary form (hexadecimal text is
    // decrypted and encrypted again as bytes), the trailer (a standard one when empty), end.
    static std::string CreatePfbData(std::string_view clearText, std::string_view encrypted,
                                     std::string_view trailer);
    // The metrics file for the face name, from the font's descriptor.
    static std::string CreatePfmData(const TPDFCustomFont& font, std::string_view faceName);
    // The trailer a program gets when its own is missing: zeros and cleartomark.
    static std::string GetDefaultTrailer();
};

} // namespace quillan
