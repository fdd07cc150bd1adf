/*
 * Turns destination arrays, such as a page reference followed by FitH and 700, into targets a
 * viewer can jump to. Parse picks the class by the name of the kind, gives it the catalog and lets
 * ReadArray keep the page element and read the numbers. The page is looked up only when asked for:
 * ResolvePage turns the element into FPage or FPageIndex, once. GetTarget then joins the position
 * from the subclass's MakeTarget with the page's index. A missing number travels through all of
 * this as PDFInvalidValue.
 */
#include "PDFDestination.h"

#include "PDFCatalog.h"
#include "PDFPage.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

bool IsNumber(const TPDFBase* object)
{
    return object && (object->GetObjectType() == otInteger || object->GetObjectType() == otDouble);
}

// Element index as a number; a missing element or one of another kind is missing.
double NumberAt(const TPDFArray& array, int index)
{
    if (index >= array.Count())
        return PDFInvalidValue;
    const TPDFBase* element = array.Elements(index);
    // Elements are not resolved here, so a number stored as an indirect reference counts as
    // missing.
    return IsNumber(element) ? element->GetDoubleValue() : PDFInvalidValue;
}

// The one value of FitH, FitV, FitBH and FitBV: missing with the page and kind alone.
double ReadOneValue(const TPDFArray& array, int count)
{
    if (count == 2)
        return PDFInvalidValue;
    // The count includes the page and the kind: page, FitH, 700 makes 3 and gives 700, while a
    // fourth element raises.
    if (count == 3)
        return NumberAt(array, 2);
    throw EPDFException("A destination of one value has " + std::to_string(count) + " elements.");
}

} // namespace

TPDFPtr<TPDFCustomDestination> TPDFCustomDestination::Parse(TPDFCatalog* catalog, TPDFBase* object)
{
    if (!catalog)
        return nullptr;
    TPDFDocumentRepository* repository = catalog->GetRepository();
    TPDFBasePtr value = PDFResolveObject(repository, object);
    // A destination may wrap its array in a dictionary, under D. One such layer is opened; a
    // dictionary within that gives none.
    if (value && value->GetObjectType() == otDictionary)
        value = PDFResolveObject(repository, static_cast<TPDFDictionary*>(value.Get())->GetObject("D"));
    if (!value || value->GetObjectType() != otArray)
        return nullptr;
    const auto& array = static_cast<const TPDFArray&>(*value);
    if (array.Count() == 0)
        TPDFUtils::Abort();
    // Also the kind of an array with a single element, and of one whose second element is neither
    // a name nor a string.
    std::string type = "XYZ";
    if (array.Count() > 1) {
        TPDFBasePtr kind = PDFResolveObject(repository, array.Elements(1));
        if (kind && (kind->GetObjectType() == otName || kind->GetObjectType() == otString))
            type = static_cast<TPDFString*>(kind.Get())->FValue;
    }
    // The registry holds other document classes as well, such as Catalog; the cast turns a kind
    // that names one of those into no destination.
    TPDFPtr<TPDFCustomDestination> destination(
        dynamic_cast<TPDFCustomDestination*>(PDFCreateDocumentObjectByName(catalog, type).Get()));
    if (!destination)
        return nullptr;
    // Needed before any page lookup: without a catalog ResolvePage finds no page for a reference,
    // and it does not try a second time.
    destination->FCatalog = catalog;
    destination->ReadArray(array);
    return destination;
}

void TPDFCustomDestination::ReadArray(const TPDFArray& array)
{
    if (array.Count() == 0)
        TPDFUtils::Abort();
    if (array.Count() > 1)
        FPageObject = array.Elements(0);
    ReadParameters(array, array.Count());
}

void TPDFCustomDestination::ResolvePage()
{
    if (FPageResolved)
        return;
    // Set before the lookup, so a reference that leads to no page is not searched for again.
    FPageResolved = true;
    if (!FPageObject)
        return;
    // A reference is matched by its object number against the page tree. A plain number is kept as
    // a zero-based index, not yet checked against the page count.
    if (FPageObject->GetObjectType() == otIndirectReference && FCatalog && FCatalog->GetPages())
        FPage = FCatalog->GetPages()->FindPage(FPageObject->FNumber);
    else if (IsNumber(FPageObject.Get()))
        FPageIndex = FPageObject->GetIntegerValue();
    FPageObject = nullptr;
}

TPDFPage* TPDFCustomDestination::GetPage()
{
    ResolvePage();
    return FPage;
}

void TPDFCustomDestination::UseIndexAsPage()
{
    ResolvePage();
    TPDFPages* pages = FCatalog ? FCatalog->GetPages() : nullptr;
    // In a document of 3 pages the indexes 0 to 2 become pages; 3 stays a bare index, which
    // GetTarget still reports.
    if (FPage || !pages || FPageIndex < 0 || FPageIndex >= pages->GetCount())
        return;
    FPage = pages->GetPage(FPageIndex);
    FPageIndex = -1;
}

TPDFTarget TPDFCustomDestination::GetTarget()
{
    ResolvePage();
    TPDFTarget target = MakeTarget();
    TPDFPages* pages = FCatalog ? FCatalog->GetPages() : nullptr;
    // A known page is asked for its index on each call. If the tree does not list it, the stored
    // index decides, or PDFInvalidValue when that is negative.
    if (FPage && pages && pages->IndexOf(FPage) >= 0)
        target.FPageIndex = pages->IndexOf(FPage);
    else
        target.FPageIndex = FPageIndex >= 0 ? FPageIndex : PDFInvalidValue;
    return target;
}

double TPDFCustomDestination::CapTop(double top)
{
    // A missing top must stay missing, not become a coordinate through min. A top also passes
    // unchanged while the page is known by index only.
    if (!PDFIsValidNumber(top) || !GetPage())
        return top;
    const TRectF crop = FPage->GetCropBox();
    // The limit is the height of the crop box: with a box from 0 to 792, a top of 1000 becomes 792
    // and 700 stays.
    return std::min(top, std::fabs(double(crop.Top) - crop.Bottom));
}

void TPDFXYZDestination::ReadParameters(const TPDFArray& array, int count)
{
    // A single value is the top, not the left: page, XYZ, 700 gives a top of 700. Four elements
    // give left and top, a fifth the zoom; fewer than three leave the defaults.
    if (count == 3) {
        FTop = NumberAt(array, 2);
    } else if (count >= 4) {
        FLeft = NumberAt(array, 2);
        FTop = NumberAt(array, 3);
        FZoom = count >= 5 ? NumberAt(array, 4) : PDFInvalidValue;
    }
}

TPDFTarget TPDFXYZDestination::MakeTarget()
{
    TPDFTarget target;
    target.FMode = tmXYZ;
    target.FX = FLeft;
    target.FY = CapTop(FTop);
    // A zoom of 0 means keeping the current zoom, so it is passed on like an absent one.
    target.FZoom = PDFIsValidNumber(FZoom) && FZoom != 0 ? FZoom : PDFInvalidValue;
    return target;
}

TPDFTarget TPDFFitDestination::MakeTarget()
{
    TPDFTarget target;
    target.FMode = GetMode();
    return target;
}

void TPDFFitHorizontallyDestination::ReadParameters(const TPDFArray& array, int count)
{
    FTop = ReadOneValue(array, count);
}

TPDFTarget TPDFFitHorizontallyDestination::MakeTarget()
{
    TPDFTarget target;
    target.FMode = GetMode();
    target.FY = CapTop(FTop);
    return target;
}

void TPDFFitVerticallyDestination::ReadParameters(const TPDFArray& array, int count)
{
    FLeft = ReadOneValue(array, count);
}

TPDFTarget TPDFFitVerticallyDestination::MakeTarget()
{
    TPDFTarget target;
    target.FMode = GetMode();
    target.FX = FLeft;
    return target;
}

void TPDFFitRectangleDestination::ReadParameters(const TPDFArray& array, int count)
{
    // Four sides or none: a shorter array leaves the defaults, and elements after the sixth are
    // ignored.
    if (count < 6)
        return;
    FLeft = NumberAt(array, 2);
    FBottom = NumberAt(array, 3);
    FRight = NumberAt(array, 4);
    FTop = NumberAt(array, 5);
    // The corners may come in either order: 250 100 50 400 becomes left 50, bottom 100, right 250,
    // top 400.
    if (FRight < FLeft)
        std::swap(FLeft, FRight);
    if (FTop < FBottom)
        std::swap(FTop, FBottom);
}

TPDFTarget TPDFFitRectangleDestination::MakeTarget()
{
    TPDFTarget target;
    target.FMode = tmFitRectangle;
    target.FX = FLeft;
    target.FY = FTop;
    if (PDFIsValidNumber(FLeft) && PDFIsValidNumber(FRight))
        target.FWidth = FRight - FLeft;
    // FY is the top edge and the height runs down from it: bottom 100 and top 400 give -300, so FY
    // plus FHeight is the bottom again.
    if (PDFIsValidNumber(FTop) && PDFIsValidNumber(FBottom))
        target.FHeight = FBottom - FTop;
    return target;
}

void PDFRegisterDestinationClasses()
{
    // Parse looks these names up from the array's second element, so they must be registered
    // before the first destination is parsed.
    PDFRegisterDocumentObjectClass<TPDFXYZDestination>("XYZ");
    PDFRegisterDocumentObjectClass<TPDFFitDestination>("Fit");
    PDFRegisterDocumentObjectClass<TPDFFitBBoxDestination>("FitB");
    PDFRegisterDocumentObjectClass<TPDFFitHorizontallyDestination>("FitH");
    PDFRegisterDocumentObjectClass<TPDFFitBBoxHorizontallyDestination>("FitBH");
    PDFRegisterDocumentObjectClass<TPDFFitVerticallyDestination>("FitV");
    PDFRegisterDocumentObjectClass<TPDFFitBBoxVerticallyDestination>("FitBV");
    PDFRegisterDocumentObjectClass<TPDFFitRectangleDestination>("FitR");
}

} // namespace quillan
