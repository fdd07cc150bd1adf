/*
 * Reads the attributes of a page or tree node and finds missing ones by climbing the owners.
 * Reading leaves absence in a form the getters can test: an empty box, a flag for the rotation, no
 * resources. The climb follows GetParent and ends at the first owner that is not a tree object, so
 * owners must be set before inherited values are asked for.
 */
#include "PDFPageTreeObject.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"

namespace quillan {

namespace {

bool IsPresent(const TPDFBase* value)
{
    return value && value->GetObjectType() != otNull;
}

TRectF ReadBox(const TPDFReaderDictionary* dictionary, std::string_view key)
{
    return PDFAbsorbError("page box", [&] { return dictionary->GetRectangle(key); }, TRectF());
}

} // namespace

void TPDFPageTreeObject::ReadProperties(TPDFReaderDictionary* dictionary)
{
    if (!dictionary)
        return;
    FArtBox = ReadBox(dictionary, "ArtBox");
    FBleedBox = ReadBox(dictionary, "BleedBox");
    FCropBox = ReadBox(dictionary, "CropBox");
    FMediaBox = ReadBox(dictionary, "MediaBox");
    FTrimBox = ReadBox(dictionary, "TrimBox");

    // Reading sets 1 even without the key, so GetUserUnit climbs past an object only when it was
    // not read or its value is 0.
    FUserUnit = 1;
    if (TPDFBase* value = dictionary->GetObject("UserUnit"); IsPresent(value)) {
        PDFAbsorbError("page", [&] { FUserUnit = value->GetIntegerValue(); });
    }

    FRotationAngle = 0;
    FUseParentRotationAngle = true;
    if (TPDFBase* value = dictionary->GetObject("Rotate"); IsPresent(value)) {
        // The flag is cleared last: if the value cannot be read as a number, the parent's rotation
        // still applies. A Rotate of 0 clears it too and so overrides a parent's 90.
        PDFAbsorbError("page", [&] {
            FRotationAngle = value->GetIntegerValue();
            FUseParentRotationAngle = false;
        });
    }

    FResources = PDFGetResources(FRepository, dictionary);
}

TPDFPageTreeObject* TPDFPageTreeObject::GetParent() const
{
    return dynamic_cast<TPDFPageTreeObject*>(FOwner);
}

// The inherited values walk up the owners in a loop: the tree is bounded in depth when it is
// read, and a loop keeps the stack flat however deep it is.

TRectF TPDFPageTreeObject::GetMediaBox() const
{
    for (const TPDFPageTreeObject* object = this; object; object = object->GetParent())
        if (!object->FMediaBox.IsEmpty())
            return object->FMediaBox;
    return {};
}

TRectF TPDFPageTreeObject::GetCropBox() const
{
    return FCropBox.IsEmpty() ? GetMediaBox() : FCropBox;
}

int32_t TPDFPageTreeObject::GetRotationAngle() const
{
    for (const TPDFPageTreeObject* object = this; object; object = object->GetParent())
        if (!object->FUseParentRotationAngle)
            return object->FRotationAngle;
    return 0;
}

int32_t TPDFPageTreeObject::GetUserUnit() const
{
    for (const TPDFPageTreeObject* object = this; object; object = object->GetParent())
        if (object->FUserUnit != 0)
            return object->FUserUnit;
    return 1;
}

TPDFResources* TPDFPageTreeObject::GetResources() const
{
    for (const TPDFPageTreeObject* object = this; object; object = object->GetParent())
        if (object->FResources)
            return object->FResources.Get();
    return nullptr;
}

} // namespace quillan
