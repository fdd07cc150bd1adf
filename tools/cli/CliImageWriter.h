#pragma once

#include "platform/PDFCanvas.h"

#include <string>

namespace quillan::cli {

enum class TCliImageFormat { PNG, PPM, PGM, PBM, PAM, SVG, PDF };

// The format an output is written in: --format when given, else the file name's extension
// (PNG for standard output). A name that names no supported format raises ECliUsageError;
// "pnm" is PGM with gray, PPM otherwise.
TCliImageFormat CliOutputFormat(const std::string& fileName, const std::string& format, bool gray);
// SVG and PDF are drawn through the vector canvas; the others are pictures.
bool CliIsVectorFormat(TCliImageFormat format);
// Whether the picture format keeps an alpha channel.
bool CliFormatHasAlpha(TCliImageFormat format);

// The picture as a file image of the format: grey levels when gray is set (always for PGM and
// PBM, where black is a grey level below one half), straight alpha for PNG and PAM when a
// pixel is not opaque.
std::string EncodeCliPicture(const TCanvasBitmap& bitmap, TCliImageFormat format, bool gray);

} // namespace quillan::cli
