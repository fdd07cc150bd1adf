#include "platform/PDFFontEngine.h"
#include "platform/PDFCairoMatrix.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cairo-ft.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

namespace quillan {

namespace {

// FT_New_Face, FT_Attach_File and FT_Done_Face use the library's shared state, so they are
// serialised. Both objects live until the process ends: cairo may release a face from any
// thread at any time, even while static objects are being destroyed.
std::mutex& LibraryLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

FT_Library NewLibrary()
{
    FT_Library result = nullptr;
    return FT_Init_FreeType(&result) == 0 ? result : nullptr;
}

FT_Library Library()
{
    static FT_Library library = NewLibrary();
    return library;
}

// The query faces live apart from cairo's: FreeType finds a face it closes by walking the
// list of its library's open faces, and query faces are closed and opened again all the time
// while cairo's stay open by the thousand.
FT_Library QueryLibrary()
{
    static FT_Library library = NewLibrary();
    return library;
}

// The faces whose query face is open, least recently asked first. A query face costs a few
// kilobytes of FreeType's memory; a document with thousands of fonts keeps only these open.
constexpr std::size_t MaxOpenQueryFaces = 256;

struct TQueryFaces {
    std::mutex Lock;
    std::list<std::weak_ptr<TFontFace>> Order;
};

TQueryFaces& QueryFaces()
{
    static auto* faces = new TQueryFaces;
    return *faces;
}

// The slant of a synthetic oblique face, tan 12°.
constexpr double ObliqueSlant = 0.2126;
// How far a font may widen or narrow its glyphs to reach the width asked for.
constexpr double MaxWidthScale = 64;
// More glyphs than any font format numbers.
constexpr FT_Long MaxGlyphCount = FT_Long(1) << 20;
// The largest em in pixels drawn; FreeType scales to less than 65536 pixels per em.
constexpr double MaxGlyphSize = 32768;

// Little-endian, as in PFM files.
std::uint16_t ReadUInt16(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return std::uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
}

// Unhinted outlines and metrics, so that glyphs sit exactly where the advances put them.
const cairo_font_options_t* GlyphOptions(bool antialias)
{
    static const auto make = [](cairo_antialias_t antialias) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, antialias);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        return options;
    };
    static cairo_font_options_t* const smooth = make(CAIRO_ANTIALIAS_GRAY);
    static cairo_font_options_t* const sharp = make(CAIRO_ANTIALIAS_NONE);
    return antialias ? smooth : sharp;
}

const cairo_user_data_key_t FaceDataKey{};

} // namespace

// --- Faces ---------------------------------------------------------------------------------

// A FreeType face, what it was opened from and the bytes it reads from. Each cairo face made
// from cairo's face holds a reference to its data, so that face is closed only when cairo has
// let go of all of them.
struct TFontFace::TData {
    FT_Face Face = nullptr;
    // The font data in memory, as parts one after another, and what keeps them alive; none
    // for an installed font file.
    std::shared_ptr<const void> Owner;
    std::vector<std::string_view> Parts;
    // Where each part starts in the data, and the data's size after the last.
    std::vector<std::size_t> Starts;
    std::string FileName;
    int Index = 0;
    std::string MetricsFileName;
    // FreeType's reader over data of several parts; its position is this face's own.
    FT_StreamRec Stream{};

    void SetParts(std::shared_ptr<const void> owner, std::vector<std::string_view> parts)
    {
        Owner = std::move(owner);
        Parts = std::move(parts);
        Starts.assign(1, 0);
        for (std::string_view part : Parts)
            Starts.push_back(Starts.back() + part.size());
    }

    // FreeType's read call: count bytes from offset into buffer, or with count 0 whether
    // offset can be reached.
    static unsigned long ReadParts(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
    {
        const auto* data = static_cast<const TData*>(stream->descriptor.pointer);
        const std::size_t size = data->Starts.back();
        if (count == 0)
            return offset <= size ? 0 : 1;
        if (offset >= size)
            return 0;
        // The last part that starts at or before offset.
        auto part = std::size_t(std::upper_bound(data->Starts.begin(), data->Starts.end(), offset) - data->Starts.begin()) - 1;
        unsigned long copied = 0;
        for (; copied < count && part < data->Parts.size(); ++part) {
            const std::size_t within = offset + copied - data->Starts[part];
            const std::size_t length = std::min<std::size_t>(data->Parts[part].size() - within, count - copied);
            std::copy_n(data->Parts[part].data() + within, length, buffer + copied);
            copied += static_cast<unsigned long>(length);
        }
        return copied;
    }

    // Opens Face from the fields in the library; false when FreeType cannot.
    bool Open(FT_Library library)
    {
        if (!library)
            return false;
        std::lock_guard lock(LibraryLock());
        FT_Error error = 0;
        if (Parts.size() == 1) {
            const auto* bytes = reinterpret_cast<const FT_Byte*>(Parts.front().data());
            error = FT_New_Memory_Face(library, bytes, FT_Long(Parts.front().size()), Index, &Face);
        } else if (!Parts.empty()) {
            Stream = {};
            Stream.size = static_cast<unsigned long>(Starts.back());
            Stream.descriptor.pointer = this;
            Stream.read = &ReadParts;
            FT_Open_Args args{};
            args.flags = FT_OPEN_STREAM;
            args.stream = &Stream;
            error = FT_Open_Face(library, &args, Index, &Face);
        } else {
            error = FT_New_Face(library, FileName.c_str(), Index, &Face);
        }
        if (error != 0) {
            Face = nullptr;
            return false;
        }
        // Kerning only; a face without it draws the same.
        if (!MetricsFileName.empty())
            FT_Attach_File(Face, MetricsFileName.c_str());
        return true;
    }

    // Another face of the same font, for questions; none when FreeType cannot open it.
    std::unique_ptr<TData> Reopen() const
    {
        auto copy = std::make_unique<TData>();
        copy->SetParts(Owner, Parts);
        copy->FileName = FileName;
        copy->Index = Index;
        copy->MetricsFileName = MetricsFileName;
        if (!copy->Open(QueryLibrary()))
            return nullptr;
        return copy;
    }

    ~TData()
    {
        if (Face) {
            std::lock_guard lock(LibraryLock());
            FT_Done_Face(Face);
        }
    }
};

// What a Type 1 font's PFM file says about it; zero where it says nothing.
struct TFontFace::TPFMInfo {
    int Weight = 0;
    bool Italic = false;
    // In thousandths of the em.
    int AverageWidth = 0;

    static TPFMInfo Read(const std::string& fileName)
    {
        TPFMInfo info;
        std::error_code error;
        if (fileName.empty() || !std::filesystem::is_regular_file(fileName, error))
            return info;
        // The fields wanted all lie in the fixed header.
        std::vector<std::uint8_t> header(128);
        std::ifstream file(fileName, std::ios::binary);
        file.read(reinterpret_cast<char*>(header.data()), std::streamsize(header.size()));
        header.resize(std::size_t(std::max<std::streamsize>(file.gcount(), 0)));
        if (header.size() < 93 || ReadUInt16(header, 0) != 0x100)
            return info;
        info.Italic = header[80] != 0;
        int weight = ReadUInt16(header, 83);
        info.Weight = weight >= 1 && weight <= 1000 ? weight : 0;
        int average = ReadUInt16(header, 91);
        info.AverageWidth = average <= 4000 ? average : 0;
        return info;
    }
};

std::shared_ptr<TFontFace> TFontFace::FromData(std::shared_ptr<const std::vector<std::uint8_t>> data,
                                               const std::string& metricsFileName)
{
    if (!data)
        return nullptr;
    const std::string_view bytes(reinterpret_cast<const char*>(data->data()), data->size());
    return FromMemory(std::move(data), {bytes}, metricsFileName);
}

std::shared_ptr<TFontFace> TFontFace::FromParts(std::shared_ptr<const void> owner, std::vector<std::string_view> parts)
{
    std::erase_if(parts, [](std::string_view part) { return part.empty(); });
    return FromMemory(std::move(owner), std::move(parts), {});
}

std::shared_ptr<TFontFace> TFontFace::FromMemory(std::shared_ptr<const void> owner, std::vector<std::string_view> parts,
                                                 const std::string& metricsFileName)
{
    if (!owner || parts.empty() || parts.front().empty())
        return nullptr;
    auto faceData = std::make_shared<TData>();
    faceData->SetParts(std::move(owner), std::move(parts));
    faceData->MetricsFileName = metricsFileName;
    if (!faceData->Open(Library()))
        return nullptr;
    return Make(std::move(faceData), TPFMInfo::Read(metricsFileName));
}

std::shared_ptr<TFontFace> TFontFace::FromFile(const std::string& fileName, int index)
{
    auto faceData = std::make_shared<TData>();
    faceData->FileName = fileName;
    faceData->Index = index;
    if (!faceData->Open(Library()))
        return nullptr;
    return Make(std::move(faceData), {});
}

std::shared_ptr<TFontFace> TFontFace::Make(std::shared_ptr<TData> data, const TPFMInfo& pfm)
{
    if (!FT_IS_SCALABLE(data->Face) || data->Face->num_glyphs <= 0 || data->Face->num_glyphs > MaxGlyphCount)
        return nullptr;
    std::unique_ptr<TData> queryData = data->Reopen();
    // Glyph indexes found in the one must name the same glyphs in the other.
    if (!queryData || queryData->Face->num_glyphs != data->Face->num_glyphs)
        return nullptr;
    auto face = std::shared_ptr<TFontFace>(new TFontFace(std::move(data), std::move(queryData), pfm));
    face->NoteQueryUse();
    return face;
}

TFontFace::TFontFace(std::shared_ptr<TData> data, std::unique_ptr<TData> queryData, const TPFMInfo& pfm)
    : FData(std::move(data)), FQueryData(std::move(queryData))
{
    // The face is not shared yet, so FreeType may be asked without the lock.
    FT_Face face = FQueryData->Face;
    FGlyphCount = face->num_glyphs;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap charmap = face->charmaps[i];
        if (charmap->encoding == FT_ENCODING_UNICODE && FUnicodeMap < 0)
            FUnicodeMap = i;
        else if (charmap->encoding == FT_ENCODING_MS_SYMBOL && FSymbolMap < 0)
            FSymbolMap = i;
        else if (FOtherMap < 0)
            FOtherMap = i;
    }
    // FreeType selects the best Unicode map itself when the face has several.
    if (face->charmap && face->charmap->encoding == FT_ENCODING_UNICODE)
        FUnicodeMap = FT_Get_Charmap_Index(face->charmap);

    const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000.0;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version == 0xFFFF)
        os2 = nullptr;

    FWeight = face->style_flags & FT_STYLE_FLAG_BOLD ? 700 : 400;
    if (pfm.Weight)
        FWeight = pfm.Weight;
    if (os2) {
        int weight = os2->usWeightClass;
        // Some fonts give the class on the old 1…9 scale.
        if (weight >= 1 && weight <= 9)
            weight *= 100;
        if (weight >= 1 && weight <= 1000)
            FWeight = weight;
    }
    FItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 || pfm.Italic;

    double average = 0;
    if (pfm.AverageWidth > 0)
        average = pfm.AverageWidth / 1000.0;
    else if (os2 && os2->xAvgCharWidth > 0 && os2->xAvgCharWidth <= 4 * unitsPerEm)
        average = os2->xAvgCharWidth / unitsPerEm;
    if (average <= 0) {
        // The width of 'x', as the classic text metrics take it, else the mean advance of
        // the first glyphs.
        const FT_Int32 flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM;
        FT_UInt x = FT_Get_Char_Index(face, 'x');
        if (x != 0 && FT_Load_Glyph(face, x, flags) == 0 && face->glyph->metrics.horiAdvance > 0)
            average = face->glyph->metrics.horiAdvance / unitsPerEm;
        if (average <= 0) {
            double sum = 0;
            int count = 0;
            for (FT_Long index = 0; index < std::min<FT_Long>(FGlyphCount, 256); ++index) {
                if (FT_Load_Glyph(face, FT_UInt(index), flags) == 0 && face->glyph->metrics.horiAdvance > 0) {
                    sum += face->glyph->metrics.horiAdvance / unitsPerEm;
                    ++count;
                }
            }
            if (count > 0)
                average = sum / count;
        }
        if (!(average > 0 && average <= 4))
            average = 0.5;
    }
    FAverageWidth = average;
}

TFontFace::~TFontFace()
{
    {
        auto& faces = QueryFaces();
        std::lock_guard lock(faces.Lock);
        if (FQueryListed)
            faces.Order.erase(FQueryPosition);
    }
    // cairo may hold on to these for a while; the FreeType face closes when it lets go.
    if (FPlainFace)
        cairo_font_face_destroy(FPlainFace);
    if (FBoldFace)
        cairo_font_face_destroy(FBoldFace);
}

cairo_font_face_t* TFontFace::GetCairoFace(bool syntheticBold)
{
    std::lock_guard lock(FLock);
    cairo_font_face_t*& slot = syntheticBold ? FBoldFace : FPlainFace;
    if (slot && cairo_font_face_status(slot) == CAIRO_STATUS_SUCCESS)
        return slot;
    // A face in error stays so; cairo makes a fresh one in its place when asked again.
    if (slot) {
        cairo_font_face_destroy(slot);
        slot = nullptr;
    }
    // cairo hands out one face per FreeType face, load flags and synthesis; the emboldened
    // face asks for unhinted outlines explicitly (which the font options imply anyway) so
    // that it can never be the plain face handed out again.
    cairo_font_face_t* face =
        cairo_ft_font_face_create_for_ft_face(FData->Face, syntheticBold ? FT_LOAD_NO_HINTING : 0);
    cairo_status_t status = cairo_font_face_status(face);
    if (status == CAIRO_STATUS_SUCCESS) {
        auto* keep = new std::shared_ptr<TData>(FData);
        status = cairo_font_face_set_user_data(face, &FaceDataKey, keep,
                                               [](void* p) { delete static_cast<std::shared_ptr<TData>*>(p); });
        if (status != CAIRO_STATUS_SUCCESS)
            delete keep;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        throw ECanvasException(cairo_status_to_string(status));
    }
    if (syntheticBold)
        cairo_ft_font_face_set_synthesize(face, CAIRO_FT_SYNTHESIZE_BOLD);
    slot = face;
    return slot;
}

FT_Face TFontFace::GetQueryFace()
{
    if (!FQueryData) {
        FQueryData = FData->Reopen();
        if (!FQueryData || FQueryData->Face->num_glyphs != FGlyphCount) {
            FQueryData.reset();
            throw ECanvasException("The font cannot be used.");
        }
        FQueryScaleX = 0;
        FQueryScaleY = 0;
    }
    NoteQueryUse();
    return FQueryData->Face;
}

void TFontFace::NoteQueryUse()
{
    std::vector<std::shared_ptr<TFontFace>> leastRecent;
    {
        auto& faces = QueryFaces();
        std::lock_guard lock(faces.Lock);
        if (FQueryListed)
            faces.Order.splice(faces.Order.end(), faces.Order, FQueryPosition);
        else
            FQueryPosition = faces.Order.insert(faces.Order.end(), weak_from_this());
        FQueryListed = true;
        // A face that is going away removes its own entry: its destructor waits for this lock.
        std::size_t excess = faces.Order.size() > MaxOpenQueryFaces ? faces.Order.size() - MaxOpenQueryFaces : 0;
        for (auto it = faces.Order.begin(); excess > 0 && it != faces.Order.end();) {
            std::shared_ptr<TFontFace> face = it->lock();
            if (!face) {
                ++it;
                continue;
            }
            face->FQueryListed = false;
            it = faces.Order.erase(it);
            leastRecent.push_back(std::move(face));
            --excess;
        }
    }
    // Outside the list's lock: closing takes the face's own lock, which never waits here.
    for (const std::shared_ptr<TFontFace>& face : leastRecent)
        if (face.get() != this)
            face->ReleaseQueryFace();
}

void TFontFace::ReleaseQueryFace()
{
    std::unique_lock lock(FGlyphLock, std::try_to_lock);
    if (lock.owns_lock())
        FQueryData.reset();
}

std::uint32_t TFontFace::MapCode(std::uint32_t code, int charmap, FT_Face& query)
{
    if (charmap < 0)
        return NoGlyph;
    if (!query)
        query = GetQueryFace();
    if (charmap >= query->num_charmaps || FT_Set_Charmap(query, query->charmaps[charmap]) != 0)
        return NoGlyph;
    FT_UInt index = FT_Get_Char_Index(query, code);
    return index != 0 && FT_Long(index) < FGlyphCount ? index : NoGlyph;
}

double TFontFace::GetCharacterAdvance(char32_t character)
{
    std::lock_guard lock(FGlyphLock);
    try {
        FT_Face face = nullptr;
        const std::uint32_t index = MapCode(character, FUnicodeMap, face);
        if (index == NoGlyph || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM) != 0)
            return -1;
        const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000.0;
        return face->glyph->metrics.horiAdvance / unitsPerEm;
    } catch (const ECanvasException&) {
        return -1;
    }
}

bool TFontFace::IsLoadable(cairo_scaled_font_t* scaledFont, std::uint32_t index, FT_Face& query)
{
    if (FT_Long(index) >= FGlyphCount)
        return false;
    if (FGlyphStates.empty())
        FGlyphStates.assign(std::size_t(FGlyphCount), 0);
    std::uint8_t& state = FGlyphStates[index];
    if (state == 0) {
        if (!query)
            query = GetQueryFace();
        FT_Face face = query;
        // The glyph is tried at the size cairo sets its own face to for the scaled font: the
        // length of the first basis vector across, the area over it up, a pixel at least.
        cairo_matrix_t scale;
        cairo_scaled_font_get_scale_matrix(scaledFont, &scale);
        double x = std::hypot(scale.xx, scale.yx);
        double y = x > 0 ? std::abs(scale.xx * scale.yy - scale.xy * scale.yx) / x : 0;
        x = std::max(x, 1.0);
        y = std::max(y, 1.0);
        if (x != FQueryScaleX || y != FQueryScaleY) {
            if (FT_Set_Char_Size(face, FT_F26Dot6(x * 64 + 0.5), FT_F26Dot6(y * 64 + 0.5), 0, 0) != 0)
                throw ECanvasException("The font cannot be used.");
            FQueryScaleX = x;
            FQueryScaleY = y;
        }
        state = FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH) == 0 ? 1 : 2;
    }
    return state == 1;
}

void TFontFace::ResolveGlyphs(cairo_scaled_font_t* scaledFont, TCanvasGlyphKind kind,
                              const std::vector<std::uint32_t>& glyphs, std::vector<std::uint32_t>& indexes)
{
    indexes.assign(glyphs.size(), NoGlyph);
    if (cairo_scaled_font_status(scaledFont) != CAIRO_STATUS_SUCCESS)
        throw ECanvasException("The font cannot be used.");
    std::lock_guard lock(FGlyphLock);
    // Opened when a question first needs it.
    FT_Face query = nullptr;

    if (kind == TCanvasGlyphKind::GlyphIndex) {
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            if (FT_Long(glyphs[i]) < FGlyphCount)
                indexes[i] = glyphs[i];
    } else {
        const int primary = FUnicodeMap >= 0 ? FUnicodeMap : FSymbolMap >= 0 ? -1 : FOtherMap;
        bool missing = false;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            indexes[i] = MapCode(glyphs[i], primary, query);
            missing = missing || indexes[i] == NoGlyph;
        }
        // Symbol fonts keep their codes in the private area at 0xF000, or at the code itself.
        for (std::size_t i = 0; missing && FSymbolMap >= 0 && i < glyphs.size(); ++i) {
            if (indexes[i] != NoGlyph)
                continue;
            if (glyphs[i] <= 0xFFF)
                indexes[i] = MapCode(0xF000 + glyphs[i], FSymbolMap, query);
            if (indexes[i] == NoGlyph)
                indexes[i] = MapCode(glyphs[i], FSymbolMap, query);
        }
    }
    for (std::uint32_t& index : indexes)
        if (index != NoGlyph && !IsLoadable(scaledFont, index, query))
            index = NoGlyph;
}

void TFontFace::SubstituteVerticalForms(cairo_scaled_font_t* scaledFont, std::vector<std::uint32_t>& indexes)
{
    std::lock_guard lock(FGlyphLock);
    // Opened when a question first needs it.
    FT_Face query = nullptr;
    if (!FVerticalForms) {
        FT_Face face = query = GetQueryFace();
        FT_ULong length = 0;
        std::string table;
        if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) == 0 && length > 0) {
            table.resize(length);
            if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, reinterpret_cast<FT_Byte*>(table.data()), &length) != 0)
                table.clear();
        }
        FVerticalForms = TVerticalGlyphForms::Read(table);
    }
    if (FVerticalForms->IsEmpty())
        return;
    for (std::uint32_t& index : indexes) {
        if (index == NoGlyph)
            continue;
        const std::uint32_t form = FVerticalForms->Map(index);
        if (form != index && IsLoadable(scaledFont, form, query))
            index = form;
    }
}

// --- Fonts ---------------------------------------------------------------------------------

std::shared_ptr<TCanvasFont> TCanvasFont::Create(const TCanvasFontSpec& spec)
{
    if (spec.Height <= 0)
        throw ECanvasException("A font needs a height of at least one pixel.");
    const int weight = spec.Weight <= 0 ? 400 : std::min(spec.Weight, 1000);
    auto face = TCanvasFontRegistry::Instance().FindFace(spec.FaceName, weight, spec.Italic);
    return std::make_shared<TCairoFont>(spec, std::move(face));
}

TCairoFont::TCairoFont(const TCanvasFontSpec& spec, std::shared_ptr<TFontFace> face)
    : FSpec(spec), FFace(std::move(face))
{
    if (!FFace)
        throw ECanvasException("A font needs a face.");
    const int weight = spec.Weight <= 0 ? 400 : spec.Weight;
    FSyntheticBold = weight >= 600 && FFace->GetWeight() < 600;

    const double height = spec.Height;
    const double average = FFace->GetAverageWidth() * height;
    double widthScale = 1;
    if (spec.Width != 0) {
        // As with the classic logical fonts: the glyphs are stretched until the face's
        // average character is as wide as asked.
        widthScale = std::abs(double(spec.Width)) / average;
        widthScale = std::clamp(std::isfinite(widthScale) ? widthScale : 1.0, 1 / MaxWidthScale, MaxWidthScale);
        FAverageCharWidth = int(std::min<long long>(std::llabs(spec.Width), 1LL << 30));
    } else {
        FAverageCharWidth = std::max(1, int(std::lround(average)));
    }

    // The escapement turns the baseline counterclockwise as seen on the screen, where y
    // grows downward. Quarter turns are exact, so that such text stays on the pixel grid.
    const int tenths = spec.Escapement % 3600;
    double cosine = 0, sine = 0;
    switch ((tenths + 3600) % 3600) {
    case 0:
        cosine = 1;
        break;
    case 900:
        sine = 1;
        break;
    case 1800:
        cosine = -1;
        break;
    case 2700:
        sine = -1;
        break;
    default: {
        const double angle = tenths * std::acos(-1.0) / 1800;
        cosine = std::cos(angle);
        sine = std::sin(angle);
    }
    }
    FDirection = {float(cosine), float(-sine)};

    // The em square (y downward) is slanted for a synthetic oblique, scaled, then rotated.
    const double slant = spec.Italic && !FFace->GetItalic() ? ObliqueSlant : 0;
    const TPDFTransformationMatrix shear{1, 0, -slant, 1, 0, 0};
    const TPDFTransformationMatrix scale = TPDFTransformationMatrix(height * widthScale, 0, 0, height, 0, 0);
    const TPDFTransformationMatrix rotation{cosine, -sine, sine, cosine, 0, 0};
    FGlyphMatrix = TPDFTransformationMatrix::MultiplyMatrix(TPDFTransformationMatrix::MultiplyMatrix(shear, scale), rotation);
    FAdvanceScale = height * widthScale;
}

double TCairoFont::GetCharacterAdvance(char32_t character) const
{
    std::lock_guard lock(FLock);
    auto [found, added] = FAdvances.try_emplace(character, 0.0);
    if (added) {
        const double advance = FFace->GetCharacterAdvance(character);
        found->second = advance < 0 ? advance : advance * FAdvanceScale;
    }
    return found->second;
}

TCairoFont::~TCairoFont()
{
    if (FPlainFont)
        cairo_scaled_font_destroy(FPlainFont);
    if (FTransformedFont)
        cairo_scaled_font_destroy(FTransformedFont);
}

cairo_scaled_font_t* TCairoFont::AcquireScaledFont(const TPDFTransformationMatrix* transform) const
{
    TPDFTransformationMatrix key = transform ? TPDFTransformationMatrix(transform->a, transform->b, transform->c, transform->d, 0, 0)
                                  : TPDFTransformationMatrix();
    std::lock_guard lock(FLock);
    cairo_scaled_font_t** slot = &FPlainFont;
    if (transform) {
        if (FTransformedFont && !(FTransformedKey == key)) {
            cairo_scaled_font_destroy(FTransformedFont);
            FTransformedFont = nullptr;
        }
        slot = &FTransformedFont;
    }
    if (*slot && cairo_scaled_font_status(*slot) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(*slot);
        *slot = nullptr;
    }
    if (!*slot) {
        const TPDFTransformationMatrix matrix = TPDFTransformationMatrix::MultiplyMatrix(FGlyphMatrix, key);
        if (!IsCairoInvertible(ToCairo(matrix)))
            throw ECanvasException("The glyph transform cannot be inverted.");
        // A size FreeType refuses would put the cairo face in error, and with it every font
        // of the face.
        const double largest = std::max({std::hypot(matrix.a, matrix.b), std::hypot(matrix.c, matrix.d),
                                         std::hypot(matrix.a, matrix.c), std::hypot(matrix.b, matrix.d)});
        if (!(largest <= MaxGlyphSize))
            throw ECanvasException("The glyphs are too large to draw.");
        const cairo_matrix_t fontMatrix = ToCairo(matrix);
        cairo_matrix_t identity;
        cairo_matrix_init_identity(&identity);
        cairo_scaled_font_t* scaledFont = cairo_scaled_font_create(FFace->GetCairoFace(FSyntheticBold), &fontMatrix,
                                                                   &identity, GlyphOptions(FSpec.Antialias));
        cairo_status_t status = cairo_scaled_font_status(scaledFont);
        if (status != CAIRO_STATUS_SUCCESS) {
            cairo_scaled_font_destroy(scaledFont);
            throw ECanvasException(cairo_status_to_string(status));
        }
        *slot = scaledFont;
        if (transform)
            FTransformedKey = key;
    }
    return cairo_scaled_font_reference(*slot);
}

void TCairoFont::DiscardScaledFont(cairo_scaled_font_t* scaledFont) const
{
    std::lock_guard lock(FLock);
    for (cairo_scaled_font_t** slot : {&FPlainFont, &FTransformedFont}) {
        if (*slot == scaledFont) {
            cairo_scaled_font_destroy(*slot);
            *slot = nullptr;
        }
    }
}

} // namespace quillan
