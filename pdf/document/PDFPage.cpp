#include "PDFPage.h"
#include "PDFContentDataSink.h"


#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/base/PDFStreamFilter.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// US Letter, which readers take for a page whose media box is missing or unusable.
constexpr TRectF DefaultMediaBox{0, 792, 612, 0};

// Whether a box can be drawn at all: finite corners enclosing some area. A corner that was
// not a number was read as the invalid-number mark.
bool HasArea(const TRectF& box)
{
    constexpr float invalid = static_cast<float>(PDFInvalidValue);
    if (box.Left == invalid || box.Top == invalid || box.Right == invalid || box.Bottom == invalid)
        return false;
    const double width = std::fabs(double(box.Right) - box.Left);
    const double height = std::fabs(double(box.Top) - box.Bottom);
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}


TPDFPtr<TPDFStream> AsStream(TPDFBase* value)
{
    if (!value)
        return nullptr;
    if (value->GetObjectType() == otStream)
        return TPDFPtr<TPDFStream>(static_cast<TPDFStream*>(value));
    if (value->GetObjectType() == otDictionary)
        return TPDFPtr<TPDFStream>(static_cast<TPDFDictionary*>(value)->FStreamRef);
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFPageContents

void TPDFPageContents::ReadProperties(TPDFReaderDictionary* dictionary)
{
    // Cleared first, so that reading again replaces the list instead of adding to it.
    FContentList.clear();
    TPDFBase* stored = nullptr;
    if (dictionary && dictionary->TryGetObject("Contents", stored))
        ReadContentList(stored, dictionary->GetRepository());
}

void TPDFPageContents::ReadContentList(TPDFBase* value, TPDFCustomRepository* repository)
{
    // A content stream whose definition cannot be read is left out like one that does not
    // resolve: the page shows what the others hold instead of failing as a whole.
    auto resolve = [repository](int32_t number) -> TPDFBasePtr {
        if (!repository)
            return nullptr;
        try {
            return repository->ResolveObject(number);
        } catch (const EPDFException& error) {
            if (!PDFIsAbsorbableDamage(error))
                throw;
            PDFWarn("page contents", error);
            return nullptr;
        }
    };
    TPDFBasePtr held(value);
    // A reference leads to a stream, an array or a stream's dictionary; a reference to a
    // reference is damage, so a few steps are enough.
    for (int step = 0; held && step < 4; ++step) {
        switch (held->GetObjectType()) {
        case otIndirectReference:
            held = resolve(held->FNumber);
            continue;
        case otArray: {
            auto* array = static_cast<TPDFArray*>(held.Get());
            for (int i = 0; i < array->Count(); ++i) {
                TPDFBase* element = array->Elements(i);
                TPDFPtr<TPDFStream> stream;
                if (element && element->GetObjectType() == otIndirectReference) {
                    stream = AsStream(resolve(element->FNumber).Get());
                } else {
                    stream = AsStream(element);
                }
                if (stream)
                    FContentList.push_back(stream);
            }
            return;
        }
        default:
            // A stream, or a dictionary that is a stream's; an empty or any other dictionary
            // and every other kind give no content.
            if (TPDFPtr<TPDFStream> stream = AsStream(held.Get()))
                FContentList.push_back(stream);
            return;
        }
    }
}

std::string TPDFPageContents::GetData() const
{
    // The streams together are held to what one stream may decode to: a list that names one
    // small bomb stream many times would otherwise multiply it without end. Each stream is
    // taken as it decodes, blank runs kept to one byte, so that what is held follows the
    // content rather than its padding.
    std::string data;
    TPDFContentDataSink sink(data, PDFGetMaxFilterOutput());
    static const uint8_t Separator = ' ';
    for (const TPDFPtr<TPDFStream>& stream : FContentList) {
        if (sink.IsFull())
            break;
        stream->DecodeTo(sink);
        sink.Write(&Separator, 1);
    }
    return data;
}

TPDFParsedContentPtr TPDFPageContents::GetCommands(IPDFContentParser& parser, TPDFResources* resources)
{
    // Rendering holds the page's lock, but recognition and other readers may ask at the same
    // time; the contents parse once.
    std::lock_guard lock(FCommandsLock);
    // Parser and resources matter just for the call that parses; later calls get the stored result
    // whatever they pass. If parsing throws, nothing is stored and the next call tries again.
    if (!FCommands) {
        // Page content is parsed without a repository: content streams hold no references.
        FCommands = parser.ParseContent(GetData(), resources, nullptr);
    }
    return FCommands;
}

// ---------------------------------------------------------------------------------------
// TPDFPageData

void TPDFPageData::ReadProperties(TPDFReaderDictionary* dictionary)
{
    FDictionary = dictionary;
    // A new contents object starts without parsed commands, so reading again cannot return those
    // of the earlier dictionary. Without a dictionary it stays an empty list.
    FContents = MakePDF<TPDFPageContents>();
    FContents->SetRepository(FRepository);
    FContents->SetOwner(this);
    FContents->Read(dictionary);
    FTransparencyGroup = dictionary ? dictionary->GetDictionary("Group") : nullptr;
}

// Parses ahead of use: the result is dropped here but stays cached in the contents.
void TPDFPageData::ExtractCommands(IPDFContentParser& parser)
{
    GetCommands(parser);
}

TPDFParsedContentPtr TPDFPageData::GetCommands(IPDFContentParser& parser)
{
    // Before the properties are read, the parser is given empty data, so the caller still gets the
    // parser's own result.
    if (!FContents)
        return parser.ParseContent({}, nullptr, nullptr);
    return FContents->GetCommands(parser, GetResources());
}

TPDFPage* TPDFPageData::GetPage() const
{
    // Gives null when there is no owner or the owner is not a page; GetResources then gives null
    // as well.
    return dynamic_cast<TPDFPage*>(FOwner);
}

TPDFResources* TPDFPageData::GetResources() const
{
    TPDFPage* page = GetPage();
    return page ? page->GetResources() : nullptr;
}

// ---------------------------------------------------------------------------------------
// TPDFPage

void TPDFPage::ReadProperties(TPDFReaderDictionary* dictionary)
{
    TPDFPageTreeObject::ReadProperties(dictionary);
    TPDFDeferredObjectInfo info;
    info.Name = "Pages";
    info.Key = "Type";
    info.Number = dictionary ? dictionary->FNumber : PDFInvalidValue;
    info.SourceObject = dictionary;
    // The tree walk accepts a leaf without Type as a page; its data is still page data.
    info.DefaultClass = "Page";
    // Nothing is built from the dictionary yet; GetData triggers that through GetResolvedObject.
    FDeferredData = MakePDF<TPDFDeferredObject>(std::move(info));
    FDeferredData->SetRepository(FRepository);
    FDeferredData->SetOwner(this);
}

TPDFPtr<TPDFPageData> TPDFPage::GetData()
{
    if (!FDeferredData)
        return nullptr;
    return PDFCast<TPDFPageData>(FDeferredData->GetResolvedObject());
}

TPDFReaderDictionary* TPDFPage::GetDictionary() const
{
    if (!FDeferredData)
        return nullptr;
    return dynamic_cast<TPDFReaderDictionary*>(FDeferredData->GetInfo().SourceObject.Get());
}

TRectF TPDFPage::GetBounds() const
{
    TRectF media = GetMediaBox();
    if (!HasArea(media))
        media = DefaultMediaBox;
    if (FCropBox.IsEmpty())
        return media;
    // What shows is the part of the crop box inside the media box; a crop box that misses
    // the media box altogether is a mistake of the file, and the whole medium shows.
    const TRectF visible = PDFIntersectRect(PDFNormalizedRect(FCropBox), PDFNormalizedRect(media));
    return visible.Right > visible.Left && visible.Top > visible.Bottom ? visible : media;
}

// The size as the page is shown with its own rotation: 612 by 792 turned by 90 becomes 792 by 612.
// The view's rotation and the user unit are not applied.
TSizeF TPDFPage::GetSize() const
{
    TRectF bounds = GetBounds();
    float width = std::fabs(bounds.Right - bounds.Left);
    float height = std::fabs(bounds.Top - bounds.Bottom);
    int32_t angle = GetNormalizedRotationAngle();
    if (angle == 90 || angle == 270)
        std::swap(width, height);
    return {width, height};
}

int32_t TPDFPage::GetNormalizedRotationAngle() const
{
    return TPDFUtils::NormalizeRotate(GetRotationAngle());
}

int32_t TPDFPage::CalculateRotationAngle(TPDFViewRotation viewAngle) const
{
    // Normalised first: a huge Rotate less the view's degrees must not overflow.
    return TPDFUtils::NormalizeRotate(GetNormalizedRotationAngle() - PDFViewRotationDegrees(viewAngle));
}

// Pixels per page unit before zoom, with 72 units to the inch: at 144 dpi and a user unit of 1 the
// factor is 2.
TPointF TPDFPage::UserSpaceFactor(TPointF dpi) const
{
    float unit = static_cast<float>(GetUserUnit());
    return {unit * dpi.X / 72.0f, unit * dpi.Y / 72.0f};
}

// Dividing by the scale keeps the margin constant once scaled: at scale 2 it is 7.5 by 2.5, which
// is 15 by 5 again on screen. Neither scale may be zero.
TPointF TPDFPage::GetTextExpansionFactor(TPointF scale) const
{
    return {15.0f / scale.X, 5.0f / scale.Y};
}

// Maps from the page to the screen, turning upward y into downward y. For a 612 by 792 page at 72
// dpi, scale 1, user unit 1, no rotation and a screen origin of (10, 20), the point (100, 700)
// becomes (110, 112).
TPointF TPDFPage::ToUserSpace(TPointF point, TPointF dpi, TPDFViewRotation viewAngle, const TRectF& screenBounds,
                              TPointF scale) const
{
    TPointF factor = UserSpaceFactor(dpi);
    TPointF r{factor.X * scale.X, factor.Y * scale.Y};
    TRectF bounds = GetBounds();
    float w = std::fabs(bounds.Right - bounds.Left);
    float h = std::fabs(bounds.Top - bounds.Bottom);
    TPointF result;
    // r.X belongs to the screen's horizontal axis, so at 90 and 270 it multiplies the page's y.
    switch (CalculateRotationAngle(viewAngle)) {
    case 90:
        result = {point.Y * r.X, point.X * r.Y};
        break;
    case 180:
        result = {(w - point.X) * r.X, point.Y * r.Y};
        break;
    case 270:
        result = {(h - point.Y) * r.X, (w - point.X) * r.Y};
        break;
    default:
        result = {point.X * r.X, (h - point.Y) * r.Y};
        break;
    }
    return {result.X + screenBounds.Left, result.Y + screenBounds.Top};
}

TRectF TPDFPage::ToUserSpace(const TRectF& rect, TPointF dpi, TPDFViewRotation viewAngle, const TRectF& screenBounds,
                             TPointF scale) const
{
    TPointF a = ToUserSpace(TPointF{rect.Left, rect.Top}, dpi, viewAngle, screenBounds, scale);
    TPointF b = ToUserSpace(TPointF{rect.Right, rect.Bottom}, dpi, viewAngle, screenBounds, scale);
    // Flips and turns can swap the corners, so they are sorted to give Left and Top the smaller
    // values.
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// The inverse of ToUserSpace, case by case; a change to one must be matched in the other. With the
// same settings (110, 112) gives (100, 92) after origin and scale, then (100, 700).
TPointF TPDFPage::FromUserSpace(TPointF point, TPointF dpi, TPDFViewRotation viewAngle, const TRectF& screenBounds,
                                TPointF scale) const
{
    TPointF f = UserSpaceFactor(dpi);
    TRectF bounds = GetBounds();
    float w = std::fabs(bounds.Right - bounds.Left);
    float h = std::fabs(bounds.Top - bounds.Bottom);
    TPointF m{(point.X - screenBounds.Left) / scale.X, (point.Y - screenBounds.Top) / scale.Y};
    switch (CalculateRotationAngle(viewAngle)) {
    case 90:
        return {m.Y / f.Y, m.X / f.X};
    case 180:
        return {w - m.X / f.X, m.Y / f.Y};
    case 270:
        return {w - m.Y / f.Y, h - m.X / f.X};
    default:
        return {m.X / f.X, h - m.Y / f.Y};
    }
}

TRectF TPDFPage::FromUserSpace(const TRectF& rect, TPointF dpi, TPDFViewRotation viewAngle, const TRectF& screenBounds,
                               TPointF scale) const
{
    TPointF a = FromUserSpace(TPointF{rect.Left, rect.Top}, dpi, viewAngle, screenBounds, scale);
    TPointF b = FromUserSpace(TPointF{rect.Right, rect.Bottom}, dpi, viewAngle, screenBounds, scale);
    // The corners are not sorted. Unrotated, a screen rectangle yields Top above Bottom, as page
    // space has it; at 90 degrees Top becomes the smaller value.
    return {a.X, a.Y, b.X, b.Y};
}

// Returns false just when tryLock is set and the lock is not obtained; the procedure has then not
// run. An empty procedure still takes the lock and returns true.
bool TPDFPage::LockAndExecute(const std::function<void()>& procedure, bool tryLock)
{
    std::unique_lock lock(FLock, std::defer_lock);
    if (tryLock) {
        if (!lock.try_lock())
            return false;
    } else {
        lock.lock();
    }
    // Declared after the lock and so destroyed before it: FLocked drops while the lock is still
    // held, also when the procedure throws.
    struct TLockedMark {
        std::atomic<int>& Count;
        explicit TLockedMark(std::atomic<int>& count) : Count(count) { ++Count; }
        ~TLockedMark() { --Count; }
    } mark(FLocked);
    if (procedure)
        procedure();
    return true;
}

void TPDFPage::Pack()
{
    LockAndExecute(
        [this] {
            if (FDeferredData)
                FDeferredData->Reset();
            if (TPDFResources* resources = GetResources())
                resources->Pack();
        },
        false);
    LockAndExecute([this] { FRecognizedContent = nullptr; }, false);
    // Called after both locked sections have ended, so the handler does not run under the lock
    // taken here.
    if (FOnPack)
        FOnPack(this);
}

void TPDFPage::Export(IPDFPageExporter& device, const TPDFExportParameters& parameters)
{
    device.Export(this, parameters);
    // Errors are absorbed while drawing; a file that lost bytes meanwhile fails the page.
    if (FRepository)
        FRepository->CheckFileIntact();
}

// Must run before page data is resolved: the name "Page" selects TPDFPageData, not TPDFPage, and
// that is the type GetData casts to.
void PDFRegisterPageClasses()
{
    PDFRegisterDocumentObjectClass<TPDFPageData>("Page");
    PDFRegisterDocumentObjectClass<TPDFPageContents>("Contents");
}

} // namespace quillan
