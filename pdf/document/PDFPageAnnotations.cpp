/*
 * Builds a page's annotation objects on first request and finds the one to react to under a point.
 * GetAnnotations turns the Annots array into objects once per page data, under FAnnotationsLock,
 * and afterwards returns the kept list. PDFFindAnnotationAt searches that list and fills a hit
 * with the annotation, its operation, a code for the kind of target and a hint text.
 */
#include "PDFAnnotation.h"
#include "PDFPage.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"

#include <set>

namespace quillan {

const std::vector<TPDFObjectPtr>& TPDFPageData::GetAnnotations()
{
    // Held for the whole read, so a second thread waits for the finished list instead of seeing a
    // partly filled one.
    std::lock_guard lock(FAnnotationsLock);
    if (FAnnotationsRead)
        return FAnnotations;
    // Set before any work, so every outcome, an empty list included, counts as read and Annots is
    // not examined again.
    FAnnotationsRead = true;
    TPDFReaderDictionary* dictionary = FDictionary.Get();
    TPDFPage* page = GetPage();
    if (!dictionary || !page)
        return FAnnotations;
    TPDFArray* annots = nullptr;
    try {
        TPDFBase* value = dictionary->GetObject("Annots");
        if (value && value->GetObjectType() == otArray)
            annots = static_cast<TPDFArray*>(value);
    } catch (const EPDFException& error) {
        PDFWarn("annotation list", error);
    }
    if (!annots)
        return FAnnotations;
    // An annotation listed twice is drawn once.
    std::set<const TPDFBase*> seen;
    // The limit counts the objects kept, not the array's elements: skipped and repeated elements
    // use up none of it.
    for (int i = 0; i < annots->Count() && FAnnotations.size() < TPDFCustomAnnotation::MaxAnnotationCount; ++i) {
        try {
            auto* annotation = dynamic_cast<TPDFReaderDictionary*>(dictionary->ResolveValue(annots->Elements(i)));
            if (!annotation || !seen.insert(annotation).second)
                continue;
            if (TPDFPtr<TPDFCustomAnnotation> object = TPDFCustomAnnotation::Parse(annotation, page))
                FAnnotations.push_back(TPDFObjectPtr(object.Get()));
        } catch (const EPDFException& error) {
            // One damaged annotation leaves the others.
            PDFWarn("annotation", error);
        }
    }
    return FAnnotations;
}

TPDFAnnotationHit PDFFindAnnotationAt(TPDFPage& page, TPointF point)
{
    TPDFAnnotationHit hit;
    // This hold must last as long as the search: the list below lives inside the page data, which
    // a concurrent Pack may drop from the page.
    TPDFPtr<TPDFPageData> data = page.GetData();
    if (!data)
        return hit;
    const std::vector<TPDFObjectPtr>& annotations = data->GetAnnotations();
    // Goes backwards, so that where annotations overlap the later one in the list wins.
    for (auto it = annotations.rbegin(); it != annotations.rend(); ++it) {
        auto* annotation = dynamic_cast<TPDFActionAnnotation*>(it->Get());
        if (!annotation || !annotation->GetVisible() || annotation->HasFlag(afNoView))
            continue;
        const TRectF& rect = annotation->GetRect();
        // Page space has Y growing upwards, and the edges count as inside: with Left 10, Right
        // 110, Bottom 20 and Top 40 the point (110, 40) hits and (110, 41) does not.
        if (point.X < rect.Left || point.X > rect.Right || point.Y < rect.Bottom || point.Y > rect.Top)
            continue;
        auto* widget = dynamic_cast<TPDFWidgetAnnotation*>(annotation);
        // Widgets of other field types are passed over, not returned as a miss, so an annotation
        // beneath them can still be hit.
        if (widget && widget->GetFieldType() != "Tx" && widget->GetFieldType() != "Btn")
            continue;
        hit.Annotation = annotation;
        hit.Operation = annotation->GetOperation();
        if (!widget) {
            hit.HitCode = PDFHitCodeHyperlink;
            if (auto* uri = dynamic_cast<TPDFURIAction*>(hit.Operation.Action.Get()))
                hit.Hint = uri->FURI;
        } else if (widget->IsTextField()) {
            hit.HitCode = PDFHitCodeTextBox;
            hit.Hint = widget->FAlternateName;
        } else {
            hit.HitCode = PDFHitCodeButton;
            if (hit.Operation.IsValid())
                hit.Hint = widget->FAppearanceCharacteristics.FCaption;
        }
        return hit;
    }
    return hit;
}

} // namespace quillan
