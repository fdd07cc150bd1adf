/*
 * Adds, changes, finds and removes annotations on the pages of an open document, recording the
 * edits in FChanges. New annotations go through AddToPage, which opens a step, stores the objects,
 * rewrites the page's Annots list and lastly builds the appearance. Lookups go through the
 * repository by object number, so they see the current dictionaries and not what a page object
 * read earlier. FChangedPages gathers the pages whose list was rewritten until TakeChangedPages
 * collects them. PDFRereadChangedPages separately brings the page objects up to date with the
 * repository.
 */
#include "PDFAnnotationEditor.h"

#include "PDFAppearanceStream.h"
#include "PDFMarkupAppearanceBuilder.h"
#include "PDFTextString.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/document/PDFAnnotation.h"
#include "pdf/document/PDFCatalog.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/writer/PDFDocumentChanges.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// Notes are drawn as an icon of this size, their text in a popup of the other.
constexpr float NoteIconSize = 20;
constexpr float PopupWidth = 200;
constexpr float PopupHeight = 100;

TPDFBasePtr Reference(int32_t number)
{
    return TPDFBasePtr(MakePDF<TPDFReference>(number, 0).Get());
}

TPDFBasePtr Name(const std::string& name)
{
    return TPDFBasePtr(MakePDF<TPDFName>(name).Get());
}

TPDFBasePtr Text(const std::string& text)
{
    return TPDFBasePtr(MakePDF<TPDFString>(PDFEncodeTextString(text)).Get());
}

// Compares the object number alone and ignores the generation. An annotation stored directly in
// the list never matches.
bool IsReferenceTo(const TPDFBase* element, int32_t number)
{
    return element && element->GetObjectType() == otIndirectReference && element->FNumber == number;
}

} // namespace

// The time is written in UTC, hence the closing Z: time 0 gives D:19700101000000Z.
std::string PDFFormatDate(std::time_t time)
{
    std::tm parts{};
    gmtime_r(&time, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "D:%Y%m%d%H%M%SZ", &parts);
    return buffer;
}

const std::vector<std::string>& TPDFAnnotationEditor::GetTextMarkupKinds()
{
    static const std::vector<std::string> Kinds = {"Highlight", "Underline", "StrikeOut", "Squiggly"};
    return Kinds;
}

TPDFAnnotationEditor::TPDFAnnotationEditor(TPDFDocument& document, TPDFDocumentChanges& changes)
    : FDocument(document), FChanges(changes)
{
}

// Null for a page index out of range. The repository's dictionary is preferred because the page
// object may still hold the one from before an edit. The fallback can lack an object number, so
// code that writes has to check FNumber first.
TPDFPtr<TPDFReaderDictionary> TPDFAnnotationEditor::GetPageDictionary(int page) const
{
    TPDFPages* pages = FDocument.GetPages();
    if (!pages || page < 0 || page >= pages->GetCount())
        return nullptr;
    TPDFPage* object = pages->GetPage(page);
    if (object->FNumber > 0)
        if (auto current = PDFCast<TPDFReaderDictionary>(FDocument.GetRepository()->GetDictionary(object->FNumber)))
            return current;
    return TPDFPtr<TPDFReaderDictionary>(object->GetDictionary());
}

// The elements are returned as they stand in the array, references included. A page without
// annotations gives an empty list.
std::vector<TPDFBasePtr> TPDFAnnotationEditor::GetPageAnnotations(int page) const
{
    std::vector<TPDFBasePtr> elements;
    TPDFPtr<TPDFReaderDictionary> dictionary = GetPageDictionary(page);
    TPDFArray* annots = dictionary ? dictionary->GetArray("Annots") : nullptr;
    for (int i = 0; annots && i < annots->Count(); ++i)
        elements.emplace_back(annots->Elements(i));
    return elements;
}

// Replaces the whole list, so callers pass the old elements along with the new. They take the
// repository's lock and begin the step before calling.
void TPDFAnnotationEditor::SetPageAnnotations(int page, const std::vector<TPDFBasePtr>& elements)
{
    TPDFPtr<TPDFReaderDictionary> dictionary = GetPageDictionary(page);
    // Changes are recorded by object number, so a page without one cannot be edited.
    if (!dictionary || dictionary->FNumber <= 0)
        throw EPDFException("The page cannot be changed: it is not an object of its own.");
    auto annots = MakePDF<TPDFArray>();
    for (const TPDFBasePtr& element : elements)
        annots->Add(element);
    int32_t arrayNumber = PDFInvalidValue;
    // TryGetObject shows the entry as stored, which tells a list held by reference from one
    // written inside the page dictionary. The first is replaced under its own number and leaves
    // the page dictionary alone; the second needs an edited copy of the page.
    TPDFBase* stored = nullptr;
    if (dictionary->TryGetObject("Annots", stored) && stored && stored->GetObjectType() == otIndirectReference &&
        dictionary->TryGetReference("Annots", arrayNumber) && arrayNumber > 0) {
        // A list kept as an object of its own is replaced as such.
        FChanges.Replace(arrayNumber, TPDFBasePtr(annots.Get()));
    } else if (TPDFPtr<TPDFReaderDictionary> copy = FChanges.EditDictionary(dictionary->FNumber)) {
        copy->Add("Annots", annots);
    }
    FChangedPages.insert(page);
}

// Holds the entries that notes and text markup share. The result has no object number and belongs
// to no page until AddToPage stores it.
TPDFPtr<TPDFReaderDictionary> TPDFAnnotationEditor::NewDictionary(const std::string& subtype, const TRectF& rect,
                                                                  const TPDFMarkupStyle& style) const
{
    auto dictionary = MakePDF<TPDFReaderDictionary>(FDocument.GetRepository());
    dictionary->Add("Type", Name("Annot"));
    dictionary->Add("Subtype", Name(subtype));
    dictionary->Add("Rect", rect);
    auto color = MakePDF<TPDFArray>();
    // Components outside 0 to 1 are cut to the range: 1.4 becomes 1.
    for (double c : {style.Red, style.Green, style.Blue})
        color->Add(std::clamp(c, 0.0, 1.0));
    dictionary->Add("C", color);
    dictionary->Add("T", Text(style.Author));
    // One string serves both dates, so a new annotation shows the same time for creation and
    // change.
    const std::string date = PDFFormatDate(style.Time);
    dictionary->Add("M", Text(date));
    dictionary->Add("CreationDate", Text(date));
    dictionary->Add("F", int32_t(afPrint));
    return dictionary;
}

// Returns the new object number, or 0 when the page does not exist or has no number. That test
// comes before BeginStep, so a refused call leaves no empty step behind.
int32_t TPDFAnnotationEditor::AddToPage(int page, TPDFPtr<TPDFReaderDictionary> annotation, TPDFPtr<TPDFReaderDictionary> popup)
{
    TPDFPtr<TPDFReaderDictionary> pageDictionary = GetPageDictionary(page);
    if (!pageDictionary || pageDictionary->FNumber <= 0)
        return 0;
    // Held from reading the list to storing it, so another holder of the lock cannot change the
    // list in between and lose its edit.
    std::lock_guard lock(FDocument.GetRepository()->GetLock());
    FChanges.BeginStep();
    annotation->Add("P", Reference(pageDictionary->FNumber));
    const int32_t number = FChanges.AddObject(TPDFBasePtr(annotation.Get()));
    std::vector<TPDFBasePtr> elements = GetPageAnnotations(page);
    elements.push_back(Reference(number));
    // The two dictionaries refer to each other, so the order matters: the annotation gets its
    // number first, the popup is stored with that number as Parent, and only then is there a
    // number for the Popup entry.
    if (popup) {
        popup->Add("Parent", Reference(number));
        const int32_t popupNumber = FChanges.AddObject(TPDFBasePtr(popup.Get()));
        annotation->Add("Popup", Reference(popupNumber));
        elements.push_back(Reference(popupNumber));
    }
    SetPageAnnotations(page, elements);
    // Comes after AddObject because the annotation is looked up again by its number.
    BuildAppearance(page, number);
    return number;
}

// Parses the stored annotation, draws it into a form and links that as the normal appearance. If
// any stage yields nothing, the annotation simply stays without an AP entry. The stream joins the
// step that AddToPage began.
void TPDFAnnotationEditor::BuildAppearance(int page, int32_t number)
{
    TPDFDocumentRepository* repository = FDocument.GetRepository();
    auto dictionary = PDFCast<TPDFReaderDictionary>(repository->GetDictionary(number));
    TPDFPages* pages = FDocument.GetPages();
    if (!dictionary || !pages)
        return;
    auto markup = PDFCast<TPDFMarkupAnnotation>(TPDFCustomAnnotation::Parse(dictionary.Get(), pages->GetPage(page)));
    TPDFCatalog* catalog = FDocument.GetCatalog();
    TPDFFormXObjectPtr form =
        markup ? TPDFMarkupAppearanceBuilder::Build(*markup, catalog ? catalog->GetInteractiveForm() : nullptr) : nullptr;
    TPDFPtr<TPDFStream> stream = form ? PDFCreateAppearanceStream(*form, repository) : nullptr;
    if (!stream)
        return;
    const int32_t streamNumber = FChanges.AddObject(TPDFBasePtr(stream.Get()));
    auto appearance = MakePDF<TPDFReaderDictionary>(repository);
    appearance->Add("N", Reference(streamNumber));
    // Set in place, without EditDictionary as in SetContents, since AddToPage has added this
    // annotation in the same step.
    dictionary->Add("AP", appearance);
}

// Takes eight numbers, four x and y pairs, for each marked quadrilateral. An unknown kind, an
// empty list, a count that is not a multiple of eight or a number that is not finite gives 0 and
// changes nothing.
int32_t TPDFAnnotationEditor::AddTextMarkup(int page, const std::string& subtype, const std::vector<double>& quadPoints,
                                            const TPDFMarkupStyle& style)
{
    const std::vector<std::string>& kinds = GetTextMarkupKinds();
    if (std::find(kinds.begin(), kinds.end(), subtype) == kinds.end() || quadPoints.empty() || quadPoints.size() % 8 != 0)
        return 0;
    // The bounds start from the first point, not from zero, which would pull the origin into the
    // box. Points (10,20), (50,20), (10,8) and (50,8) give left 10, right 50, bottom 8 and top 20;
    // a squiggle lowers the bottom to 6.
    double left = quadPoints[0], right = quadPoints[0], bottom = quadPoints[1], top = quadPoints[1];
    for (size_t i = 0; i + 1 < quadPoints.size(); i += 2) {
        if (!std::isfinite(quadPoints[i]) || !std::isfinite(quadPoints[i + 1]))
            return 0;
        left = std::min(left, quadPoints[i]);
        right = std::max(right, quadPoints[i]);
        bottom = std::min(bottom, quadPoints[i + 1]);
        top = std::max(top, quadPoints[i + 1]);
    }
    // A squiggle runs a little below its words.
    const float margin = subtype == "Squiggly" ? 2 : 0;
    TPDFPtr<TPDFReaderDictionary> annotation =
        NewDictionary(subtype, TRectF{float(left), float(top), float(right), float(bottom - margin)}, style);
    auto quads = MakePDF<TPDFArray>();
    for (double v : quadPoints)
        quads->Add(v);
    annotation->Add("QuadPoints", quads);
    return AddToPage(page, annotation, nullptr);
}

// The point is the icon's upper left corner, and y grows upwards. For (100,700) the icon covers x
// 100 to 120 and y 680 to 700, and the popup beside it x 120 to 320 and y 600 to 700.
int32_t TPDFAnnotationEditor::AddNote(int page, TPointF point, const std::string& text, const TPDFMarkupStyle& style)
{
    TPDFPtr<TPDFReaderDictionary> note =
        NewDictionary("Text", TRectF{point.X, point.Y, point.X + NoteIconSize, point.Y - NoteIconSize}, style);
    note->Add("Name", Name("Comment"));
    note->Add("Contents", Text(text));
    // The icon keeps its size and stands upright at any zoom.
    note->Add("F", int32_t(afPrint | afNoZoom | afNoRotate));
    auto popup = MakePDF<TPDFReaderDictionary>(FDocument.GetRepository());
    popup->Add("Type", Name("Annot"));
    popup->Add("Subtype", Name("Popup"));
    popup->Add("Rect", TRectF{point.X + NoteIconSize, point.Y, point.X + NoteIconSize + PopupWidth, point.Y - PopupHeight});
    // The popup starts closed, so at first only the icon shows.
    popup->Add("Open", false);
    return AddToPage(page, note, popup);
}

// Only the time is taken from the style; author, colour and creation date stay as they were.
bool TPDFAnnotationEditor::SetContents(int32_t annotation, const std::string& text, const TPDFMarkupStyle& style)
{
    std::lock_guard lock(FDocument.GetRepository()->GetLock());
    TPDFPtr<TPDFDictionary> current = FDocument.GetRepository()->GetDictionary(annotation);
    // A missing Type counts as Annot, since the entry is optional in annotations; any other Type
    // is refused before a step begins.
    if (!current || current->GetString("Type", "Annot") != "Annot")
        return false;
    FChanges.BeginStep();
    TPDFPtr<TPDFReaderDictionary> copy = FChanges.EditDictionary(annotation);
    if (!copy)
        return false;
    copy->Add("Contents", Text(text));
    copy->Add("M", Text(PDFFormatDate(style.Time)));
    return true;
}

// Takes the annotation and its popup out of the page's list; the objects themselves are not
// deleted here. When the list refers to neither, the result is false and no step begins.
bool TPDFAnnotationEditor::Remove(int page, int32_t annotation)
{
    std::lock_guard lock(FDocument.GetRepository()->GetLock());
    std::vector<TPDFBasePtr> elements = GetPageAnnotations(page);
    int32_t popup = PDFInvalidValue;
    // The popup is an element of its own in the list and would stay behind if only the annotation
    // were taken out.
    if (TPDFPtr<TPDFDictionary> dictionary = FDocument.GetRepository()->GetDictionary(annotation))
        dictionary->TryGetReference("Popup", popup);
    const size_t before = elements.size();
    std::erase_if(elements, [&](const TPDFBasePtr& e) { return IsReferenceTo(e.Get(), annotation) || IsReferenceTo(e.Get(), popup); });
    if (elements.size() == before)
        return false;
    FChanges.BeginStep();
    SetPageAnnotations(page, elements);
    return true;
}

// Searches from the end of the list, because later annotations are drawn over earlier ones and the
// topmost should be hit. Points on the edge count as inside. The result is 0 when nothing is hit.
int32_t TPDFAnnotationEditor::FindAt(int page, TPointF point) const
{
    const std::vector<TPDFBasePtr> elements = GetPageAnnotations(page);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        // An annotation written directly into the list has no object number that could be
        // returned.
        if (!*it || (*it)->GetObjectType() != otIndirectReference)
            continue;
        const int32_t number = (*it)->FNumber;
        const std::string subtype = GetSubtype(number);
        // Links, form fields and popups are passed over, so a markup beneath them can still be
        // found.
        if (subtype.empty() || subtype == "Link" || subtype == "Widget" || subtype == "Popup")
            continue;
        const TRectF rect = GetRect(number);
        if (point.X >= rect.Left && point.X <= rect.Right && point.Y >= rect.Bottom && point.Y <= rect.Top)
            return number;
    }
    return 0;
}

TRectF TPDFAnnotationEditor::GetRect(int32_t annotation) const
{
    TPDFPtr<TPDFDictionary> dictionary = FDocument.GetRepository()->GetDictionary(annotation);
    // A Rect that cannot be read gives a default rectangle instead of an exception, so one damaged
    // annotation does not end the search in FindAt.
    return PDFAbsorbError(
        "annotation",
        [&] {
            TRectF rect = dictionary ? dictionary->GetRectangle("Rect", TRectF{}) : TRectF{};
            // The hit test in FindAt needs the left edge not to exceed the right.
            if (rect.Left > rect.Right)
                std::swap(rect.Left, rect.Right);
            return rect;
        },
        TRectF{});
}

std::string TPDFAnnotationEditor::GetSubtype(int32_t annotation) const
{
    TPDFPtr<TPDFDictionary> dictionary = FDocument.GetRepository()->GetDictionary(annotation);
    TPDFBase* subtype = dictionary ? dictionary->GetObject("Subtype") : nullptr;
    // The type is checked before the cast; a Subtype that is missing or not a name gives an empty
    // string, which FindAt skips.
    return subtype && subtype->GetObjectType() == otName ? static_cast<TPDFName*>(subtype)->FValue : std::string();
}

std::string TPDFAnnotationEditor::GetContents(int32_t annotation) const
{
    TPDFPtr<TPDFDictionary> dictionary = FDocument.GetRepository()->GetDictionary(annotation);
    return PDFAbsorbError(
        "annotation", [&] { return dictionary ? dictionary->GetTextString("Contents") : std::string(); }, std::string());
}

std::set<int> TPDFAnnotationEditor::TakeChangedPages()
{
    std::set<int> pages;
    // The swap empties the member, so a page is reported once for the edits made since the last
    // call.
    pages.swap(FChangedPages);
    return pages;
}

// Returns the indices of the pages read again. A page is out of date when the repository now holds
// a different dictionary object for its number than the one the page was read from; the comparison
// is by address, not by content.
std::set<int> PDFRereadChangedPages(TPDFDocument& document)
{
    std::set<int> changed;
    TPDFPages* pages = document.GetPages();
    TPDFDocumentRepository* repository = document.GetRepository();
    for (int i = 0; pages && repository && i < pages->GetCount(); ++i) {
        TPDFPage* page = pages->GetPage(i);
        if (page->FNumber <= 0)
            continue;
        // The repository's lock is not held while waiting for the page's: a rendering holds
        // the page's and takes the repository's.
        auto current = PDFCast<TPDFReaderDictionary>(repository->GetDictionary(page->FNumber));
        if (!current || current.Get() == page->GetDictionary())
            continue;
        // A rendering holds this same lock, so it meets the page either before or after the new
        // reading, not halfway through.
        page->LockAndExecute(
            [&] {
                page->Read(current.Get());
                page->Pack();
            },
            false);
        changed.insert(i);
    }
    return changed;
}

} // namespace quillan
