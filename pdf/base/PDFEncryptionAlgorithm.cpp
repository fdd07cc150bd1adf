/*
 * Turns a PDF encryption dictionary and a password into a file key, then uses that key to decrypt
 * or encrypt strings and streams with RC4 or AES. ReadDictionary comes first: the base class reads
 * the raw entries, and the derived class checks the revision and settles the key length and
 * cipher. A password check then derives a candidate key, tests it against the stored entries and
 * keeps it in FEncryptionKey when it fits. Decrypt and Encrypt read that shared key and hand the
 * data back unchanged while there is none. Revisions up to 4 build on MD5 and RC4, revisions 5 and
 * 6 on SHA-2 and AES-256.
 */
#include "PDFEncryptionAlgorithm.h"

#include "PDFBase.h"
#include "pdf/common/PDFExceptions.h"
#include "PDFRC4.h"
#include "PDFSHA2.h"
#include "platform/PDFCrypto.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// Up to revision 4 a password is cut or padded to this many bytes, and U and O must have exactly
// this length.
constexpr size_t PasswordLength = 32;
// Revisions 5 and 6 hash at most this many bytes of the UTF-8 password.
constexpr size_t MaxUnicodePasswordLength = 127;
// Also the length of the initialization vector stored in front of AES data, and the largest
// padding that can be added.
constexpr size_t AESBlockSize = 16;

std::string UnsupportedMessage(std::string_view what)
{
    return "The document is encrypted with an unsupported " + std::string(what) + ".";
}

// P is a 32-bit field; writers store it signed or unsigned, and a number beyond 32 bits
// keeps its low 32 bits.
uint32_t ReadPermissions(const TPDFDictionary& dictionary)
{
    TPDFBase* value = dictionary.GetObject("P");
    // Without P no permission bit is set, so the document forbids whatever the bits govern unless
    // the owner password opened it.
    if (!value || value->GetObjectType() == otNull)
        return 0;
    if (value->GetObjectType() == otInteger)
        return static_cast<uint32_t>(value->GetIntegerValue());
    // A value such as 4294967252.0 gives 0xFFFFFFD4, the same bits as the integer -44. The bound
    // keeps the number within int64_t, since converting a double outside the target's range is
    // undefined.
    double number = value->GetDoubleValue();
    if (!std::isfinite(number) || std::fabs(number) >= 9.0e15)
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(std::trunc(number)));
}

// The lowest byteCount bytes, least significant first: 300 in 3 bytes gives 2C 01 00. byteCount
// must not exceed 4, because shifting a 32-bit value by 32 or more is undefined.
std::string LittleEndian(uint32_t value, int byteCount)
{
    std::string bytes;
    for (int i = 0; i < byteCount; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The key with every byte XORed with the round number, for the 20 RC4 rounds.
std::string XorKey(std::string_view key, int round)
{
    std::string result(key);
    for (char& c : result)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ round);
    return result;
}

// Compares without stopping at the first difference, so that the time taken says nothing
// about how much of a guess was right.
bool SameBytes(std::string_view a, std::string_view b)
{
    // The length is no secret here. An empty hash left by a failed computation also ends here, as
    // a mismatch.
    if (a.size() != b.size())
        return false;
    uint8_t difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<uint8_t>(a[i] ^ b[i]);
    return difference == 0;
}

// A name entry of the encryption dictionary; missing gives the default, another kind is a
// format error.
std::string ReadName(const TPDFDictionary& dictionary, std::string_view key, std::string_view defaultValue)
{
    TPDFBase* value = dictionary.GetObject(key);
    if (!value || value->GetObjectType() == otNull)
        return std::string(defaultValue);
    if (value->GetObjectType() != otName && value->GetObjectType() != otString)
        throw EPDFAbortException();
    return static_cast<TPDFString*>(value)->FValue;
}

} // namespace

void PDFWipeSecret(std::string& secret) noexcept
{
    // Growing to the capacity never reallocates, so the whole allocation is overwritten.
    secret.resize(secret.capacity());
    // Writing through a volatile pointer keeps the compiler from dropping stores to a string that
    // is not read again.
    volatile char* bytes = secret.data();
    for (size_t i = 0; i < secret.size(); ++i)
        bytes[i] = 0;
    secret.clear();
}

// TPDFCustomEncryptionAlgorithm

const std::string TPDFCustomEncryptionAlgorithm::FPasswordPadding(
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
    32);

TPDFCustomEncryptionAlgorithm::TPDFCustomEncryptionAlgorithm(std::string documentID)
    : FDocumentID(std::move(documentID))
{
}

// The file key lives as long as the algorithm object, so this is the last place where it can be
// overwritten.
TPDFCustomEncryptionAlgorithm::~TPDFCustomEncryptionAlgorithm()
{
    PDFWipeSecret(FEncryptionKey);
}

// Collects the entries without judging them. Derived classes call this first, because their checks
// work on the fields it fills.
void TPDFCustomEncryptionAlgorithm::ReadDictionary(const TPDFDictionary& dictionary)
{
    FSecurityHandlerRevision = dictionary.GetInteger("R", PDFInvalidValue);
    FUserPasswordHash = dictionary.GetBytes("U");
    FPermissionFlags = ReadPermissions(dictionary);
    FEncryptionFlags = FPermissionFlags;
    FEncryptMetadata = dictionary.GetBoolean("EncryptMetadata", true);
    // Still in bits at this point. Each derived class turns it into bytes before ReadDictionary
    // returns, and the key derivations count on bytes.
    FKeyLength = dictionary.GetInteger("Length", 40);
    FOwnerPasswordHash = dictionary.GetBytes("O");
}

// For revisions up to 4. Later code compares and decrypts these entries at their full length, so
// another size is treated as a damaged dictionary.
void TPDFCustomEncryptionAlgorithm::CheckPasswordHashLengths() const
{
    if (FUserPasswordHash.size() != PasswordLength || FOwnerPasswordHash.size() != PasswordLength)
        throw EPDFAbortException();
}

// Accepts whole bytes from 40 bits up to maxBits: 128 gives 16, while 44 or 32 raises the error
// for a damaged dictionary.
int32_t TPDFCustomEncryptionAlgorithm::KeyLengthFromBits(int32_t bits, int32_t maxBits)
{
    if (bits < 40 || bits > maxBits || bits % 8 != 0)
        throw EPDFAbortException();
    return bits / 8;
}

// Brings a password to exactly 32 bytes: "abc" is followed by the first 29 padding bytes, and an
// empty password becomes the whole padding string. A character outside ASCII turns into a single
// question mark, because its UTF-8 continuation bytes are skipped.
std::string TPDFCustomEncryptionAlgorithm::PadPassword(std::string_view password)
{
    std::string padded;
    // Reserving up front means the string does not move while it grows, which would leave part of
    // the password in released memory.
    padded.reserve(PasswordLength + FPasswordPadding.size());
    for (char c : password) {
        auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80)
            padded += c;
        else if ((byte & 0xC0) != 0x80) // a UTF-8 lead byte: one character outside ASCII
            padded += '?';
        if (padded.size() == PasswordLength)
            break;
    }
    padded.append(FPasswordPadding, 0, PasswordLength - padded.size());
    return padded;
}

// Derives the file key for revisions up to 4. The order of the hashed parts is fixed by the PDF
// standard: password, O, P, document ID, then four FF bytes when revision 4 leaves the metadata
// unencrypted. A change in any of them gives another key, and every password would be rejected.
std::string TPDFCustomEncryptionAlgorithm::ComputeFileKey(std::string_view paddedPassword) const
{
    // MD5 gives 16 bytes; the readers of the dictionary keep the length within that.
    size_t keyLength = static_cast<size_t>(std::clamp(FKeyLength, 1, 16));
    std::string input(paddedPassword);
    TPDFSecretGuard inputGuard(input);
    input += FOwnerPasswordHash;
    input += LittleEndian(FPermissionFlags, 4);
    input += FDocumentID;
    if (FSecurityHandlerRevision >= 4 && !FEncryptMetadata)
        input += std::string(4, '\xFF');
    std::string hash = TPDFCrypto::MD5(input);
    if (FSecurityHandlerRevision >= 3)
        for (int i = 0; i < 50; ++i) {
            // Only the first keyLength bytes go into the next round, so a 5-byte key hashes 5
            // bytes each time and not the full 16.
            std::string next = TPDFCrypto::MD5(std::string_view(hash).substr(0, keyLength));
            PDFWipeSecret(hash);
            hash = std::move(next);
        }
    hash.resize(std::min(keyLength, hash.size()));
    return hash;
}

// Both password checks end here. The key derived from the padded password must reproduce U; only
// then does it replace FEncryptionKey, so a wrong attempt leaves an earlier key in place.
bool TPDFCustomEncryptionAlgorithm::CheckPaddedUserPassword(std::string_view paddedPassword)
{
    std::string key = ComputeFileKey(paddedPassword);
    TPDFSecretGuard keyGuard(key);
    if (key.empty())
        return false;
    bool accepted;
    if (FSecurityHandlerRevision >= 3) {
        std::string check = TPDFCrypto::MD5(FPasswordPadding + FDocumentID);
        // Round 0 uses the key as it is, and rounds 1 to 19 use it XORed with the round number.
        for (int round = 0; round < 20; ++round) {
            std::string roundKey = XorKey(key, round);
            check = TPDFRC4::Apply(roundKey, check);
            PDFWipeSecret(roundKey);
        }
        // From revision 3 on the check value is an MD5 hash of 16 bytes, so the second half of U
        // carries nothing to compare. Revision 2 encrypts the 32-byte padding string and compares
        // all of U.
        accepted = SameBytes(check, std::string_view(FUserPasswordHash).substr(0, 16));
    } else {
        accepted = SameBytes(TPDFRC4::Apply(key, FPasswordPadding), FUserPasswordHash);
    }
    if (accepted) {
        PDFWipeSecret(FEncryptionKey);
        FEncryptionKey = key;
    }
    return accepted;
}

bool TPDFCustomEncryptionAlgorithm::CheckUserPassword(std::string_view password)
{
    std::string padded = PadPassword(password);
    TPDFSecretGuard guard(padded);
    return CheckPaddedUserPassword(padded);
}

// The owner password does not give the file key directly. It yields an RC4 key that opens O, which
// holds the padded user password, and that goes through the ordinary user check. Setting
// FIsOwnerKey is left to the caller.
bool TPDFCustomEncryptionAlgorithm::CheckOwnerPassword(std::string_view password)
{
    std::string padded = PadPassword(password);
    TPDFSecretGuard paddedGuard(padded);
    size_t keyLength = static_cast<size_t>(std::clamp(FKeyLength, 1, 16));
    std::string hash = TPDFCrypto::MD5(padded);
    TPDFSecretGuard hashGuard(hash);
    if (FSecurityHandlerRevision >= 3)
        for (int i = 0; i < 50; ++i) {
            std::string next = TPDFCrypto::MD5(hash);
            PDFWipeSecret(hash);
            hash = std::move(next);
        }
    if (hash.empty())
        return false;
    hash.resize(std::min(keyLength, hash.size()));
    // Decrypting O with the owner key recovers the padded user password.
    std::string userPassword = FOwnerPasswordHash;
    TPDFSecretGuard userGuard(userPassword);
    // Decrypted in place, so that no copy of the recovered password is left behind.
    if (FSecurityHandlerRevision >= 3) {
        // RC4 is its own inverse, so applying the twenty round keys again undoes the encryption.
        // Each round needs a fresh cipher object, because the key stream must start from its
        // beginning.
        for (int round = 19; round >= 0; --round) {
            std::string roundKey = XorKey(hash, round);
            TPDFRC4(roundKey).Process(userPassword);
            PDFWipeSecret(roundKey);
        }
    } else {
        TPDFRC4(hash).Process(userPassword);
    }
    // The recovered text is already padded, so it goes past PadPassword, which would replace or
    // drop its bytes above 7F.
    return CheckPaddedUserPassword(userPassword);
}

// Gives each object its own key by hashing the file key with the low three bytes of the object
// number. Callers must pass the number of the object that holds the data, or the result is garbage
// without any error.
std::string TPDFCustomEncryptionAlgorithm::ComputeObjectKey(int32_t objectNumber, bool forAES) const
{
    std::string input = FEncryptionKey;
    TPDFSecretGuard inputGuard(input);
    input += LittleEndian(static_cast<uint32_t>(objectNumber), 3);
    // The reader does not keep generation numbers; encrypted objects almost always have 0.
    input += LittleEndian(0, 2);
    // The PDF standard adds these four bytes for AES, so the AES and RC4 keys of the same object
    // differ.
    if (forAES)
        input += "sAlT";
    std::string key = TPDFCrypto::MD5(input);
    // The key is five bytes longer than the file key, up to 16: a 5-byte file key gives 10 bytes,
    // a 16-byte one gives 16.
    key.resize(std::min<size_t>({FEncryptionKey.size() + 5, 16, key.size()}));
    return key;
}

std::string TPDFCustomEncryptionAlgorithm::DecryptRC4(std::string_view data, int32_t objectNumber) const
{
    if (!HasKey())
        return std::string(data);
    std::string key = ComputeObjectKey(objectNumber, false);
    TPDFSecretGuard keyGuard(key);
    if (key.empty())
        return std::string(data);
    return TPDFRC4::Apply(key, data);
}

// Bits are counted from 0 here. P = -44 (0xFFFFFFD4) has bits 2 and 11 set and allows printing; P
// = -3904 (0xFFFFF0C0) has both clear and forbids it.
bool TPDFCustomEncryptionAlgorithm::GetAllowPrinting() const
{
    if (FIsOwnerKey)
        return true;
    if (FSecurityHandlerRevision < 2)
        return false;
    if (FSecurityHandlerRevision == 2)
        return (FPermissionFlags & (1u << 2)) != 0;
    // Bit 11 only refines bit 2 (full rather than degraded quality): without bit 2 the
    // document forbids printing altogether.
    return (FPermissionFlags & (1u << 2)) != 0 && (FPermissionFlags & (1u << 11)) != 0;
}

bool TPDFCustomEncryptionAlgorithm::GetAllowContentExtraction() const
{
    if (FIsOwnerKey)
        return true;
    if (FSecurityHandlerRevision < 2)
        return false;
    if (FSecurityHandlerRevision == 2)
        return (FPermissionFlags & (1u << 4)) != 0;
    // From revision 3 on both bits must be set; revision 2 looks at bit 4 alone.
    return (FPermissionFlags & (1u << 4)) != 0 && (FPermissionFlags & (1u << 9)) != 0;
}

// TPDF40BitEncryptionAlgorithm

void TPDF40BitEncryptionAlgorithm::ReadDictionary(const TPDFDictionary& dictionary)
{
    TPDFCustomEncryptionAlgorithm::ReadDictionary(dictionary);
    CheckPasswordHashLengths();
    // This method has a fixed 40-bit key, so whatever Length says is overridden.
    FKeyLength = 5;
}

std::string TPDF40BitEncryptionAlgorithm::Decrypt(std::string_view data, int32_t objectNumber) const
{
    return DecryptRC4(data, objectNumber);
}

std::string TPDF40BitEncryptionAlgorithm::Encrypt(std::string_view data, int32_t objectNumber) const
{
    // RC4 XORs the data with a key stream, so the same operation encrypts and decrypts.
    return Decrypt(data, objectNumber);
}

// TPDFGreater40BitEncryptionAlgorithm

void TPDFGreater40BitEncryptionAlgorithm::ReadDictionary(const TPDFDictionary& dictionary)
{
    TPDFCustomEncryptionAlgorithm::ReadDictionary(dictionary);
    // Tested before the hash lengths, so that a dictionary with R 6, whose hashes are longer, gets
    // the message naming its revision and not the error for a damaged file.
    if (FSecurityHandlerRevision != 2 && FSecurityHandlerRevision != 3)
        throw EPDFEncryptionException(
            UnsupportedMessage("revision of the standard security handler (R " + std::to_string(FSecurityHandlerRevision) + ")"));
    CheckPasswordHashLengths();
    FKeyLength = KeyLengthFromBits(FKeyLength, 128);
}

std::string TPDFGreater40BitEncryptionAlgorithm::Encrypt(std::string_view data, int32_t objectNumber) const
{
    return Decrypt(data, objectNumber);
}

std::string TPDFGreater40BitEncryptionAlgorithm::Decrypt(std::string_view data, int32_t objectNumber) const
{
    return DecryptRC4(data, objectNumber);
}

// TPDFAESBasedEncryptionAlgorithm

void TPDFAESBasedEncryptionAlgorithm::ReadCryptFilters(const TPDFDictionary& dictionary, int32_t maxKeyBytes)
{
    // Missing filter names mean Identity, as the PDF standard defines.
    FStreamFilterName = ReadName(dictionary, "StmF", "Identity");
    FStringFilterName = ReadName(dictionary, "StrF", "Identity");
    TPDFDictionary* filters = nullptr;
    if (TPDFBase* value = dictionary.GetObject("CF"); value && value->GetObjectType() == otDictionary)
        filters = static_cast<TPDFDictionary*>(value);
    TPDFDictionary* standardFilter = nullptr;
    if (filters)
        if (TPDFBase* value = filters->GetObject("StdCF"); value && value->GetObjectType() == otDictionary)
            standardFilter = static_cast<TPDFDictionary*>(value);
    if (standardFilter)
        FAuthEvent = ReadName(*standardFilter, "AuthEvent", "DocOpen");
    // Identity needs no definition, but StdCF must be present in CF. This check is also what makes
    // standardFilter non-null further down, where at least one of the two names is StdCF.
    for (const std::string& name : {FStreamFilterName, FStringFilterName})
        if (name != "Identity" && !(name == "StdCF" && standardFilter))
            throw EPDFEncryptionException(UnsupportedMessage("crypt filter (" + name + ")"));

    if (FStreamFilterName != "StdCF" && FStringFilterName != "StdCF") {
        FCryptMethodVersion = cmvNone;
        return;
    }
    std::string method = ReadName(*standardFilter, "CFM", "None");
    if (method == "V2") {
        FCryptMethodVersion = cmvV2;
        // A crypt filter may give its length in bytes or in bits; without one, the
        // dictionary's Length applies.
        int32_t length = standardFilter->GetInteger("Length", PDFInvalidValue);
        if (length == PDFInvalidValue)
            length = FKeyLength;
        // The two units cannot be confused: the largest byte count is 32 and the smallest bit
        // count 40. With a limit of 16 bytes, 16 becomes 128 bits, while 128 is left as it is.
        if (length >= 5 && length <= maxKeyBytes)
            length *= 8;
        // Dividing and multiplying again checks the range but keeps FKeyLength in bits, as the
        // other branches leave it.
        FKeyLength = KeyLengthFromBits(length, maxKeyBytes * 8) * 8;
    } else if (method == "AESV2") {
        FCryptMethodVersion = cmvAESV2;
        FKeyLength = 128;
    } else if (method == "AESV3") {
        FCryptMethodVersion = cmvAESV3;
        FKeyLength = 256;
    } else if (method == "None") {
        FCryptMethodVersion = cmvNone;
    } else {
        throw EPDFEncryptionException(UnsupportedMessage("crypt filter method (CFM " + method + ")"));
    }
}

bool TPDFAESBasedEncryptionAlgorithm::IsIdentity() const
{
    return FStreamFilterName == "Identity" || FCryptMethodVersion == cmvNone;
}

bool TPDFAESBasedEncryptionAlgorithm::IsReadableWithoutPassword() const
{
    return FAuthEvent == "EFOpen" && IsIdentity();
}

// The data starts with its 16-byte initialization vector; anything shorter gives an empty result.
// For 48 bytes, 32 are decrypted, and a last byte of 5 leaves 27.
std::string TPDFAESBasedEncryptionAlgorithm::DecryptAES(std::string_view key, std::string_view data)
{
    if (data.size() < AESBlockSize)
        return {};
    std::string result = TPDFCrypto::AESDecryptCBC(key, data.substr(0, AESBlockSize), data.substr(AESBlockSize));
    // PKCS#7 padding: the last byte tells how many bytes were added. Damaged padding is left
    // in place rather than guessed at.
    if (!result.empty()) {
        auto padding = static_cast<uint8_t>(result.back());
        if (padding >= 1 && padding <= AESBlockSize && padding <= result.size())
            result.resize(result.size() - padding);
    }
    return result;
}

std::string TPDFAESBasedEncryptionAlgorithm::EncryptAES(std::string_view key, std::string_view data)
{
    std::string padded(data);
    // Between 1 and 16, never 0: data that already fills its last block gets a whole block more,
    // so that DecryptAES can always tell padding from content. 20 bytes get 12 more and come out
    // as 48 with the vector.
    const size_t padding = AESBlockSize - data.size() % AESBlockSize;
    padded.append(padding, static_cast<char>(padding));
    std::string iv = TPDFCrypto::RandomBytes(AESBlockSize);
    return iv + TPDFCrypto::AESEncryptCBC(key, iv, padded);
}

// TPDFMixedEncryptionAlgorithm

void TPDFMixedEncryptionAlgorithm::ReadDictionary(const TPDFDictionary& dictionary)
{
    TPDFCustomEncryptionAlgorithm::ReadDictionary(dictionary);
    if (FSecurityHandlerRevision != 4)
        throw EPDFEncryptionException(
            UnsupportedMessage("revision of the standard security handler (R " + std::to_string(FSecurityHandlerRevision) + ")"));
    CheckPasswordHashLengths();
    ReadCryptFilters(dictionary, 16);
    if (FCryptMethodVersion == cmvAESV3)
        throw EPDFEncryptionException(UnsupportedMessage("crypt filter method (CFM AESV3)"));
    // Without a cipher the crypt filters have not checked Length, yet the password checks still
    // derive a key of that size.
    if (FCryptMethodVersion == cmvNone)
        FKeyLength = KeyLengthFromBits(FKeyLength, 128) * 8;
    FKeyLength /= 8;
}

std::string TPDFMixedEncryptionAlgorithm::Decrypt(std::string_view data, int32_t objectNumber) const
{
    return Apply(data, objectNumber, false);
}

std::string TPDFMixedEncryptionAlgorithm::Encrypt(std::string_view data, int32_t objectNumber) const
{
    return Apply(data, objectNumber, true);
}

// A V2 filter goes through RC4, where the direction makes no difference; encrypt matters for AES
// alone.
std::string TPDFMixedEncryptionAlgorithm::Apply(std::string_view data, int32_t objectNumber, bool encrypt) const
{
    if (IsIdentity() || !HasKey())
        return std::string(data);
    if (FCryptMethodVersion != cmvAESV2)
        return DecryptRC4(data, objectNumber);
    std::string key = ComputeObjectKey(objectNumber, true);
    TPDFSecretGuard keyGuard(key);
    return encrypt ? EncryptAES(key, data) : DecryptAES(key, data);
}

// TPDFAESEncryptionAlgorithm

TPDFAESEncryptionAlgorithm::~TPDFAESEncryptionAlgorithm() = default;

void TPDFAESEncryptionAlgorithm::ReadDictionary(const TPDFDictionary& dictionary)
{
    TPDFCustomEncryptionAlgorithm::ReadDictionary(dictionary);
    if (FSecurityHandlerRevision != 5 && FSecurityHandlerRevision != 6)
        throw EPDFEncryptionException(
            UnsupportedMessage("revision of the standard security handler (R " + std::to_string(FSecurityHandlerRevision) + ")"));
    ReadCryptFilters(dictionary, 32);
    // The file key of these revisions is always 256 bits and only AES-256 uses it.
    if (FCryptMethodVersion != cmvAESV3 && FCryptMethodVersion != cmvNone) {
        std::string method = FCryptMethodVersion == cmvV2 ? "V2" : "AESV2";
        throw EPDFEncryptionException(UnsupportedMessage("crypt filter method (CFM " + method + ")"));
    }
    FKeyLength = 32;

    // U and O are 48 bytes: hash, validation salt, key salt. Some writers pad them to 127.
    if (FUserPasswordHash.size() < 48 || FOwnerPasswordHash.size() < 48)
        throw EPDFAbortException();
    // All 48 bytes must be copied before U is cut to its hash, because the owner password's hashes
    // include the entry with both salts.
    FUserEntry = FUserPasswordHash.substr(0, 48);
    FUserValidationSalt = FUserPasswordHash.substr(32, 8);
    FUserKeySalt = FUserPasswordHash.substr(40, 8);
    FUserPasswordHash.resize(32);
    FOwnerValidationSalt = FOwnerPasswordHash.substr(32, 8);
    FOwnerKeySalt = FOwnerPasswordHash.substr(40, 8);
    FOwnerPasswordHash.resize(32);
    FEncodedOwnerPassword = dictionary.GetBytes("OE");
    FEncodedUserPassword = dictionary.GetBytes("UE");
    FEncryptedPermissions = dictionary.GetBytes("Perms");
}

std::string_view TPDFAESEncryptionAlgorithm::PreparePassword(std::string_view password)
{
    return password.substr(0, std::min(password.size(), MaxUnicodePasswordLength));
}

// Revision 5 stops after one SHA-256. Revision 6 goes on with rounds of AES and SHA-2 whose number
// depends on the data. userKey is empty for the user password and the 48-byte U entry for the
// owner password.
std::string TPDFAESEncryptionAlgorithm::ComputeHash(int32_t revision, std::string_view password, std::string_view salt,
                                                    std::string_view userKey)
{
    std::string input(password);
    input += salt;
    input += userKey;
    std::string hash = TPDFSHA2::SHA256(input);
    PDFWipeSecret(input);
    if (revision < 6)
        return hash;

    std::string block;
    std::string repeated;
    std::string encrypted;
    // The exit test can first succeed in round 63, when the last encrypted byte is at most 32. The
    // limit grows by one per round and reaches 255 in round 286, so the loop ends there at the
    // latest.
    for (int round = 0;; ++round) {
        block.assign(password);
        block += hash;
        block += userKey;
        repeated.clear();
        repeated.reserve(block.size() * 64);
        for (int i = 0; i < 64; ++i)
            repeated += block;
        // The block is a multiple of 16 bytes long, since 64 copies are.
        encrypted = TPDFCrypto::AESEncryptCBC(std::string_view(hash).substr(0, 16), std::string_view(hash).substr(16, 16),
                                              repeated);
        PDFWipeSecret(hash);
        if (encrypted.size() < 16)
            break; // the cipher failed; the hash then matches no entry
        // The first 16 bytes as a big-endian number modulo 3 equal their sum modulo 3,
        // because 256 leaves the remainder 1.
        unsigned sum = 0;
        for (size_t i = 0; i < 16; ++i)
            sum += static_cast<uint8_t>(encrypted[i]);
        // The hash is 32, 48 or 64 bytes long depending on the choice, so the block changes size
        // from round to round. The next round takes its AES key and vector from the first 32
        // bytes, and the final result is cut to 32.
        switch (sum % 3) {
        case 0: hash = TPDFSHA2::SHA256(encrypted); break;
        case 1: hash = TPDFSHA2::SHA384(encrypted); break;
        default: hash = TPDFSHA2::SHA512(encrypted); break;
        }
        // The standard numbers its rounds from 1: the round just done is round + 1. Counting
        // from 0 here rejected a few per cent of real passwords.
        if (round >= 63 && static_cast<uint8_t>(encrypted.back()) <= round + 1 - 32)
            break;
    }
    PDFWipeSecret(block);
    PDFWipeSecret(repeated);
    PDFWipeSecret(encrypted);
    hash.resize(std::min<size_t>(hash.size(), 32));
    return hash;
}

// Runs after the password's hash has matched. A second hash, made with the key salt, decrypts the
// file key from UE or OE, using a zero vector and no padding removal. FEncryptionKey changes only
// once Perms confirms the result.
bool TPDFAESEncryptionAlgorithm::AcceptKey(std::string_view password, std::string_view keySalt,
                                           std::string_view userKey, std::string_view encodedKey)
{
    std::string intermediate = ComputeHash(FSecurityHandlerRevision, password, keySalt, userKey);
    TPDFSecretGuard intermediateGuard(intermediate);
    std::string key = TPDFCrypto::AESDecryptCBC(intermediate, std::string(AESBlockSize, '\0'), encodedKey.substr(0, 32));
    TPDFSecretGuard keyGuard(key);
    if (key.size() != 32)
        return false;
    // Perms repeats the low bytes of P and "adb" under the file key: a key that does not
    // reproduce them is not the document's.
    std::string permissions = TPDFCrypto::AESDecryptECB(key, std::string_view(FEncryptedPermissions).substr(0, 16));
    // For P = -44 the decrypted block must begin with D4 FF FF and hold "adb" at offsets 9 to 11.
    // An entry that does not decrypt to 16 bytes is rejected as well.
    if (permissions.size() != 16 || permissions.compare(9, 3, "adb") != 0 ||
        permissions.compare(0, 3, LittleEndian(FPermissionFlags, 3)) != 0)
        return false;
    PDFWipeSecret(FEncryptionKey);
    FEncryptionKey = key;
    return true;
}

bool TPDFAESEncryptionAlgorithm::CheckUserPassword(std::string_view password)
{
    // The shortened password must serve both the check and the key derivation, since both hashes
    // were made from the same bytes.
    password = PreparePassword(password);
    std::string hash = ComputeHash(FSecurityHandlerRevision, password, FUserValidationSalt, {});
    if (!SameBytes(hash, FUserPasswordHash))
        return false;
    return AcceptKey(password, FUserKeySalt, {}, FEncodedUserPassword);
}

bool TPDFAESEncryptionAlgorithm::CheckOwnerPassword(std::string_view password)
{
    password = PreparePassword(password);
    // Mixing in the U entry ties the owner hash to this user password: replacing U alone makes the
    // owner password fail.
    std::string hash = ComputeHash(FSecurityHandlerRevision, password, FOwnerValidationSalt, FUserEntry);
    if (!SameBytes(hash, FOwnerPasswordHash))
        return false;
    return AcceptKey(password, FOwnerKeySalt, FUserEntry, FEncodedOwnerPassword);
}

std::string TPDFAESEncryptionAlgorithm::Decrypt(std::string_view data, int32_t /*objectNumber*/) const
{
    if (IsIdentity() || !HasKey())
        return std::string(data);
    // Here the file key is used directly for every object, so the object number plays no part.
    return DecryptAES(FEncryptionKey, data);
}

std::string TPDFAESEncryptionAlgorithm::Encrypt(std::string_view data, int32_t /*objectNumber*/) const
{
    if (IsIdentity() || !HasKey())
        return std::string(data);
    return EncryptAES(FEncryptionKey, data);
}

} // namespace quillan
