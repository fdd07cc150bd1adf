/*
 * Sorts the value of a Dest or D entry by its kind and keeps either a parsed destination or a
 * name. The constructor fills at most one of FDestination and FName; GetDestination later turns a
 * kept name into a destination through the catalog. The catalog is held by a plain pointer, so it
 * must outlive this object.
 */
#include "PDFDestinationInfo.h"

#include "PDFCatalog.h"
#include "pdf/common/PDFExceptions.h"

namespace quillan {

TPDFDestinationInfo::TPDFDestinationInfo(TPDFCatalog* catalog, TPDFBase* value) : FCatalog(catalog)
{
    if (!value || !catalog)
        return;
    switch (value->GetObjectType()) {
    case otArray:
        FDestination = TPDFCustomDestination::Parse(catalog, value);
        break;
    case otName:
    case otString:
        FName = static_cast<TPDFString*>(value)->FValue;
        break;
    case otIndirectReference: {
        TPDFBasePtr object = PDFResolveObject(catalog->GetRepository(), value);
        // A reference to an absent object leaves the info empty: IsValid returns false and no
        // error is raised.
        if (!object)
            break;
        if (object->GetObjectType() == otDictionary) {
            // A jump action stands for the place it jumps to.
            auto* dictionary = static_cast<TPDFDictionary*>(object.Get());
            const std::string type = PDFGetNameValue(dictionary, "Type");
            // With any other Type, an S entry does not make the dictionary an action, and it goes
            // on to Parse below.
            if (dictionary->Contains("S") && (type.empty() || type == "Action" || type == "A")) {
                // Its D is followed one step only, so that actions naming each other end.
                TPDFBase* jump = dictionary->GetObject("D");
                if (jump && jump->GetObjectType() == otArray)
                    FDestination = TPDFCustomDestination::Parse(catalog, jump);
                else if (jump && (jump->GetObjectType() == otName || jump->GetObjectType() == otString))
                    FName = static_cast<TPDFString*>(jump)->FValue;
                break;
            }
        }
        FDestination = TPDFCustomDestination::Parse(catalog, object.Get());
        if (!FDestination && (object->GetObjectType() == otString || object->GetObjectType() == otName))
            FName = static_cast<TPDFString*>(object.Get())->FValue;
        break;
    }
    default:
        throw EPDFException("A destination entry is neither an array, a name nor a reference.");
    }
    if (FDestination)
        FDestination->UseIndexAsPage();
}

TPDFCustomDestination* TPDFDestinationInfo::GetDestination()
{
    if (!FDestination && !FName.empty() && !FNameResolved && FCatalog) {
        // Set before the lookup, so a name that leads nowhere is searched for once.
        FNameResolved = true;
        FDestination = FCatalog->GetDestination(FName);
    }
    return FDestination.Get();
}

} // namespace quillan
