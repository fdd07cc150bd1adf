#include "PDFDocumentRepository.h"
#include "PDFEncryptionInfo.h"

#include "pdf/common/PDFExceptions.h"
#include "PDFReaderObjectStream.h"

#include <algorithm>

namespace quillan {

TPDFDocumentRepository::TPDFDocumentRepository(std::string file)
    : TPDFDocumentRepository(std::make_shared<TPDFFileData>(std::move(file)))
{
}

TPDFDocumentRepository::TPDFDocumentRepository(TPDFFileDataPtr file)
    : FFile(std::move(file)), FStream(FFile->GetBytes()), FParser(std::make_unique<TPDFDocumentParser>(this, FStream))
{
}

void TPDFDocumentRepository::CheckFileIntact() const
{
    if (FFile->GetIsDamaged())
        throw EPDFFileReadError();
}

TPDFDocumentRepository::~TPDFDocumentRepository()
{
    TPDFDocumentRepository::Clear();
}

void TPDFDocumentRepository::Clear()
{
    std::lock_guard lock(FLock);
    FCatalog = nullptr;
    FSharedResources = nullptr;
    FFontDataStorage = nullptr;
    FImageDataStorage = nullptr;
    TPDFCustomRepository::Clear();
}

std::vector<int32_t> TPDFDocumentRepository::GetObjectNumbers()
{
    std::lock_guard lock(FLock);
    std::vector<int32_t> numbers = GetEntryNumbers();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void TPDFDocumentRepository::SetEncryptionInfo(TPDFBase* encryptionInfo)
{
    std::lock_guard lock(FLock);
    FEncryptionInfo = encryptionInfo;
    FEncryptionService = dynamic_cast<IPDFEncryptionInfo*>(encryptionInfo);
}

std::string TPDFDocumentRepository::DecryptString(std::string_view bytes, int32_t objectNumber)
{
    return FEncryptionService ? FEncryptionService->Decrypt(bytes, objectNumber) : std::string(bytes);
}

std::unique_ptr<TPDFStructureParser> TPDFDocumentRepository::CreateObjectParser(int32_t number)
{
    if (FEncryptionService)
        return std::make_unique<TPDFEncryptedStructureParser>(this, number);
    return std::make_unique<TPDFStructureParser>(this);
}

TPDFBasePtr TPDFDocumentRepository::ResolveObject(int32_t number)
{
    std::lock_guard lock(FLock);
    TPDFBase* entry = FindEntry(number);
    if (!entry)
        return nullptr;
    TPDFBaseType kind = entry->GetObjectType();
    if (kind != otIndirectReference && kind != otIndirectObject && kind != otStreamElement)
        return TPDFBasePtr(entry);
    if (kind == otIndirectReference) {
        auto* reference = static_cast<TPDFReference*>(entry);
        if (reference->FIsFree)
            return nullptr; // a free entry stands for the null object
        if (!reference->FIsSlot)
            return TPDFBasePtr(entry); // an object whose value is itself a reference
    }
    if (FResolving.size() >= MaxResolveDepth || !FResolving.insert(number).second)
        return nullptr;
    // Keeps the entry alive while it may be replaced under this number.
    TPDFBasePtr held(entry);
    try {
        TPDFBasePtr result = ResolveEntry(number, entry);
        FResolving.erase(number);
        CheckFileIntact();
        return result;
    } catch (...) {
        FResolving.erase(number);
        // Damage met in zeros that stand in for a lost part of the file is that loss.
        CheckFileIntact();
        throw;
    }
}

TPDFBasePtr TPDFDocumentRepository::ResolveEntry(int32_t number, TPDFBase* entry)
{
    switch (entry->GetObjectType()) {
    case otIndirectReference: {
        TPDFObjectParser locator(this, FStream);
        TPDFObjectBody body = locator.ReadObjectData(static_cast<TPDFReference*>(entry)->FOffset);
        TPDFBasePtr object = ParseBody(body.Number, FStream.substr(static_cast<size_t>(body.Start),
                                                                                        static_cast<size_t>(body.End - body.Start)));
        if (object) {
            object->FGeneration = body.Generation;
            // The definition of another number replaces that number's entry only while the
            // entry is a location: an object handed out already stays the one returned.
            Add(body.Number, object, body.Number == number || IsUnresolvedEntry(FindEntry(body.Number)));
        }
        if (body.Number != number && RepairEntries()) {
            // The table pointed at another object's definition: after the scan the number
            // has an entry of its own, if the file defines it at all.
            FResolving.erase(number);
            return ResolveObject(number);
        }
        return object;
    }
    case otIndirectObject: {
        // Keep the raw body alive while its bytes are parsed: the entry is replaced below.
        TPDFPtr<TPDFIndirectObject> raw(static_cast<TPDFIndirectObject*>(entry));
        TPDFBasePtr object = ParseBody(raw->FNumber != PDFInvalidValue ? raw->FNumber : number, raw->FData);
        if (object) {
            object->FGeneration = raw->FGeneration;
            Add(object->FNumber, object, true);
        }
        return object;
    }
    case otStreamElement: {
        TPDFBasePtr object = ResolveStreamElement(*static_cast<TPDFStreamElement*>(entry));
        // Objects of an object stream are read without their numbers; they take theirs as the
        // file's own objects do, for whoever tells objects apart by number (optional content
        // groups, referenced from lists and from content alike).
        if (object && object->GetObjectType() != otIndirectReference && object->FNumber == PDFInvalidValue)
            object->FNumber = number;
        return object;
    }
    default:
        return TPDFBasePtr(entry);
    }
}

bool TPDFDocumentRepository::RepairEntries()
{
    if (FEntriesRepaired)
        return false;
    FEntriesRepaired = true;
    // Loading may be using the parser around this resolution. Callers up the stack hold
    // objects resolved before (a font its dictionary, inside an object stream): the scan
    // keeps every parsed object and replaces only the cross-reference entries.
    int64_t position = FParser->GetCurrentPosition();
    FParser->FindObjects(true);
    FParser->SetCurrentPosition(position);
    return true;
}

TPDFBasePtr TPDFDocumentRepository::ParseBody(int32_t number, std::string_view body)
{
    std::unique_ptr<TPDFStructureParser> parser = CreateObjectParser(number);
    TPDFBasePtr object = parser->ReadObject(body, 0);
    // A stream's dictionary may be an object of its own: "N 0 obj M 0 R stream ...".
    if (object && object->GetObjectType() == otIndirectReference) {
        const int32_t target = static_cast<TPDFReference*>(object.Get())->FNumber;
        TPDFBasePtr dictionary = target != number ? ResolveObject(target) : nullptr;
        if (dictionary && dictionary->GetObjectType() == otDictionary) {
            TPDFBasePtr stream = parser->ReadStreamAfter(TPDFPtr<TPDFDictionary>(static_cast<TPDFDictionary*>(dictionary.Get())));
            if (stream && stream->GetObjectType() == otStream)
                object = stream;
        }
    }
    // A reference keeps the number it points to.
    if (object && object->GetObjectType() != otIndirectReference)
        object->FNumber = number;
    return object;
}

TPDFBasePtr TPDFDocumentRepository::ResolveStreamElement(const TPDFStreamElement& element)
{
    int32_t streamNumber = element.FNumber;
    int32_t index = element.FIndex;
    TPDFPtr<TPDFReaderObjectStream> objectStream = PDFCast<TPDFReaderObjectStream>(TPDFBasePtr(FindEntry(streamNumber)));
    if (!objectStream) {
        TPDFPtr<TPDFStream> stream = GetStream(streamNumber);
        if (!stream)
            return nullptr;
        stream->FNumber = streamNumber;
        objectStream = MakePDF<TPDFReaderObjectStream>(*stream, this);
        Add(streamNumber, objectStream, true);
    }
    return TPDFBasePtr(objectStream->GetObject(index));
}

} // namespace quillan
