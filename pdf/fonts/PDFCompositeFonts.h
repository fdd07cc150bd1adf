#pragma once

// The composite font classes are declared with the rest of the font family.
#include "PDFFont.h"
