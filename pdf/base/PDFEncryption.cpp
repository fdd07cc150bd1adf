#include "PDFEncryption.h"

#include "pdf/common/PDFExceptions.h"

namespace quillan {

namespace {

std::string Unsupported(std::string_view what)
{
    return "The document is encrypted with an unsupported " + std::string(what) + ".";
}

std::unique_ptr<TPDFCustomEncryptionAlgorithm> CreateAlgorithm(const TPDFDictionary& dictionary, std::string_view documentID)
{
    // A missing Filter is taken as the standard handler, the only one files use in practice.
    TPDFBase* filter = dictionary.GetObject("Filter");
    // An explicit null object counts as a missing Filter. Names and strings are both read through
    // TPDFString, so the kind check has to come before the cast.
    if (filter && filter->GetObjectType() != otNull) {
        if (filter->GetObjectType() != otName && filter->GetObjectType() != otString)
            throw EPDFAbortException();
        const std::string& name = static_cast<TPDFString*>(filter)->FValue;
        if (name != "Standard")
            throw EPDFEncryptionException(Unsupported("security handler (Filter " + name + ")"));
    }
    int32_t version = dictionary.GetInteger("V", PDFInvalidValue);
    std::string id(documentID);
    std::unique_ptr<TPDFCustomEncryptionAlgorithm> algorithm;
    // V 3 has no case of its own and ends in the default branch, with the number quoted in the
    // message.
    switch (version) {
    case 1: algorithm = std::make_unique<TPDF40BitEncryptionAlgorithm>(std::move(id)); break;
    case 2: algorithm = std::make_unique<TPDFGreater40BitEncryptionAlgorithm>(std::move(id)); break;
    case 4: algorithm = std::make_unique<TPDFMixedEncryptionAlgorithm>(std::move(id)); break;
    case 5: algorithm = std::make_unique<TPDFAESEncryptionAlgorithm>(std::move(id)); break;
    default:
        throw EPDFEncryptionException(
            Unsupported(version == PDFInvalidValue ? "method (V missing)" : "method (V " + std::to_string(version) + ")"));
    }
    // Each algorithm checks here that R fits its V: V 4 with R 3, for example, is refused at this
    // point.
    algorithm->ReadDictionary(dictionary);
    return algorithm;
}

} // namespace

TPDFEncryptionInfo::TPDFEncryptionInfo(std::unique_ptr<TPDFCustomEncryptionAlgorithm> algorithm)
    : FAlgorithm(std::move(algorithm))
{
}

TPDFEncryptionInfo::~TPDFEncryptionInfo() = default;

TPDFPtr<TPDFEncryptionInfo> TPDFEncryptionInfo::Create(const TPDFDictionary* encryptionDictionary,
                                                       std::string_view documentID)
{
    if (!encryptionDictionary)
        throw EPDFAbortException();
    try {
        return TPDFPtr<TPDFEncryptionInfo>(new TPDFEncryptionInfo(CreateAlgorithm(*encryptionDictionary, documentID)));
    } catch (const EPDFConvertError&) {
        // An entry of the wrong kind (a name for R, a number for U) is a damaged dictionary.
        throw EPDFAbortException();
    } catch (const EPDFIndexError&) {
        throw EPDFAbortException();
    }
}

bool TPDFEncryptionInfo::TryPassword(std::string_view password)
{
    std::lock_guard lock(FLock);
    // On this path FIsOwnerKey keeps the false that CheckPassword gave it, even when the owner
    // password matches.
    if (FAlgorithm->GetSecurityHandlerRevision() >= 5) {
        if (FAlgorithm->CheckUserPassword(password))
            return true;
        return FAlgorithm->CheckOwnerPassword(password);
    }
    if (FAlgorithm->CheckOwnerPassword(password)) {
        FAlgorithm->FIsOwnerKey = true;
        return true;
    }
    return FAlgorithm->CheckUserPassword(password);
}

bool TPDFEncryptionInfo::CheckPassword(int attemptsLimit, const TPDFPasswordCallback& callback)
{
    {
        std::lock_guard lock(FLock);
        FAlgorithm->FIsOwnerKey = false;
        // An empty owner password opens the document with every permission. Revisions 5 and 6
        // try the empty user password first, so that a document anyone may open keeps the
        // permissions of P; an empty owner password alone (a user password set, the owner's
        // left out) still opens it without asking, as other readers open it.
        const bool aes256 = FAlgorithm->GetSecurityHandlerRevision() >= 5;
        if (!aes256 && FAlgorithm->CheckOwnerPassword({})) {
            FAlgorithm->FIsOwnerKey = true;
            return true;
        }
        if (FAlgorithm->CheckUserPassword({}) || FAlgorithm->IsReadableWithoutPassword())
            return true;
        if (aes256 && FAlgorithm->CheckOwnerPassword({})) {
            FAlgorithm->FIsOwnerKey = true;
            return true;
        }
    }
    if (!callback)
        throw EPDFEncryptionException();
    for (int attempt = 0; attemptsLimit <= 0 || attempt < attemptsLimit; ++attempt) {
        std::string password;
        TPDFSecretGuard guard(password);
        if (!callback(password))
            return false;
        if (TryPassword(password))
            return true;
    }
    throw EPDFEncryptionException();
}

std::string TPDFEncryptionInfo::Decrypt(std::string_view data, int32_t objectNumber)
{
    std::lock_guard lock(FLock);
    // The algorithms return the data unchanged as long as they hold no key.
    return FAlgorithm->Decrypt(data, objectNumber);
}

std::string TPDFEncryptionInfo::Encrypt(std::string_view data, int32_t objectNumber)
{
    std::lock_guard lock(FLock);
    return FAlgorithm->Encrypt(data, objectNumber);
}

bool TPDFEncryptionInfo::GetAllowPrinting() const
{
    std::lock_guard lock(FLock);
    return FAlgorithm->GetAllowPrinting();
}

bool TPDFEncryptionInfo::GetAllowContentExtraction() const
{
    std::lock_guard lock(FLock);
    return FAlgorithm->GetAllowContentExtraction();
}

} // namespace quillan
