#pragma once

#include "pdf/base/PDFBase.h"

#include <string_view>

namespace quillan {

// The standard face a base font name selects ("Arial,Bold" selects "Helvetica-Bold"); empty
// when the name selects none. Names compare exactly: a subset-prefixed name selects none.
std::string_view PDFGetStandardFaceName(std::string_view baseFontName);

// Whether the name selects a width table at all (the upright Courier faces do not: their
// fonts take the fixed width 600 instead).
bool PDFHasStandardWidths(std::string_view baseFontName);
// The published width of a glyph in the face the name selects; false when the name selects
// no width table or the face has no such glyph.
bool PDFGetStandardWidth(std::string_view baseFontName, std::string_view glyphName, double& width);

// A FontDescriptor dictionary with the published metrics of the face the name selects; none
// when it selects no face.
TPDFPtr<TPDFDictionary> PDFCreateStandardFontDescriptor(std::string_view baseFontName);

} // namespace quillan
