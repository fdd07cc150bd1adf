#pragma once

// The simple font classes (Type 1, MMType1, unknown subtype, TrueType) are declared with the
// rest of the font family; this header is the place for the simple fonts' own helpers.
#include "PDFFont.h"
