#include "PDFFuzzEntryPoints.h"

#include "pdf/base/PDFBase.h"
#include "pdf/base/PDFImageStreamFilters.h"
#include "pdf/base/PDFStreamFilter.h"
#include "pdf/base/PDFUtils.h"
#include "pdf/codecs/JBIG2Image.h"
#include "pdf/codecs/JPXDecoder.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/content/functions/PDFPostScriptFunction.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentInformation.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/fonts/PDFCMapStreamParser.h"
#include "pdf/render/PDFEngine.h"
#include "pdf/render/PDFGraphicsDevice.h"
#include "pdf/text/PDFRecognizedContent.h"
#include "platform/PDFCanvas.h"
#include "platform/PDFJpegDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quillan {

namespace {

// One input must stay fast: a document shows at most this many pages, each fitted into a
// square of this many pixels.
constexpr int MaxRenderedPages = 8;
constexpr double RenderedSide = 64;
// Page facts are read for at most this many pages (a real document may have thousands; the
// facts of the first ones are read the same way).
constexpr int MaxInfoPages = 2000;

void Initialize()
{
    static const bool initialized = [] {
        PDFInitializeEngine();
        return true;
    }();
    (void)initialized;
}

uint8_t Byte(std::string_view data, size_t index)
{
    return index < data.size() ? static_cast<uint8_t>(data[index]) : 0;
}

// What quillan-cli info prints, gathered (and dropped): every getter it calls runs.
size_t GatherInfo(const TPDFDocument& document)
{
    const TPDFDocumentInformation& info = document.GetInformation();
    std::string text = info.FTitle + info.FAuthor + info.FSubject + info.FKeywords + info.FApplication +
                       info.FProducer + TPDFUtils::DateToISO8601(info.FCreationDate) +
                       TPDFUtils::DateToISO8601(info.FModificationDate);
    text += document.GetIsEncrypted() ? 'e' : '-';
    text += document.GetAllowPrinting() ? 'p' : '-';
    text += document.GetAllowContentExtraction() ? 'c' : '-';
    const int count = std::min(document.GetPageCount(), MaxInfoPages);
    for (int i = 0; i < count; ++i) {
        TPDFPage* page = document.GetPages()->GetPage(i);
        const TSizeF size = page->GetSize();
        char line[96];
        std::snprintf(line, sizeof line, "%.2f x %.2f pt, rotate %d\n", static_cast<double>(size.Width),
                      static_cast<double>(size.Height), page->GetNormalizedRotationAngle());
        text += line;
    }
    return text.size();
}

// Draws the page small and recognises its text, as the viewer's thumbnails and selection do.
void ShowPage(TPDFDocument& document, TPDFPage& page)
{
    TPDFWarningLog warnings;
    TPDFWarningScope scope(&warnings);
    try {
        const TSizeF size = page.GetSize();
        const double longest = std::max(size.Width, size.Height) * page.GetUserUnit();
        const double dpi = longest > 0 ? RenderedSide * 72.0 / longest : 72.0;
        PDFRenderPage(page, std::min(dpi, 72.0));
    } catch (const EPDFException&) {
    }
    try {
        if (document.GetAllowContentExtraction())
            PDFGetRecognizedContent(page, document.GetState())->GetTextUTF8("\n");
    } catch (const EPDFException&) {
    }
    page.Pack();
}

void LoadAndShow(std::string data)
{
    Initialize();
    TPDFDocument document;
    try {
        document.Load(std::move(data));
    } catch (const EPDFException&) {
        return;
    }
    if (!document.GetIsLoaded())
        return;
    GatherInfo(document);
    const int pages = std::min(document.GetPageCount(), MaxRenderedPages);
    for (int i = 0; i < pages; ++i)
        ShowPage(document, *document.GetPages()->GetPage(i));
}

void RunDocument(std::string_view data)
{
    LoadAndShow(std::string(data));
}

// ---- Stream filters

void Decode(std::string_view name, std::string_view data, TPDFBase* parameters = nullptr)
{
    Initialize();
    try {
        PDFCreateStreamFilter(name, parameters)->Decode(data);
    } catch (const EPDFException&) {
    }
}

void RunFlate(std::string_view data) { Decode("FlateDecode", data); }
void RunLZW(std::string_view data) { Decode("LZWDecode", data); }
void RunASCIIHex(std::string_view data) { Decode("ASCIIHexDecode", data); }
void RunASCII85(std::string_view data) { Decode("ASCII85Decode", data); }
void RunRunLength(std::string_view data) { Decode("RunLengthDecode", data); }

std::string Deflate(std::string_view data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), 1) != Z_OK)
        return {};
    packed.resize(size);
    return packed;
}

// Five bytes of parameters (predictor, colours, bits, two of columns), then the samples,
// which are deflated here so that the predictor sees them as they are.
void RunPredictor(std::string_view data)
{
    static constexpr std::array<int32_t, 8> Predictors = {1, 2, 10, 11, 12, 13, 14, 15};
    static constexpr std::array<int32_t, 6> Bits = {1, 2, 4, 8, 16, 3};
    auto parameters = MakePDF<TPDFDictionary>();
    parameters->Add("Predictor", Predictors[Byte(data, 0) % Predictors.size()]);
    parameters->Add("Colors", int32_t(Byte(data, 1) % 40));
    parameters->Add("BitsPerComponent", Bits[Byte(data, 2) % Bits.size()]);
    parameters->Add("Columns", int32_t(Byte(data, 3) << 8 | Byte(data, 4)));
    Decode("FlateDecode", Deflate(data.substr(std::min<size_t>(5, data.size()))), parameters.Get());
}

// Six bytes of parameters (K, two of columns, flags, rows, damaged rows), then the fax data.
void RunCCITT(std::string_view data)
{
    auto parameters = MakePDF<TPDFDictionary>();
    parameters->Add("K", int32_t(static_cast<int8_t>(Byte(data, 0))));
    parameters->Add("Columns", int32_t(Byte(data, 1) << 8 | Byte(data, 2)));
    const uint8_t flags = Byte(data, 3);
    parameters->Add("EndOfLine", (flags & 1) != 0);
    parameters->Add("EncodedByteAlign", (flags & 2) != 0);
    parameters->Add("EndOfBlock", (flags & 4) == 0);
    parameters->Add("BlackIs1", (flags & 8) != 0);
    parameters->Add("Rows", int32_t(Byte(data, 4)));
    parameters->Add("DamagedRowsBeforeError", int32_t(Byte(data, 5) % 8));
    Decode("CCITTFaxDecode", data.substr(std::min<size_t>(6, data.size())), parameters.Get());
}

// JPEG data as an image of the size its header declares; inputs of odd length are drawn
// small, so that the decoder reduces while decoding.
void RunDCT(std::string_view data)
{
    Initialize();
    TPDFJpegHeader header;
    if (!TPDFJpegDecoder::ReadHeader(data, header))
        return;
    TPDFImageDecodeHints target;
    if (data.size() % 2 == 1)
        target = {header.Width / 3, header.Height / 3, 0};
    const auto clamp = [](uint32_t value) { return int32_t(std::min<uint32_t>(value, 1 << 20)); };
    try {
        PDFCreateStreamFilter("DCTDecode", nullptr)
            ->DecodeImageData(data, clamp(header.Width), header.Components == 1 ? 1 : 3, clamp(header.Height), target);
    } catch (const EPDFException&) {
    }
}

// Two bytes (big-endian) give the length of the global segments that follow them; the page's
// own segments come after.
void SplitJBIG2(std::string_view data, std::string_view& globals, std::string_view& page)
{
    const size_t globalsLength = std::min<size_t>(size_t(Byte(data, 0)) << 8 | Byte(data, 1),
                                                  data.size() - std::min<size_t>(2, data.size()));
    const std::string_view rest = data.substr(std::min<size_t>(2, data.size()));
    globals = rest.substr(0, globalsLength);
    page = rest.substr(globalsLength);
}

void RunJBIG2(std::string_view data)
{
    std::string_view globals;
    std::string_view page;
    SplitJBIG2(data, globals, page);
    try {
        TJBIG2Image::Decode(page, globals);
    } catch (const EPDFException&) {
    }
}

// A few fuzzed bytes can declare a codestream of a million samples that they barely fill, and
// decoding follows the declared size: a second an input in the fuzz build, too slow to reach
// the decoder's depths. Here the decoder drops resolution levels past this many samples, as
// it does past its own limit, so that every input costs milliseconds while images of the
// size the fuzzer makes are decoded whole.
constexpr uint64_t FuzzJPXMaxSamples = uint64_t(1) << 16;

// JPEG 2000 data through the decoder, inputs of odd length with two resolution levels dropped;
// an image that decodes to at most 64 × 64 pixels also goes through the image filter, as
// three-component pixels of a PDF image.
void RunJPX(std::string_view data)
{
    Initialize();
    const bool reduced = data.size() % 2 == 1;
    try {
        const TJPXImage image = TJPXDecoder::Decode(data, reduced ? 2 : 0, FuzzJPXMaxSamples);
        if (image.Width > 64 || image.Height > 64)
            return;
        TPDFImageDecodeHints target;
        if (reduced)
            target = {16, 16, 0};
        PDFCreateStreamFilter("JPXDecode", nullptr)->DecodeImageData(data, 64, 3, 64, target);
    } catch (const EPDFException&) {
    }
}

// ---- Fonts, CMaps and calculator programs

// A file of the given objects (1 the catalog), with its cross-reference table.
std::string WriteDocument(const std::vector<std::pair<int, std::string>>& objects)
{
    std::string file = "%PDF-1.7\n";
    int size = 0;
    for (const auto& object : objects)
        size = std::max(size, object.first + 1);
    std::vector<size_t> table(size, 0);
    for (const auto& [number, body] : objects) {
        table[number] = file.size();
        file += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const size_t xref = file.size();
    file += "xref\n0 " + std::to_string(size) + "\n";
    for (int i = 0; i < size; ++i) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu %05d %c \n", table[i], i == 0 ? 65535 : 0, table[i] ? 'n' : 'f');
        file += line;
    }
    file += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
            "\n%%EOF\n";
    return file;
}

std::string Stream(const std::string& dictionary, std::string_view data)
{
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + std::string(data) +
           "\nendstream";
}

// A small file: one page showing text in the fonts whose dictionaries are given (objects 10
// and up, F1, F2 …), all with one descriptor (object 6) whose fileKey entry is the font
// program (object 4).
std::string FontDocument(const std::vector<std::string>& fonts, std::string_view fileKey,
                         const std::string& programDictionary, std::string_view program)
{
    std::string fontNames;
    std::string content = "BT 0 0 1 rg 10 TL 2 35 Td";
    for (size_t i = 0; i < fonts.size(); ++i) {
        fontNames += "/F" + std::to_string(i + 1) + " " + std::to_string(10 + i) + " 0 R ";
        content += " /F" + std::to_string(i + 1) + " 9 Tf (Ab1 xyz!) Tj T* <00010002002100410061> Tj T*";
    }
    content += " 2 Tr (Q) Tj 7 Tr (W) Tj ET";
    std::vector<std::pair<int, std::string>> objects{
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 120 48] /Resources << /Font << " + fontNames +
                ">> >> /Contents 5 0 R >>"},
        {4, Stream(programDictionary, program)},
        {5, Stream("", content)},
        {6, "<< /Type /FontDescriptor /FontName /Fuzz /Flags 32 /FontBBox [0 -200 1000 800] /ItalicAngle 0 "
            "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /" +
                std::string(fileKey) + " 4 0 R >>"}};
    for (size_t i = 0; i < fonts.size(); ++i)
        objects.emplace_back(int(10 + i), fonts[i]);
    return WriteDocument(objects);
}

// A small file: one page drawing an image XObject of 64 × 64 pixels whose stream (object 4)
// is the data under the filter; object 6 holds the extra stream a filter may name.
std::string ImageDocument(const std::string& imageDictionary, std::string_view data, std::string_view extra)
{
    const std::string content = "q 100 0 0 100 10 10 cm /Im1 Do Q";
    return WriteDocument({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                          {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 120 120] /Resources << /XObject << /Im1 "
                              "4 0 R >> >> /Contents 5 0 R >>"},
                          {4, Stream("/Type /XObject /Subtype /Image /Width 64 /Height 64 " + imageDictionary, data)},
                          {5, Stream("", content)},
                          {6, Stream("", extra)}});
}

const std::string SimpleWidths = "/FirstChar 32 /LastChar 126 /Widths [" + [] {
    std::string widths;
    for (int i = 32; i <= 126; ++i)
        widths += "500 ";
    return widths;
}() + "]";

std::string SimpleFont(std::string_view subtype, std::string_view encoding)
{
    return "<< /Type /Font /Subtype /" + std::string(subtype) + " /BaseFont /Fuzz " + SimpleWidths +
           " /Encoding " + std::string(encoding) + " /FontDescriptor 6 0 R >>";
}

std::string CompositeFont(std::string_view cidSubtype)
{
    return "<< /Type /Font /Subtype /Type0 /BaseFont /Fuzz /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
           "/Subtype /" +
           std::string(cidSubtype) +
           " /BaseFont /Fuzz /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
           "/FontDescriptor 6 0 R /DW 600 /W [1 [400 500] 33 40 700] /CIDToGIDMap /Identity >>] >>";
}

const std::string Differences = "<< /BaseEncoding /WinAnsiEncoding /Differences [65 /A /B /uni0043 /g7 /.notdef] >>";

// A TrueType program as a simple font with a symbolic encoding, and as a CID font.
std::vector<std::string> TrueTypeDocuments(std::string_view data)
{
    return {FontDocument({SimpleFont("TrueType", "/WinAnsiEncoding"), SimpleFont("TrueType", Differences),
                          CompositeFont("CIDFontType2")},
                         "FontFile2", "", data)};
}

// A CFF program as a simple Type 1 font and as a CID font.
std::vector<std::string> CFFDocuments(std::string_view data)
{
    return {FontDocument({SimpleFont("Type1", "/WinAnsiEncoding"), SimpleFont("Type1", Differences)}, "FontFile3",
                         "/Subtype /Type1C", data),
            FontDocument({CompositeFont("CIDFontType0")}, "FontFile3", "/Subtype /CIDFontType0C", data)};
}

// A Type 1 program (PFA or the binary sections of a PFB) split where its encrypted part
// begins, as the file's Length1 and Length2 say.
std::vector<std::string> Type1Documents(std::string_view data)
{
    size_t clear = data.find("eexec");
    if (clear == std::string_view::npos)
        clear = data.size();
    else {
        clear += 5;
        while (clear < data.size() && (data[clear] == '\r' || data[clear] == '\n' || data[clear] == ' '))
            ++clear;
    }
    const std::string lengths =
        "/Length1 " + std::to_string(clear) + " /Length2 " + std::to_string(data.size() - clear) + " /Length3 0";
    return {FontDocument({SimpleFont("Type1", "/WinAnsiEncoding"), SimpleFont("Type1", Differences)}, "FontFile",
                         lengths, data)};
}

void ShowEach(const std::vector<std::string>& documents)
{
    for (const std::string& document : documents)
        LoadAndShow(document);
}

void RunTrueType(std::string_view data) { ShowEach(TrueTypeDocuments(data)); }
void RunCFF(std::string_view data) { ShowEach(CFFDocuments(data)); }
void RunType1(std::string_view data) { ShowEach(Type1Documents(data)); }

// A CMap: read, then asked for the codes of a string of its own bytes and of a few fixed ones.
void RunCMap(std::string_view data)
{
    Initialize();
    try {
        TPDFCharacterMappingPtr mapping = TPDFCMapStreamParser::Parse(data);
        if (!mapping)
            return;
        static const std::string Fixed("\x00\x01\x20\x41\x81\x40\xFF\xFF\x30\x00\x00\x00", 12);
        const std::string_view sample = data.substr(0, 32);
        for (std::string_view text : {std::string_view(Fixed), sample}) {
            std::vector<uint8_t> bytes(text.begin(), text.end());
            std::vector<double> offsets(bytes.size() + 1, 1.0);
            mapping->GetStringData(bytes, offsets);
            for (size_t position = 0; position < text.size();) {
                const TPDFCharacterMappingSearchResult found = mapping->FindCode(text, position);
                const size_t length = std::max<size_t>(1, found.CodeLength);
                mapping->MapCode(text.substr(position, length));
                mapping->Lookup(text.substr(position, length));
                position += length;
            }
        }
    } catch (const EPDFException&) {
    }
}

// A calculator program of three inputs and four outputs, evaluated at a few points.
void RunPostScript(std::string_view data)
{
    Initialize();
    auto pairs = [](int count) {
        auto array = MakePDF<TPDFArray>();
        for (int i = 0; i < count; ++i) {
            array->Add(int32_t(0));
            array->Add(int32_t(1));
        }
        return array;
    };
    auto dictionary = MakePDF<TPDFDictionary>();
    dictionary->Add("FunctionType", int32_t(4));
    dictionary->Add("Domain", pairs(3));
    dictionary->Add("Range", pairs(4));
    try {
        auto function = MakePDF<TPDFPostScriptCalculatorFunction>();
        function->Read(dictionary.Get(), std::string(data));
        for (const std::vector<double>& point :
             {std::vector<double>{0, 0, 0}, {0.5, 0.25, 1}, {1, 1, 1}, {-3, 1e30, 0.1}})
            function->CreateTransformedComponents(point);
    } catch (const EPDFException&) {
    }
}

constexpr TPDFFuzzEntryPoint EntryPoints[] = {
    {"document", RunDocument},     {"flate", RunFlate},       {"lzw", RunLZW},
    {"asciihex", RunASCIIHex},     {"ascii85", RunASCII85},   {"runlength", RunRunLength},
    {"predictor", RunPredictor},   {"ccitt", RunCCITT},       {"dct", RunDCT},
    {"truetype", RunTrueType},     {"cff", RunCFF},           {"type1", RunType1},
    {"cmap", RunCMap},             {"postscript", RunPostScript}, {"jbig2", RunJBIG2},
    {"jpx", RunJPX},
};

} // namespace

std::span<const TPDFFuzzEntryPoint> PDFFuzzEntryPoints()
{
    return EntryPoints;
}

std::vector<std::string> PDFFuzzInputDocuments(std::string_view name, std::string_view data)
{
    if (name == "document")
        return {std::string(data)};
    if (name == "truetype")
        return TrueTypeDocuments(data);
    if (name == "cff")
        return CFFDocuments(data);
    if (name == "type1")
        return Type1Documents(data);
    if (name == "jbig2") {
        std::string_view globals;
        std::string_view page;
        SplitJBIG2(data, globals, page);
        return {ImageDocument("/ImageMask true /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 6 0 R >>", page,
                              globals)};
    }
    if (name == "jpx")
        return {ImageDocument("/Filter /JPXDecode", data, {})};
    return {};
}

const TPDFFuzzEntryPoint* PDFFindFuzzEntryPoint(std::string_view name)
{
    for (const TPDFFuzzEntryPoint& entry : EntryPoints)
        if (entry.Name == name)
            return &entry;
    return nullptr;
}

} // namespace quillan
