#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/codecs/ArithmeticDecoder.h"
#include "pdf/codecs/JBIG2Image.h"

namespace quillan {

// The parameters of the generic region decoding procedure (T.88 6.2).
struct TJBIG2GenericParameters {
    bool FMMR = false;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int FTemplate = 0;
    bool FTPGDON = false;
    // Adaptive template pixels as x, y pairs: four for template 0, one otherwise.
    int32_t FAT[8] = {3, -1, -3, -1, 2, -2, -2, -2};
    // Pixels set here are not coded and stay 0.
    const TJBIG2Image* FSkip = nullptr;
};

// Arithmetic-coded generic region: decodes with the given decoder and contexts (2^16).
TJBIG2Image DecodeGenericRegion(const TJBIG2GenericParameters& parameters, TArithmeticState& state,
                                std::vector<TArithmeticContext>& contexts);

// MMR-coded generic region (T.6 coding, 1 = black). consumed, when given, receives the
// number of bytes the coded bitmap took (including its end-of-block code).
TJBIG2Image DecodeGenericRegionMMR(const TJBIG2GenericParameters& parameters, std::string_view data,
                                   size_t* consumed = nullptr);

// The parameters of the generic refinement region decoding procedure (T.88 6.3).
struct TJBIG2RefinementParameters {
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int FTemplate = 0;
    const TJBIG2Image* FReference = nullptr;
    // The reference is placed at (FDX, FDY) relative to the bitmap decoded.
    int32_t FDX = 0;
    int32_t FDY = 0;
    bool FTPGRON = false;
    // Two adaptive pixels (x, y pairs): the first on the bitmap decoded, the second on
    // the reference; template 0 only.
    int32_t FAT[4] = {-1, -1, -1, -1};
};

TJBIG2Image DecodeRefinementRegion(const TJBIG2RefinementParameters& parameters, TArithmeticState& state,
                                   std::vector<TArithmeticContext>& contexts);

} // namespace quillan
