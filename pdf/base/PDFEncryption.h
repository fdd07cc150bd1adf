#pragma once

#include "PDFEncryptionInfo.h"
#include "PDFBase.h"
#include "PDFEncryptionAlgorithm.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quillan {

// Asks the user for a password: fills the text and returns true, or returns false when the
// user cancels. The text is wiped once it has been tried.
using TPDFPasswordCallback = std::function<bool(std::string& password)>;

// The decryption service of an encrypted document (the standard security handler): checks
// a password against the encryption dictionary, then decrypts strings and streams object by
// object. Only reading is supported.
class TPDFEncryptionInfo : public TPDFBase, public IPDFEncryptionInfo {
public:
    // Picks the algorithm for the dictionary's V and reads it; documentID is the first
    // element of the trailer's ID (empty when the file has none). A security handler other
    // than Standard, or a method this reader cannot decrypt, raises EPDFEncryptionException
    // with one sentence naming it; a malformed dictionary raises EPDFAbortException.
    static TPDFPtr<TPDFEncryptionInfo> Create(const TPDFDictionary* encryptionDictionary, std::string_view documentID);

    ~TPDFEncryptionInfo() override;

    // The password dialogue: the empty password first, then up to attemptsLimit answers of
    // the callback (0 or less: until a password is accepted or the user cancels). True when
    // a password is accepted, false when the user cancels; after the last wrong answer
    // EPDFEncryptionException is raised.
    bool CheckPassword(int attemptsLimit, const TPDFPasswordCallback& callback);

    std::string Decrypt(std::string_view data, int32_t objectNumber) override;
    // What Decrypt turns back into the data: strings and streams a writer adds.
    std::string Encrypt(std::string_view data, int32_t objectNumber);

    bool GetAllowPrinting() const;
    bool GetAllowContentExtraction() const;
    // False when the document stores its metadata stream unencrypted (EncryptMetadata false):
    // a reader must then not pass that stream through Decrypt.
    bool GetEncryptMetadata() const override { return FAlgorithm->GetEncryptMetadata(); }

    const TPDFCustomEncryptionAlgorithm& GetAlgorithm() const { return *FAlgorithm; }

private:
    explicit TPDFEncryptionInfo(std::unique_ptr<TPDFCustomEncryptionAlgorithm> algorithm);

    // Revisions up to 4 try an answer as owner password first; revisions 5 and 6 as user
    // password first, and there the owner password does not lift the restrictions of P.
    bool TryPassword(std::string_view password);

    // Decryptions from several rendering threads run one after another.
    mutable std::mutex FLock;
    std::unique_ptr<TPDFCustomEncryptionAlgorithm> FAlgorithm;
};

} // namespace quillan
