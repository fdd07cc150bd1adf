#pragma once

// The colour spaces: the base and every family.
#include "PDFCIEColorSpaces.h"
#include "PDFCustomColorSpace.h"
#include "PDFDeviceColorSpaces.h"
#include "PDFSpecialColorSpaces.h"
