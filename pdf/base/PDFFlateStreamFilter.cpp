#include "PDFFlateStreamFilter.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace quillan {

namespace {

// Typical Flate streams in PDF files expand three to five times; starting near that size
// saves most reallocations, and doubling keeps the rest amortised.
constexpr size_t InitialExpansion = 4;
constexpr size_t MaxExpansion = 1032;
constexpr size_t MinimumOutput = 16 * 1024;

} // namespace

void TPDFFlateStreamFilter::PerformDecode(std::string_view data, std::string& result)
{
    // A caller that knows the output's size has reserved it: the output then grows no more.
    const size_t reserved = result.capacity();
    result.clear();
    if (data.empty())
        return;

    z_stream stream{};
    if (inflateInit2(&stream, MAX_WBITS) != Z_OK)
        return;

    const size_t cap = PDFGetMaxFilterOutput();
    const size_t initial = data.size() > cap / InitialExpansion ? cap : std::max(MinimumOutput, data.size() * InitialExpansion);
    // Deflate cannot expand data more than about 1032 times, so a reservation beyond that
    // (a declared size the data cannot fill) is not trusted.
    const size_t trusted = data.size() > cap / MaxExpansion ? reserved : std::min(reserved, data.size() * MaxExpansion);
    result.resize(std::min(std::max(initial, trusted), cap));

    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    size_t inputLeft = data.size();
    size_t produced = 0;
    for (;;) {
        if (produced == result.size()) {
            if (result.size() >= cap)
                break;
            result.resize(std::min(result.size() * 2, cap));
        }
        // zlib counts in 32-bit units; feed it at most that much at a time.
        const uInt inputChunk = static_cast<uInt>(std::min<size_t>(inputLeft, std::numeric_limits<uInt>::max()));
        const uInt outputChunk =
            static_cast<uInt>(std::min<size_t>(result.size() - produced, std::numeric_limits<uInt>::max()));
        stream.avail_in = inputChunk;
        stream.next_out = reinterpret_cast<Bytef*>(result.data() + produced);
        stream.avail_out = outputChunk;

        const int status = inflate(&stream, Z_NO_FLUSH);
        produced += outputChunk - stream.avail_out;
        inputLeft -= inputChunk - stream.avail_in;

        if (status == Z_STREAM_END)
            break;
        // A data error, a preset dictionary we cannot supply, or input that ends before
        // the stream does: keep what has been inflated so far.
        if (status != Z_OK && status != Z_BUF_ERROR)
            break;
        if (stream.avail_out != 0 && inputLeft == 0)
            break;
        if (status == Z_BUF_ERROR && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    result.resize(produced);
}

} // namespace quillan
