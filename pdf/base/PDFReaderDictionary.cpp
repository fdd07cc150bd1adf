/*
 * Turns stored dictionary values into the objects, numbers and colours a caller asks for, with
 * ResolveValue swapping a reference for the repository's object.
 */
#include "PDFReaderDictionary.h"

#include "PDFColor.h"

#include <algorithm>

namespace quillan {

TPDFBase* TPDFReaderDictionary::ResolveValue(TPDFBase* value) const
{
    if (value && FRepository && value->GetObjectType() == otIndirectReference)
        // The repository keeps the resolved object, so a borrowed pointer stays valid.
        return FRepository->ResolveObject(value->FNumber).Get();
    return value;
}

TPDFReaderDictionary* TPDFReaderDictionary::GetDictionary(std::string_view key) const
{
    // Null also when the base finds a dictionary that is not of this reader class.
    return dynamic_cast<TPDFReaderDictionary*>(TPDFDictionary::GetDictionary(key));
}

bool TPDFReaderDictionary::TryGetDictionary(std::string_view key, TPDFDictionary*& value) const
{
    TPDFBase* object = nullptr;
    bool present = TryGetObject(key, object);
    // The result reports what TryGetObject found, so a value of another kind leaves value null
    // without changing that result.
    value = object && object->GetObjectType() == otDictionary ? static_cast<TPDFDictionary*>(object) : nullptr;
    return present;
}

int32_t TPDFReaderDictionary::GetObjectNumber(std::string_view key) const
{
    // The value is not resolved here, so a reference yields the number of its target.
    TPDFBase* object = GetStoredObject(key);
    if (!object || object->FNumber == 0)
        return PDFInvalidValue;
    return object->FNumber;
}

TPDFPtr<TPDFColor> TPDFReaderDictionary::GetColor(std::string_view key) const
{
    std::vector<double> components = GetDoubleArray(key);
    if (components.size() != 1 && components.size() != 3 && components.size() != 4)
        return nullptr;
    // For example, 1.5, -0.2, 0.5 becomes 1, 0, 0.5.
    for (double& component : components)
        component = std::clamp(component, 0.0, 1.0);
    return MakePDF<TPDFColor>(components);
}

} // namespace quillan
