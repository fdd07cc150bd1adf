/*
 * Chooses the output format from an option or a file name and encodes a rendered bitmap in it. The
 * format names live in one table that serves both the lookup and the error messages. PNG is passed
 * on to the canvas encoder; the Netpbm formats are built here as a text header followed by raw
 * rows, for which each pixel is first converted from premultiplied to straight alpha. Vector
 * formats can be chosen but not encoded here.
 */
#include "CliImageWriter.h"

#include "CliArguments.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace quillan::cli {

namespace {

struct TFormatName {
    const char* Name;
    TCliImageFormat Format;
};

// Names must be lower case, because the lookup compares them with a lowered name. The entry for
// pnm gives the colour case; CliOutputFormat switches it to PGM for grey output.
constexpr TFormatName FormatNames[] = {
    {"png", TCliImageFormat::PNG}, {"ppm", TCliImageFormat::PPM}, {"pgm", TCliImageFormat::PGM},
    {"pbm", TCliImageFormat::PBM}, {"pnm", TCliImageFormat::PPM}, {"pam", TCliImageFormat::PAM},
    {"svg", TCliImageFormat::SVG}, {"pdf", TCliImageFormat::PDF},
};

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 may have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The straight-alpha colour of a pixel.
TCanvasColor Straight(const std::uint8_t* pixel)
{
    // A pixel is four bytes: blue, green, red, alpha. At 255 there is nothing to undo, and at 0
    // the division below would be by zero, so both return the stored colour.
    const unsigned a = pixel[3];
    if (a == 255 || a == 0)
        return {std::uint8_t(a), pixel[2], pixel[1], pixel[0]};
    // Adding a / 2 rounds to the nearest value: a stored 64 at alpha 128 gives (16320 + 64) / 128
    // = 128. The limit of 255 catches a colour larger than its alpha, which would otherwise wrap
    // round in the byte.
    auto undo = [a](unsigned c) { return std::uint8_t(std::min(255u, (c * 255 + a / 2) / a)); };
    return {std::uint8_t(a), undo(pixel[2]), undo(pixel[1]), undo(pixel[0])};
}

// PBM: rows of bits, most significant first, 1 for black.
void AppendBitRows(const TCanvasBitmap& bitmap, std::string& out)
{
    const int width = bitmap.GetWidth();
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.GetScanline(y);
        // Each row starts on a new byte, so the width is rounded up: 10 pixels take 17 / 8 = 2
        // bytes, and the 6 bits left over stay 0.
        std::string bits(size_t(width + 7) / 8, '\0');
        for (int x = 0; x < width; ++x) {
            const TCanvasColor c = Straight(row + 4 * x);
            // Pixel 10 sets bit 0x80 >> 2 = 0x20 of byte 1. Alpha plays no part in the choice.
            if (CanvasGrayLevel(c.R, c.G, c.B) < 128)
                bits[size_t(x / 8)] = char(bits[size_t(x / 8)] | (0x80 >> (x % 8)));
        }
        out += bits;
    }
}

// Samples per pixel, interleaved: grey or RGB (the grey level three times with colours
// false), then alpha when asked for.
void AppendSamples(const TCanvasBitmap& bitmap, bool gray, bool colors, bool alpha, std::string& out)
{
    // This count must equal the bytes the loop below writes per pixel, since the row is sized by
    // it and filled through a bare pointer. Grey with alpha gives 2, RGB with alpha 4, and grey
    // repeated as colour 3.
    const int channels = (gray && !colors ? 1 : 3) + (alpha ? 1 : 0);
    std::string row(size_t(bitmap.GetWidth()) * size_t(channels), '\0');
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* source = bitmap.GetScanline(y);
        char* target = row.data();
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const TCanvasColor c = Straight(source + 4 * x);
            if (gray) {
                const char level = char(CanvasGrayLevel(c.R, c.G, c.B));
                for (int i = colors ? 3 : 1; i > 0; --i)
                    *target++ = level;
            } else {
                *target++ = char(c.R);
                *target++ = char(c.G);
                *target++ = char(c.B);
            }
            if (alpha)
                *target++ = char(c.A);
        }
        out += row;
    }
}

} // namespace

// An explicit format wins over the file name, so "-" gets PNG only without one. "Scan.PNG" yields
// ".PNG", then "png". A file name without an extension leaves the name empty, which matches no
// table entry and ends in the second error.
TCliImageFormat CliOutputFormat(const std::string& fileName, const std::string& format, bool gray)
{
    std::string name = Lower(format);
    if (name.empty() && fileName == "-")
        name = "png";
    if (name.empty()) {
        name = Lower(std::filesystem::path(fileName).extension().string());
        if (name.starts_with("."))
            name.erase(0, 1);
    }
    for (const TFormatName& known : FormatNames)
        if (name == known.Name)
            return name == "pnm" && gray ? TCliImageFormat::PGM : known.Format;
    std::string list;
    for (const TFormatName& known : FormatNames)
        list += std::string(list.empty() ? "" : ", ") + known.Name;
    if (!format.empty())
        throw ECliUsageError("format '" + format + "' is not one of " + list);
    throw ECliUsageError("output '" + fileName + "' names no supported format (" + list + "); name one with --format");
}

bool CliIsVectorFormat(TCliImageFormat format)
{
    return format == TCliImageFormat::SVG || format == TCliImageFormat::PDF;
}

bool CliFormatHasAlpha(TCliImageFormat format)
{
    return format == TCliImageFormat::PNG || format == TCliImageFormat::PAM;
}

std::string EncodeCliPicture(const TCanvasBitmap& bitmap, TCliImageFormat format, bool gray)
{
    const std::string size = std::to_string(bitmap.GetWidth()) + " " + std::to_string(bitmap.GetHeight());
    std::string out;
    switch (format) {
    case TCliImageFormat::PNG:
        return EncodeCanvasBitmapPNG(bitmap, gray);
    case TCliImageFormat::PBM:
        out = "P4\n" + size + "\n";
        AppendBitRows(bitmap, out);
        return out;
    case TCliImageFormat::PGM:
        out = "P5\n" + size + "\n255\n";
        AppendSamples(bitmap, true, false, false, out);
        return out;
    case TCliImageFormat::PPM:
        // Grey levels in RGB when asked for in a colour format.
        out = "P6\n" + size + "\n255\n";
        AppendSamples(bitmap, gray, true, false, out);
        return out;
    case TCliImageFormat::PAM: {
        // Alpha is kept only if some pixel needs it. The same flag goes into DEPTH, TUPLTYPE and
        // the samples, which have to agree: a grey picture that isn't opaque has DEPTH 2 and
        // GRAYSCALE_ALPHA.
        const bool alpha = !IsCanvasBitmapOpaque(bitmap);
        out = "P7\nWIDTH " + std::to_string(bitmap.GetWidth()) + "\nHEIGHT " + std::to_string(bitmap.GetHeight()) +
              "\nDEPTH " + std::to_string((gray ? 1 : 3) + (alpha ? 1 : 0)) + "\nMAXVAL 255\nTUPLTYPE " +
              (gray ? "GRAYSCALE" : "RGB") + (alpha ? "_ALPHA" : "") + "\nENDHDR\n";
        AppendSamples(bitmap, gray, false, alpha, out);
        return out;
    }
    // These two leave the switch for the error below; the other cases return.
    case TCliImageFormat::SVG:
    case TCliImageFormat::PDF:
        break;
    }
    throw ECliUsageError("a vector format is not a picture");
}

} // namespace quillan::cli
