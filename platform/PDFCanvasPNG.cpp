#include "platform/PDFCanvas.h"

#include <zlib.h>

#include <fstream>
#include <algorithm>
#include <limits>
#include <vector>

namespace quillan {

namespace {

void AppendUInt32(std::string& out, std::uint32_t value)
{
    // Most significant byte first on any machine, as PNG requires: 800 becomes 00 00 03 20.
    out += char(value >> 24);
    out += char(value >> 16);
    out += char(value >> 8);
    out += char(value);
}

void AppendChunk(std::string& out, const char* type, const std::string& data)
{
    if (data.size() > std::numeric_limits<std::uint32_t>::max() / 2)
        throw ECanvasException("The image is too large for a PNG file.");
    AppendUInt32(out, static_cast<std::uint32_t>(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    // The checksum covers the type and the data but not the length, so it begins at start and is
    // carried on over the data.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(4));
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(data.data()), data.size());
    AppendUInt32(out, static_cast<std::uint32_t>(crc));
}

// Samples per pixel in the PNG.
int Channels(bool opaque, bool gray)
{
    return (gray ? 1 : 3) + (opaque ? 0 : 1);
}

// One row as PNG wants it: filter type 0, then RGB or grey bytes, with straight alpha when
// not opaque.
void ConvertRow(const std::uint8_t* source, int width, bool opaque, bool gray, std::uint8_t* target)
{
    *target++ = 0;
    const int colors = gray ? 1 : 3;
    for (int x = 0; x < width; ++x, source += 4) {
        const unsigned a = source[3];
        std::uint8_t rgb[3] = {source[2], source[1], source[0]};
        if (!opaque && a == 0) {
            rgb[0] = rgb[1] = rgb[2] = 0;
        } else if (!opaque && a != 255) {
            // Undo the premultiplication, rounding to the nearest value.
            for (std::uint8_t& c : rgb)
                c = static_cast<std::uint8_t>((c * 255 + a / 2) / a);
        }
        if (gray)
            target[0] = CanvasGrayLevel(rgb[0], rgb[1], rgb[2]);
        else
            target[0] = rgb[0], target[1] = rgb[1], target[2] = rgb[2];
        if (!opaque)
            target[colors] = static_cast<std::uint8_t>(a);
        target += Channels(opaque, gray);
    }
}

// The image data: the rows compressed as they are converted, a band at a time, so that no
// copy of the whole picture is made.
std::string CompressRows(const TCanvasBitmap& bitmap, bool opaque, bool gray)
{
    // The fastest level: rendered pages are written to be looked at, not archived, and the
    // default level costs more time than the whole drawing of a simple page.
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
        throw ECanvasException("The PNG data cannot be compressed.");
    struct TEnd {
        z_stream& Stream;
        ~TEnd() { deflateEnd(&Stream); }
    } end{stream};
    const size_t rowSize = 1 + size_t(bitmap.GetWidth()) * size_t(Channels(opaque, gray));
    constexpr int bandRows = 32;
    std::vector<std::uint8_t> band(rowSize * bandRows);
    std::string result;
    char output[65536];
    for (int y = 0; y < bitmap.GetHeight();) {
        const int rows = std::min(bandRows, bitmap.GetHeight() - y);
        for (int i = 0; i < rows; ++i)
            ConvertRow(bitmap.GetScanline(y + i), bitmap.GetWidth(), opaque, gray, band.data() + rowSize * size_t(i));
        y += rows;
        stream.next_in = band.data();
        stream.avail_in = static_cast<uInt>(rowSize * size_t(rows));
        const int flush = y == bitmap.GetHeight() ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(output);
            stream.avail_out = sizeof output;
            status = deflate(&stream, flush);
            if (status == Z_STREAM_ERROR)
                throw ECanvasException("The PNG data cannot be compressed.");
            result.append(output, sizeof output - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }
    return result;
}

} // namespace

bool IsCanvasBitmapOpaque(const TCanvasBitmap& bitmap)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.GetScanline(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (row[4 * x + 3] != 255)
                return false;
    }
    return true;
}

std::string EncodeCanvasBitmapPNG(const TCanvasBitmap& bitmap, bool gray)
{
    const bool opaque = IsCanvasBitmapOpaque(bitmap);
    std::string header;
    AppendUInt32(header, static_cast<std::uint32_t>(bitmap.GetWidth()));
    AppendUInt32(header, static_cast<std::uint32_t>(bitmap.GetHeight()));
    header += char(8);                // bits per sample
    header += char((gray ? 0 : 2) | (opaque ? 0 : 4)); // grey or RGB, with alpha or without
    header += std::string(3, '\0');   // deflate, adaptive filtering, no interlace
    std::string result("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(result, "IHDR", header);
    AppendChunk(result, "IDAT", CompressRows(bitmap, opaque, gray));
    AppendChunk(result, "IEND", {});
    return result;
}

void SaveCanvasBitmapPNG(const TCanvasBitmap& bitmap, const std::string& fileName)
{
    // Encoding comes before the open truncates the file, so a failure to encode leaves an existing
    // file as it was.
    std::string data = EncodeCanvasBitmapPNG(bitmap);
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(data.data(), std::streamsize(data.size()));
    // Closing flushes buffered data, so a late write failure still shows in the test below.
    if (file)
        file.close();
    if (!file)
        throw ECanvasException("Cannot write the file " + fileName + ".");
}

} // namespace quillan
