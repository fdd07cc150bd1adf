/*
 * Builds form objects from their dictionaries and turns their content streams into command lists.
 * The registered builder lets Create choose the class from the dictionary, gives the object its
 * repository and owner, and only then reads it, because the repository is the fallback when the
 * group's colour space or the resources are looked up. Reading keeps the dictionary, and resources
 * and commands are derived from it on each request instead of being stored.
 */
#include "PDFFormXObject.h"

#include "pdf/content/commands/PDFCommandStreamParser.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/document/PDFDeferredObject.h"

#include <algorithm>

namespace quillan {

namespace {

bool IsNumber(const TPDFBase* object)
{
    return object && (object->GetObjectType() == otInteger || object->GetObjectType() == otDouble);
}

// A NaN has no order, so the min, max and clamp applied to the box later could not bring it into
// range; it has to become 0 first.
double FiniteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFTransparencyGroup

void TPDFTransparencyGroup::ReadProperties(TPDFReaderDictionary* dictionary)
{
    if (!dictionary)
        return;
    TPDFBasePtr value;
    if (GetObject("CS", dictionary, value) && value) {
        // The dictionary's own repository comes first; FRepository, which TPDFGroupForm sets
        // before it calls this method, serves only when the dictionary has none.
        auto* repository = dynamic_cast<TPDFDocumentRepository*>(dictionary->GetRepository());
        if (!repository)
            repository = FRepository;
        try {
            FColorSpace = TPDFCustomColorSpace::Parse(repository, value.Get(), nullptr);
        } catch (const EPDFException& error) {
            // A damaged group colour space composes in the page's space.
            PDFWarn("group colour space", error);
        }
    }
    FIsolated = dictionary->GetBoolean("I", false);
    FKnockout = dictionary->GetBoolean("K", false);
}

// ---------------------------------------------------------------------------------------
// TPDFFormXObject

void TPDFFormXObject::ReadProperties(TPDFReaderDictionary* dictionary)
{
    if (!dictionary)
        return;

    TPDFBasePtr value;
    if (GetObject("BBox", dictionary, value) && value && value->GetObjectType() == otArray) {
        auto* array = static_cast<TPDFArray*>(value.Get());
        // A shorter array leaves FHasBBox false, so the form is drawn unclipped; elements after
        // the fourth are ignored.
        if (array->Count() >= 4) {
            double v[4];
            for (int i = 0; i < 4; ++i) {
                TPDFBase* element = dictionary->ResolveValue(array->Elements(i));
                v[i] = IsNumber(element) ? FiniteOrZero(element->GetDoubleValue()) : 0;
            }
            // The two corners may come in any order: [100 200 0 50] gives Left 0, Right 100,
            // Bottom 50 and Top 200. The clamp comes before the cast because a double such as
            // 1e300 does not fit a float.
            FBBox.Left = static_cast<float>(std::clamp(std::min(v[0], v[2]), -1e30, 1e30));
            FBBox.Right = static_cast<float>(std::clamp(std::max(v[0], v[2]), -1e30, 1e30));
            FBBox.Bottom = static_cast<float>(std::clamp(std::min(v[1], v[3]), -1e30, 1e30));
            FBBox.Top = static_cast<float>(std::clamp(std::max(v[1], v[3]), -1e30, 1e30));
            FHasBBox = true;
        }
    }

    if (GetObject("Matrix", dictionary, value) && value) {
        // Stricter than BBox: a wrong kind or count throws, and then neither FFormType nor
        // FDictionary is set. Inside an array of six, an element that is no number merely counts
        // as 0.
        if (value->GetObjectType() != otArray || static_cast<TPDFArray*>(value.Get())->Count() != 6)
            throw EPDFException("Incorrect matrix array size");
        auto* array = static_cast<TPDFArray*>(value.Get());
        double v[6];
        for (int i = 0; i < 6; ++i) {
            TPDFBase* element = dictionary->ResolveValue(array->Elements(i));
            v[i] = IsNumber(element) ? FiniteOrZero(element->GetDoubleValue()) : 0;
        }
        FMatrix = TPDFTransformationMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
    }

    if (GetObject("FormType", dictionary, value) && value && value->GetObjectType() == otInteger)
        FFormType = static_cast<int32_t>(value->GetDoubleValue());

    // GetResources depends on this; until it is set, the form reports no resources.
    FDictionary = dictionary;
}

TPDFResourcesPtr TPDFFormXObject::GetResources() const
{
    if (!FDictionary)
        return nullptr;
    auto* repository = dynamic_cast<TPDFDocumentRepository*>(FDictionary->GetRepository());
    return PDFGetResources(repository ? repository : FRepository, FDictionary.Get());
}

TPDFCommandListPtr TPDFFormXObject::CreateCommands(TPDFResources* drawingResources)
{
    // The local pointer holds the form's own resources while the parser works with the raw pointer
    // taken from it.
    TPDFResourcesPtr own = GetResources();
    auto commands = MakePDF<TPDFCommandList>();
    // Content streams hold no indirect references: parsed without a repository, as pages are.
    TPDFCommandStreamParser::Parse(nullptr, GetData(), own ? own.Get() : drawingResources, *commands);
    return commands;
}

// Only chooses the class; the caller still has to set the repository and owner and read the
// object. The mere presence of the key decides, so a Group that is not a dictionary still gives a
// TPDFGroupForm, whose GetGroup then returns null.
TPDFPtr<TPDFFormXObject> TPDFFormXObject::Create(TPDFReaderDictionary* dictionary)
{
    if (dictionary && dictionary->Contains("Group"))
        return MakePDF<TPDFGroupForm>();
    return MakePDF<TPDFFormXObject>();
}

// ---------------------------------------------------------------------------------------
// TPDFGroupForm

void TPDFGroupForm::ReadProperties(TPDFReaderDictionary* dictionary)
{
    // The base part goes first, so a Matrix that throws there also ends the reading before the
    // group is looked at.
    TPDFFormXObject::ReadProperties(dictionary);
    if (!dictionary)
        return;
    TPDFBasePtr value;
    if (GetObject("Group", dictionary, value) && value) {
        auto* groupDictionary = dynamic_cast<TPDFReaderDictionary*>(value.Get());
        if (groupDictionary) {
            FGroup = MakePDF<TPDFTransparencyGroup>();
            // Needed before ReadProperties, which may fall back on this repository to build the CS
            // colour space.
            FGroup->SetRepository(FRepository);
            FGroup->SetOwner(this);
            FGroup->ReadProperties(groupDictionary);
        }
    }
}

// ---------------------------------------------------------------------------------------
// XObjects of subtype Form: the entry's source is the stream's own dictionary.

namespace {


} // namespace

void PDFRegisterFormXObjectClasses()
{
    PDFRegisterDeferredObjectBuilder("Form", [](TPDFDeferredObject& entry, TPDFReaderDictionary* source) {
        if (!source)
            return TPDFObjectPtr();
        TPDFFormXObjectPtr form = TPDFFormXObject::Create(source);
        form->SetRepository(entry.GetRepository());
        form->SetOwner(entry.GetOwner());
        form->Read(source);
        return TPDFObjectPtr(form);
    });
}

} // namespace quillan
