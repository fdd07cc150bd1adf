#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

class TPDFDictionary;

// How the standard crypt filter of a V 4 or V 5 document encrypts: RC4, AES-128, AES-256,
// or not at all (CFM None).
enum TPDFCryptMethodVersion : uint8_t { cmvNone, cmvV2, cmvAESV2, cmvAESV3 };

// Overwrites a buffer that held a password or key material, including the unused part of
// its allocation, so that the secret does not linger in freed memory. The buffer ends empty.
void PDFWipeSecret(std::string& secret) noexcept;

// The secret-holding string is wiped when the guard goes out of scope, also on exceptions.
class TPDFSecretGuard {
public:
    explicit TPDFSecretGuard(std::string& secret) noexcept : FSecret(secret) {}
    ~TPDFSecretGuard() { PDFWipeSecret(FSecret); }
    TPDFSecretGuard(const TPDFSecretGuard&) = delete;
    TPDFSecretGuard& operator=(const TPDFSecretGuard&) = delete;

private:
    std::string& FSecret;
};

// The state and password algorithms of the standard security handler for one document. The
// base class holds what every revision reads and implements the MD5 and RC4 based
// algorithms of revisions 2 to 4; the subclasses choose the key length and the cipher.
//
// Passwords are handed in as the text the user typed (UTF-8). They are never stored: only
// the file key derived from an accepted password is kept.
class TPDFCustomEncryptionAlgorithm {
public:
    explicit TPDFCustomEncryptionAlgorithm(std::string documentID);
    virtual ~TPDFCustomEncryptionAlgorithm();
    TPDFCustomEncryptionAlgorithm(const TPDFCustomEncryptionAlgorithm&) = delete;
    TPDFCustomEncryptionAlgorithm& operator=(const TPDFCustomEncryptionAlgorithm&) = delete;

    // Reads the encryption dictionary. A malformed entry raises EPDFAbortException; a method
    // or revision this handler cannot decrypt raises EPDFEncryptionException naming it.
    virtual void ReadDictionary(const TPDFDictionary& dictionary);

    // Tries the text as user password, then as owner password; on success the file key is
    // set. A failed check leaves an earlier key untouched.
    virtual bool CheckUserPassword(std::string_view password);
    virtual bool CheckOwnerPassword(std::string_view password);

    // The decrypted bytes of a string or stream of the object. Before a password has been
    // accepted there is no key and the data is returned as it is.
    virtual std::string Decrypt(std::string_view data, int32_t objectNumber) const = 0;
    // The inverse, for a writer that adds objects to the document: what Decrypt turns back
    // into the data. AES data gets a fresh random IV.
    virtual std::string Encrypt(std::string_view data, int32_t objectNumber) const = 0;

    bool GetAllowPrinting() const;
    bool GetAllowContentExtraction() const;

    int32_t GetSecurityHandlerRevision() const { return FSecurityHandlerRevision; }
    // Key length in bytes.
    int32_t GetKeyLength() const { return FKeyLength; }
    uint32_t GetPermissionFlags() const { return FPermissionFlags; }
    bool GetEncryptMetadata() const { return FEncryptMetadata; }
    bool HasKey() const { return !FEncryptionKey.empty(); }
    // Whether nothing the reader decrypts depends on a password, so that the document opens
    // when the empty password fails.
    virtual bool IsReadableWithoutPassword() const { return false; }

    // Set by the password dialogue when the owner password grants every permission.
    bool FIsOwnerKey = false;

    // The 32-byte password padding string of the PDF standard.
    static const std::string FPasswordPadding;

protected:
    // Revisions up to 4: the text as ASCII (other characters become '?'), padded and cut to
    // 32 bytes.
    static std::string PadPassword(std::string_view password);
    // Algorithm 2 of ISO 32000-1: the file key of a padded password.
    std::string ComputeFileKey(std::string_view paddedPassword) const;
    // Algorithms 4 and 5: whether the padded password is the user password; sets the key.
    bool CheckPaddedUserPassword(std::string_view paddedPassword);
    // The per-object key of revisions 2 to 4; "sAlT" is appended for AES.
    std::string ComputeObjectKey(int32_t objectNumber, bool forAES) const;
    // RC4 is its own inverse: the same call encrypts.
    std::string DecryptRC4(std::string_view data, int32_t objectNumber) const;
    // Revisions up to 4: U and O are 32 bytes each; anything else is a format error.
    void CheckPasswordHashLengths() const;
    // Validates a key length given in bits (40 to maxBits in steps of 8) and returns bytes.
    static int32_t KeyLengthFromBits(int32_t bits, int32_t maxBits);

    int32_t FSecurityHandlerRevision = 0;
    // Bits while the dictionary is read, then bytes.
    int32_t FKeyLength = 40;
    uint32_t FPermissionFlags = 0;
    uint32_t FEncryptionFlags = 0;
    bool FEncryptMetadata = true;
    std::string FOwnerPasswordHash;
    std::string FUserPasswordHash;
    std::string FDocumentID;
    // The file key.
    std::string FEncryptionKey;
};

// V 1: RC4 with a 40-bit key.
class TPDF40BitEncryptionAlgorithm : public TPDFCustomEncryptionAlgorithm {
public:
    using TPDFCustomEncryptionAlgorithm::TPDFCustomEncryptionAlgorithm;
    void ReadDictionary(const TPDFDictionary& dictionary) override;
    std::string Decrypt(std::string_view data, int32_t objectNumber) const override;
    std::string Encrypt(std::string_view data, int32_t objectNumber) const override;
};

// V 2: RC4 with a key of Length bits, revisions 2 and 3.
class TPDFGreater40BitEncryptionAlgorithm : public TPDFCustomEncryptionAlgorithm {
public:
    using TPDFCustomEncryptionAlgorithm::TPDFCustomEncryptionAlgorithm;
    void ReadDictionary(const TPDFDictionary& dictionary) override;
    std::string Decrypt(std::string_view data, int32_t objectNumber) const override;
    std::string Encrypt(std::string_view data, int32_t objectNumber) const override;
};

// What the crypt filters of V 4 and V 5 share: the filter names and their method, and AES
// decryption of data that carries its IV in front.
class TPDFAESBasedEncryptionAlgorithm : public TPDFCustomEncryptionAlgorithm {
public:
    using TPDFCustomEncryptionAlgorithm::TPDFCustomEncryptionAlgorithm;

    // A crypt filter whose AuthEvent is EFOpen asks for the password only when an embedded
    // file is opened; with identity filters the document itself is readable without one.
    bool IsReadableWithoutPassword() const override;

    const std::string& GetStreamFilterName() const { return FStreamFilterName; }
    TPDFCryptMethodVersion GetCryptMethodVersion() const { return FCryptMethodVersion; }

protected:
    // Reads StmF, StrF and the standard crypt filter; sets the method and the key length in
    // bits. maxKeyBytes is the longest key the revision can derive.
    void ReadCryptFilters(const TPDFDictionary& dictionary, int32_t maxKeyBytes);
    // The first 16 bytes are the IV; the rest is decrypted in CBC mode and its padding
    // removed. Shorter data decrypts to nothing.
    static std::string DecryptAES(std::string_view key, std::string_view data);
    // A random IV, then the data padded (PKCS#7) and encrypted in CBC mode.
    static std::string EncryptAES(std::string_view key, std::string_view data);
    // Whether the data passes through unchanged: identity filters, or CFM None.
    bool IsIdentity() const;

    std::string FStreamFilterName = "Identity";
    std::string FStringFilterName = "Identity";
    TPDFCryptMethodVersion FCryptMethodVersion = cmvNone;
    std::string FAuthEvent = "DocOpen";
};

// V 4, revision 4: RC4 or AES-128 as the standard crypt filter says.
class TPDFMixedEncryptionAlgorithm : public TPDFAESBasedEncryptionAlgorithm {
public:
    using TPDFAESBasedEncryptionAlgorithm::TPDFAESBasedEncryptionAlgorithm;
    void ReadDictionary(const TPDFDictionary& dictionary) override;
    std::string Decrypt(std::string_view data, int32_t objectNumber) const override;
    std::string Encrypt(std::string_view data, int32_t objectNumber) const override;

private:
    // The standard crypt filter's method, one way or the other.
    std::string Apply(std::string_view data, int32_t objectNumber, bool encrypt) const;
};

// V 5, revisions 5 and 6: AES-256 with a file key unwrapped from UE or OE.
class TPDFAESEncryptionAlgorithm : public TPDFAESBasedEncryptionAlgorithm {
public:
    using TPDFAESBasedEncryptionAlgorithm::TPDFAESBasedEncryptionAlgorithm;
    ~TPDFAESEncryptionAlgorithm() override;
    void ReadDictionary(const TPDFDictionary& dictionary) override;
    bool CheckUserPassword(std::string_view password) override;
    bool CheckOwnerPassword(std::string_view password) override;
    std::string Decrypt(std::string_view data, int32_t objectNumber) const override;
    std::string Encrypt(std::string_view data, int32_t objectNumber) const override;

    // Algorithms 2.A and 2.B of ISO 32000-2: the 32-byte hash of a UTF-8 password with a
    // salt and, for the owner, the 48-byte U entry.
    static std::string ComputeHash(int32_t revision, std::string_view password, std::string_view salt,
                                   std::string_view userKey);

private:
    // Unwraps the file key and checks it against Perms; sets the key on success.
    bool AcceptKey(std::string_view password, std::string_view keySalt, std::string_view userKey,
                   std::string_view encodedKey);
    // The UTF-8 password cut to the 127 bytes the hash uses.
    static std::string_view PreparePassword(std::string_view password);

    std::string FOwnerValidationSalt;
    std::string FOwnerKeySalt;
    std::string FUserValidationSalt;
    std::string FUserKeySalt;
    // The whole 48-byte U entry, which the owner hash includes.
    std::string FUserEntry;
    std::string FEncodedOwnerPassword;
    std::string FEncodedUserPassword;
    std::string FEncryptedPermissions;
};

} // namespace quillan
