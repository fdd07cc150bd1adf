/*
 * Decodes JPEG data held in memory through libjpeg and keeps the library's fatal errors from
 * leaving this code. ReadHeader and Decode each build a TJpegContext and let Prepare install the
 * callbacks; RunReadHeader or RunDecode then calls setjmp and drives the library. A fatal error
 * jumps back to that setjmp, and the context, which lives in the public method's frame, tells how
 * far decoding got and whether there is a decompressor to destroy.
 */
#include "PDFJpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <new>

// jpeglib.h relies on FILE and size_t being declared before it.
#include <jpeglib.h>
#include <jerror.h>

namespace quillan {

namespace {

// libjpeg reports errors through this record; the jump buffer takes fatal errors back to the
// decoding function instead of letting the library end the process.
struct TJpegErrorManager {
    // Must stay the first member: info->err points at it, and the callbacks cast that pointer back
    // to the whole record.
    jpeg_error_mgr Public;
    std::jmp_buf Jump;
    bool PrematureEnd;
    bool Corrupt;
};

// libjpeg does not expect its error_exit callback to return, so this one leaves by the jump. The
// frame that called setjmp must still be active.
[[noreturn]] void OnFatalError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<TJpegErrorManager*>(info->err);
    std::longjmp(manager->Jump, 1);
}

// Warnings (level -1) are damage the library can decode around; the rest are traces.
void OnMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    auto* manager = reinterpret_cast<TJpegErrorManager*>(info->err);
    // The library's own emit_message, which this callback replaces, would have kept this count.
    ++manager->Public.num_warnings;
    switch (manager->Public.msg_code) {
    case JWRN_JPEG_EOF:
        manager->PrematureEnd = true;
        break;
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        manager->Corrupt = true;
        break;
    default:
        break;
    }
}

// The library's default would write the message to stderr.
void OnOutputMessage(j_common_ptr) {}

// Stops a stream at its scan 1001 by treating it as a fatal error, so it ends in the same setjmp
// branch as damaged data.
void OnProgress(j_common_ptr info)
{
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > TPDFJpegDecoder::MaxScanCount)
        OnFatalError(info);
}

// Everything the protected part of decoding touches lives here, outside the frame that
// calls setjmp, so nothing it changes is lost when a fatal error jumps back.
struct TJpegContext {
    jpeg_decompress_struct Info;
    TJpegErrorManager Error;
    jpeg_progress_mgr Progress;
    bool Created = false;
    bool Allocated = false;
};

// Runs before the decompressor is created, because creation already reports errors through err.
// jpeg_std_error fills the record with defaults, so the callbacks have to be set after it.
void Prepare(TJpegContext& context)
{
    context.Info.err = jpeg_std_error(&context.Error.Public);
    context.Error.Public.error_exit = OnFatalError;
    context.Error.Public.emit_message = OnMessage;
    context.Error.Public.output_message = OnOutputMessage;
    context.Error.PrematureEnd = false;
    context.Error.Corrupt = false;
    context.Progress.progress_monitor = OnProgress;
}

// Creates the decompressor and reads the header. Must be called inside the frame that
// called setjmp.
bool StartReading(TJpegContext& context, std::string_view data)
{
    jpeg_create_decompress(&context.Info);
    // Set only once creation has returned; if creation itself fails, the callers must not destroy
    // a structure that was never set up.
    context.Created = true;
    // jpeg_create_decompress clears the structure, so the progress hook and the memory limit can
    // only be set after it.
    context.Info.progress = &context.Progress;
    context.Info.mem->max_memory_to_use = TPDFJpegDecoder::MaxDecoderMemory;
    // The source reads from the caller's bytes without copying them, so data must stay alive until
    // decoding ends.
    jpeg_mem_src(&context.Info, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    return jpeg_read_header(&context.Info, TRUE) == JPEG_HEADER_OK;
}

void FillHeader(const jpeg_decompress_struct& info, TPDFJpegHeader& header)
{
    header.Width = info.image_width;
    header.Height = info.image_height;
    header.Components = info.num_components;
    header.Progressive = info.progressive_mode != 0;
    header.AdobeMarker = info.saw_Adobe_marker != 0;
    // Transform 0 is a real value meaning no transform, so a missing marker needs a value of its
    // own.
    header.AdobeTransform = info.saw_Adobe_marker ? info.Adobe_transform : -1;
}

// Called before any pixel buffer is sized. The product is taken in 64 bits: 16384 by 16384 is
// exactly the limit and passes, one more row is refused.
bool HeaderIsSane(const jpeg_decompress_struct& info)
{
    if (info.image_width == 0 || info.image_height == 0)
        return false;
    if (info.num_components < 1 || info.num_components > 4)
        return false;
    return uint64_t{info.image_width} * info.image_height <= TPDFJpegDecoder::MaxPixelCount;
}

// Setting jpeg_color_space overrides what jpeg_read_header concluded about the stored data; with
// equal input and output spaces no conversion takes place. Values other than 0 and 1 keep the
// library's conclusion. It has to run after the header is read and before decompression starts.
void ChooseColorSpaces(jpeg_decompress_struct& info, int32_t colorTransform)
{
    switch (info.num_components) {
    case 1:
        info.out_color_space = JCS_GRAYSCALE;
        break;
    case 3:
        if (colorTransform == 0)
            info.jpeg_color_space = JCS_RGB;
        else if (colorTransform == 1)
            info.jpeg_color_space = JCS_YCbCr;
        info.out_color_space = JCS_RGB;
        break;
    case 4:
        if (colorTransform == 0)
            info.jpeg_color_space = JCS_CMYK;
        else if (colorTransform == 1)
            info.jpeg_color_space = JCS_YCCK;
        info.out_color_space = JCS_CMYK;
        break;
    default:
        // Two components: passed through as they are.
        info.jpeg_color_space = JCS_UNKNOWN;
        info.out_color_space = JCS_UNKNOWN;
        break;
    }
}

enum TDecodeOutcome { doComplete, doNothing, doPartial };

TDecodeOutcome RunDecode(TJpegContext& context, std::string_view data, const TPDFJpegDecodeOptions& options,
                         TPDFJpegImage& image)
{
    // Reached a second time, with a nonzero result, when OnFatalError jumps. Once the pixel buffer
    // exists, the rows decoded so far are worth keeping.
    if (setjmp(context.Error.Jump))
        return context.Allocated ? doPartial : doNothing;

    jpeg_decompress_struct& info = context.Info;
    if (!StartReading(context, data) || !HeaderIsSane(info))
        return doNothing;

    image.AdobeMarker = info.saw_Adobe_marker != 0;
    ChooseColorSpaces(info, options.ColorTransform);
    image.ScaleDenominator = TPDFJpegDecoder::ChooseScaleDenominator(info.image_width, info.image_height,
                                                                     options.TargetWidth, options.TargetHeight);
    info.scale_num = 1;
    info.scale_denom = image.ScaleDenominator;
    info.dct_method = JDCT_ISLOW;
    // Works out the output size for the chosen scale before decompression starts, so the buffer
    // can be allocated first.
    jpeg_calc_output_dimensions(&info);
    if (info.output_width == 0 || info.output_height == 0 || info.output_components < 1 ||
        info.output_components > 4)
        return doNothing;

    image.Width = info.output_width;
    image.Height = info.output_height;
    image.Components = info.output_components;
    image.Stride = size_t{info.output_width} * static_cast<size_t>(info.output_components);
    // Zero-filled, so rows a fatal error leaves behind are blank rather than undefined.
    image.Pixels.assign(image.Stride * image.Height, '\0');
    // From here on a fatal error gives a partial image. A failed allocation throws before this
    // line and is caught in Decode.
    context.Allocated = true;

    jpeg_start_decompress(&info);
    auto* base = reinterpret_cast<JSAMPLE*>(image.Pixels.data());
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = base + size_t{info.output_scanline} * image.Stride;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        // Updated after each row, so if the library fails while producing the 41st row, the count
        // stays at 40.
        image.RowsDecoded = info.output_scanline;
    }
    jpeg_finish_decompress(&info);
    return doComplete;
}

bool RunReadHeader(TJpegContext& context, std::string_view data, TPDFJpegHeader& header)
{
    // The jump buffer is valid only while this frame is active, so all library calls that may fail
    // are made from here.
    if (setjmp(context.Error.Jump))
        return false;
    if (!StartReading(context, data))
        return false;
    FillHeader(context.Info, header);
    return true;
}

} // namespace

// Tries ever stronger reductions and stops at the first that falls below the target in either
// dimension. For 1000 by 600 and a target of 200 by 150, 2 gives 500 by 300, 4 gives 250 by 150,
// and 8 gives 125 by 75, which is too small, so 4 is returned.
uint32_t TPDFJpegDecoder::ChooseScaleDenominator(uint32_t width, uint32_t height, uint32_t targetWidth,
                                                 uint32_t targetHeight)
{
    if (targetWidth == 0 || targetHeight == 0)
        return 1;
    uint32_t chosen = 1;
    for (uint32_t denominator : {2u, 4u, 8u}) {
        // libjpeg rounds reduced dimensions up.
        const uint64_t scaledWidth = (uint64_t{width} + denominator - 1) / denominator;
        const uint64_t scaledHeight = (uint64_t{height} + denominator - 1) / denominator;
        if (scaledWidth < targetWidth || scaledHeight < targetHeight)
            break;
        chosen = denominator;
    }
    return chosen;
}

bool TPDFJpegDecoder::ReadHeader(std::string_view data, TPDFJpegHeader& header)
{
    header = {};
    if (data.size() < 4)
        return false;
    TJpegContext context;
    Prepare(context);
    const bool read = RunReadHeader(context, data, header);
    if (context.Created)
        jpeg_destroy_decompress(&context.Info);
    return read;
}

bool TPDFJpegDecoder::Decode(std::string_view data, const TPDFJpegDecodeOptions& options, TPDFJpegImage& image)
{
    image = {};
    if (data.size() < 4)
        return false;
    TJpegContext context;
    Prepare(context);
    TDecodeOutcome outcome = doNothing;
    // The pixel buffer may be too large to allocate; catching that here still lets the
    // decompressor be destroyed below.
    try {
        outcome = RunDecode(context, data, options, image);
    } catch (const std::bad_alloc&) {
        outcome = doNothing;
    }
    const bool prematureEnd = context.Error.PrematureEnd;
    const bool corrupt = context.Error.Corrupt;
    if (context.Created)
        jpeg_destroy_decompress(&context.Info);

    if (outcome == doNothing) {
        image = {};
        return false;
    }
    image.Incomplete = prematureEnd || corrupt || image.RowsDecoded < image.Height;
    // Inversion maps a stored 255 to 0. Without the Adobe marker the samples are left as they
    // came.
    if (options.NormalizeCMYK && image.AdobeMarker && image.Components == 4) {
        // Only decoded rows: blank rows stay blank (no ink) after the inversion too.
        const size_t decodedBytes = size_t{image.RowsDecoded} * image.Stride;
        for (size_t i = 0; i < decodedBytes; ++i)
            image.Pixels[i] = static_cast<char>(255 - static_cast<uint8_t>(image.Pixels[i]));
        image.CMYKInverted = true;
    }
    return true;
}

} // namespace quillan
