#pragma once

// The colour spaces: the base and every family.
#include "PDFCIEColorSpaces.h"
#include "PDFCustomColorSpace.h"
#include "PDFDeviceColorSpaces.h"
#include "PDFSpecialColorSpaces.h"

namespace quillan {

// Registers the colour-space classes under their names and abbreviations, and the builder of
// ColorSpace resources.
void PDFRegisterColorSpaceClasses();

} // namespace quillan
