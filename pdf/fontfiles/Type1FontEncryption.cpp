/*
 * Decrypts and encrypts the two kinds of encrypted data in a Type 1 font: the part after "eexec"
 * and single charstrings. Decrypt pulls bytes through the virtual ReadByte, so raw bytes and
 * hexadecimal text share one loop, while CreateCipher looks at the first bytes to pick the reader.
 * The key register depends on the encrypted bytes before it, so bytes must be handled in order
 * from the first, seed bytes included. ToBinary joins both directions to turn hexadecimal text
 * into binary data.
 */
#include "Type1FontEncryption.h"

#include "pdf/base/PDFUtils.h"

#include <algorithm>
#include <random>

namespace quillan {

// The length is clamped to what remains after the start, so the two arguments are never added
// unchecked: 10 bytes with start 8 and length 5 give the range 8 to 10.
TPDFType1FontCipher::TPDFType1FontCipher(std::string_view data, int64_t start, int64_t length, uint16_t key)
    : FData(data), FKey(key), FR(key)
{
    int64_t size = static_cast<int64_t>(data.size());
    FCurrentPosition = std::clamp<int64_t>(start, 0, size);
    FEndPosition = FCurrentPosition + std::clamp<int64_t>(length, 0, size - FCurrentPosition);
}

uint8_t TPDFType1FontCipher::DecryptByte(uint8_t cipher, uint16_t& r)
{
    uint8_t plain = static_cast<uint8_t>(cipher ^ (r >> 8));
    // The register is fed the encrypted byte in both directions, which keeps the two in step. The
    // cast keeps the low 16 bits: from 55665, encrypted byte 0xD9 gives plain 0 and the register
    // 54849.
    r = static_cast<uint16_t>((cipher + r) * 52845u + 22719u);
    return plain;
}

uint8_t TPDFType1FontCipher::EncryptByte(uint8_t plain, uint16_t& r)
{
    uint8_t cipher = static_cast<uint8_t>(plain ^ (r >> 8));
    r = static_cast<uint16_t>((cipher + r) * 52845u + 22719u);
    return cipher;
}

bool TPDFType1FontCipher::ReadByte(uint8_t& byte)
{
    if (FCurrentPosition >= FEndPosition)
        return false;
    byte = static_cast<uint8_t>(FData[static_cast<size_t>(FCurrentPosition++)]);
    return true;
}

std::string TPDFType1FontCipher::Decrypt()
{
    std::string plain;
    plain.reserve(static_cast<size_t>(std::max<int64_t>(FEndPosition - FCurrentPosition, 0)));
    FR = FKey;
    int skip = GetSkipBytesCount();
    uint8_t byte;
    while (ReadByte(byte)) {
        // Skipped bytes are decrypted too, because each one changes the register that the next
        // byte needs.
        uint8_t value = DecryptByte(byte, FR);
        if (skip > 0)
            --skip;
        else
            plain.push_back(static_cast<char>(value));
    }
    return plain;
}

std::unique_ptr<TPDFType1FontEexecCipher> TPDFType1FontEexecCipher::CreateCipher(std::string_view data,
                                                                                 int64_t start, int64_t length)
{
    int64_t size = static_cast<int64_t>(data.size());
    if (start < 0 || start > size || length < 4 || size - start < 4)
        return nullptr;
    if (IsASCIICipher(data, start))
        return std::make_unique<TPDFType1FontEexecASCIICipher>(data, start, length);
    return std::make_unique<TPDFType1FontEexecBinaryCipher>(data, start, length);
}

bool TPDFType1FontEexecCipher::IsASCIICipher(std::string_view data, int64_t start)
{
    if (start < 0)
        return false;
    // The line end after "eexec" may be split between the clear text and the encrypted part
    // (a CR LF whose LF the clear text's length leaves out); hexadecimal text skips it.
    const int64_t size = static_cast<int64_t>(data.size());
    while (start < size && (data[static_cast<size_t>(start)] == '\r' || data[static_cast<size_t>(start)] == '\n' ||
                            data[static_cast<size_t>(start)] == '\t'))
        ++start;
    // Four bytes must remain after the skipped line ends, so a line feed followed by only "D9d" is
    // not taken for hexadecimal.
    if (size - start < 4)
        return false;
    for (int64_t i = start; i < start + 4; ++i) {
        uint8_t byte = static_cast<uint8_t>(data[static_cast<size_t>(i)]);
        if (byte != ' ' && !TPDFUtils::IsHexDigit(byte))
            return false;
    }
    return true;
}

std::string TPDFType1FontEexecCipher::ToBinary(std::string_view data, int64_t start, int64_t length)
{
    std::unique_ptr<TPDFType1FontEexecCipher> cipher = CreateCipher(data, start, length);
    if (!cipher)
        return {};
    if (!dynamic_cast<TPDFType1FontEexecASCIICipher*>(cipher.get()))
        return std::string(data.substr(static_cast<size_t>(start), static_cast<size_t>(cipher->FEndPosition - start)));
    // Decrypt drops the old seed bytes and Encrypt adds four new ones, so 20 digits give 6 plain
    // bytes and 10 bytes of output. The second cipher only views plain, which must outlive it.
    std::string plain = cipher->Decrypt();
    return TPDFType1FontEexecBinaryCipher(plain, 0, static_cast<int64_t>(plain.size())).Encrypt();
}

bool TPDFType1FontEexecASCIICipher::ReadDigit(uint8_t& value)
{
    while (FCurrentPosition < FEndPosition && TPDFUtils::IsWhiteSpace(static_cast<uint8_t>(FData[static_cast<size_t>(FCurrentPosition)])))
        ++FCurrentPosition;
    if (FCurrentPosition >= FEndPosition)
        return false;
    uint8_t byte = static_cast<uint8_t>(FData[static_cast<size_t>(FCurrentPosition)]);
    if (!TPDFUtils::IsHexDigit(byte)) {
        // Damaged text ends the encrypted part here.
        FCurrentPosition = FEndPosition;
        return false;
    }
    ++FCurrentPosition;
    value = TPDFUtils::ByteToHexDigit(byte);
    return true;
}

bool TPDFType1FontEexecASCIICipher::ReadByte(uint8_t& byte)
{
    uint8_t high, low;
    // The high digit is read first, and a byte needs both: "D9D" yields 0xD9 and the lone last
    // digit is dropped.
    if (!ReadDigit(high) || !ReadDigit(low))
        return false;
    byte = static_cast<uint8_t>((high << 4) | low);
    return true;
}

std::string TPDFType1FontEexecBinaryCipher::Encrypt(const TRandomSource& random) const
{
    TRandomSource source = random;
    if (!source) {
        source = [] {
            thread_local std::mt19937 generator{std::random_device{}()};
            return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 254)(generator));
        };
    }
    auto seed = [](const TRandomSource& next, std::string& output, uint16_t& r) {
        // Each draw starts over from the key. Afterwards r stands where the four seed bytes left
        // it, and the bytes encrypted below must continue from there.
        r = EexecKey;
        output.clear();
        for (int i = 0; i < 4; ++i)
            output.push_back(static_cast<char>(EncryptByte(std::min<uint8_t>(next(), 254), r)));
    };
    std::string result;
    uint16_t r = EexecKey;
    // A seed that happens to encrypt to hexadecimal-looking bytes is drawn again.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        seed(source, result, r);
        if (!IsASCIICipher(result, 0))
            break;
    }
    if (IsASCIICipher(result, 0)) {
        // A source that never gives anything else must not hang the writer: the first seed
        // byte whose encrypted form is neither a hexadecimal digit nor a space settles it.
        uint8_t first = 0;
        // The key's high byte is 0xD9, so value 0 already encrypts to 0xD9, neither a digit nor a
        // space, and the loop ends at once with first = 0.
        for (int value = 0; value < 255; ++value) {
            uint16_t trial = EexecKey;
            uint8_t c = EncryptByte(static_cast<uint8_t>(value), trial);
            if (!TPDFUtils::IsHexDigit(c) && c != ' ') {
                first = static_cast<uint8_t>(value);
                break;
            }
        }
        int index = 0;
        seed([&] { return index++ == 0 ? first : uint8_t(0); }, result, r);
    }
    result.reserve(result.size() + static_cast<size_t>(FEndPosition - FCurrentPosition));
    for (int64_t i = FCurrentPosition; i < FEndPosition; ++i)
        result.push_back(static_cast<char>(EncryptByte(static_cast<uint8_t>(FData[static_cast<size_t>(i)]), r)));
    return result;
}

std::string PDFType1DecryptCharString(std::string_view data, int lenIV)
{
    if (lenIV < 0)
        return std::string(data);
    TPDFType1FontCipher cipher(data, 0, static_cast<int64_t>(data.size()), TPDFType1FontCipher::CharStringKey);
    std::string plain = cipher.Decrypt();
    // The base cipher skips nothing, so the seed bytes are still in plain and are cut here; data
    // no longer than lenIV gives an empty string.
    return plain.size() > static_cast<size_t>(lenIV) ? plain.substr(static_cast<size_t>(lenIV)) : std::string();
}

std::string PDFType1EncryptCharString(std::string_view data, int lenIV)
{
    if (lenIV < 0)
        return std::string(data);
    std::string result;
    result.reserve(data.size() + static_cast<size_t>(lenIV));
    uint16_t r = TPDFType1FontCipher::CharStringKey;
    // Zero seed bytes make the output repeatable: with lenIV 4 it begins 0x10 0xBF 0x31 0x70, the
    // register starting at 4330 (0x10EA).
    for (int i = 0; i < lenIV; ++i)
        result.push_back(static_cast<char>(TPDFType1FontCipher::EncryptByte(0, r)));
    for (char byte : data)
        result.push_back(static_cast<char>(TPDFType1FontCipher::EncryptByte(static_cast<uint8_t>(byte), r)));
    return result;
}

} // namespace quillan
