#pragma once

// TPDFType3Font is declared with the rest of the font family.
#include "PDFFont.h"
