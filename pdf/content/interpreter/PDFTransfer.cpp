/*
 * Samples PDF transfer functions into byte tables once and maps bitmap pixels through them, so no
 * function is evaluated per pixel. PDFReadTransfer resolves the value, fills the tables through
 * Sample and gives null when there is nothing usable to apply. PDFApplyTransfer takes such a
 * result by reference, so its caller must rule out null first.
 */
#include "PDFTransfer.h"
#include "pdf/common/PDFWarnings.h"

#include "pdf/content/functions/PDFFunction.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// The function sampled, or false when it cannot be evaluated as one input to one output.
bool Sample(TPDFCustomFunction& function, std::array<std::uint8_t, 256>& table)
{
    const auto fill = [&] {
        for (int i = 0; i < 256; ++i) {
            const std::vector<double> out = function.CreateTransformedComponents({i / 255.0});
            // This test must come before the rounding: clamp passes NaN through, and lround has no
            // meaningful result for it.
            if (out.empty() || !std::isfinite(out[0]))
                return false;
            table[static_cast<size_t>(i)] = static_cast<std::uint8_t>(std::lround(std::clamp(out[0], 0.0, 1.0) * 255));
        }
        return true;
    };
    return PDFProbe(fill).value_or(false);
}

} // namespace

TPDFTransferPtr PDFReadTransfer(TPDFDocumentRepository* repository, TPDFBase* value)
{
    TPDFBasePtr object = PDFResolveObject(repository, value);
    if (!object || object->GetObjectType() == otName)
        return nullptr;
    auto transfer = std::make_shared<TPDFTransfer>();
    if (object->GetObjectType() == otArray) {
        auto* array = static_cast<TPDFArray*>(object.Get());
        if (array->Count() != 4)
            return nullptr;
        // The fourth function is not parsed, so a bad one does no harm, while a failure in the
        // first three drops the whole transfer.
        for (int channel = 0; channel < 3; ++channel) {
            TPDFBasePtr element = PDFResolveObject(repository, array->Elements(channel));
            TPDFCustomFunctionPtr function = TPDFCustomFunction::Parse(repository, element.Get());
            if (!function || !Sample(*function, transfer->Tables[static_cast<size_t>(channel)]))
                return nullptr;
        }
        return transfer;
    }
    TPDFCustomFunctionPtr function = TPDFCustomFunction::Parse(repository, object.Get());
    if (!function || !Sample(*function, transfer->Tables[0]))
        return nullptr;
    transfer->Tables[1] = transfer->Tables[2] = transfer->Tables[0];
    return transfer;
}

void PDFApplyTransfer(const TPDFTransfer& transfer, TCanvasBitmap& picture)
{
    for (int y = 0; y < picture.GetHeight(); ++y) {
        std::uint8_t* pixel = picture.GetScanline(y);
        for (int x = 0; x < picture.GetWidth(); ++x, pixel += 4) {
            const unsigned alpha = pixel[3];
            // Skipping clear pixels also keeps the division by alpha below from dividing by zero.
            if (alpha == 0)
                continue;
            // Bytes are B, G, R, A; the tables are red, green, blue.
            for (int k = 0; k < 3; ++k) {
                // With alpha 128, a stored 64 becomes plain 128; if the table keeps 128, it is
                // stored as 64 again. The cap at 255 covers a stored byte larger than its alpha.
                const auto plain = static_cast<std::uint8_t>(std::min(255u, (pixel[k] * 255u + alpha / 2) / alpha));
                pixel[k] = static_cast<std::uint8_t>((transfer.Map(2 - k, plain) * alpha + 127) / 255);
            }
        }
    }
}

} // namespace quillan
