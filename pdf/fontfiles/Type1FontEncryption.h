#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillan {

// The Type 1 encryption: a 16-bit key register R; decrypting a byte c gives c XOR (R >> 8),
// then R becomes (c + R) * 52845 + 22719. The base class reads raw bytes and drops nothing.
class TPDFType1FontCipher {
public:
    static constexpr uint16_t EexecKey = 55665;
    static constexpr uint16_t CharStringKey = 4330;

    // The bytes data[start, start + length), cut to the data.
    TPDFType1FontCipher(std::string_view data, int64_t start, int64_t length, uint16_t key);
    virtual ~TPDFType1FontCipher() = default;

    // The plain bytes, without the leading bytes that only seed the key.
    std::string Decrypt();
    virtual int GetSkipBytesCount() const { return 0; }

    static uint8_t DecryptByte(uint8_t cipher, uint16_t& r);
    static uint8_t EncryptByte(uint8_t plain, uint16_t& r);

protected:
    // The next encrypted byte; false when the encrypted data ends.
    virtual bool ReadByte(uint8_t& byte);

    std::string_view FData;
    int64_t FCurrentPosition = 0;
    int64_t FEndPosition = 0;
    uint16_t FKey;
    uint16_t FR;
};

// The encrypted part of a Type 1 program after "eexec": four seed bytes, then the program.
class TPDFType1FontEexecCipher : public TPDFType1FontCipher {
public:
    TPDFType1FontEexecCipher(std::string_view data, int64_t start, int64_t length)
        : TPDFType1FontCipher(data, start, length, EexecKey)
    {
    }
    int GetSkipBytesCount() const override { return 4; }

    // None when fewer than 4 bytes are given; the hexadecimal reader when the first four bytes
    // look like hexadecimal text, otherwise the binary reader.
    static std::unique_ptr<TPDFType1FontEexecCipher> CreateCipher(std::string_view data, int64_t start,
                                                                   int64_t length);
    // The 4 bytes from the position are each a space, a digit or a letter A-F/a-f.
    static bool IsASCIICipher(std::string_view data, int64_t start);
    // The encrypted part in binary form: hexadecimal text is decrypted and encrypted again,
    // binary data is copied. Empty when fewer than 4 bytes are given.
    static std::string ToBinary(std::string_view data, int64_t start, int64_t length);
};

// The encrypted part stored as pairs of hexadecimal digits, white space allowed between
// digits; the first character that is no digit ends the data.
class TPDFType1FontEexecASCIICipher : public TPDFType1FontEexecCipher {
public:
    using TPDFType1FontEexecCipher::TPDFType1FontEexecCipher;

protected:
    bool ReadByte(uint8_t& byte) override;

private:
    bool ReadDigit(uint8_t& value);
};

class TPDFType1FontEexecBinaryCipher : public TPDFType1FontEexecCipher {
public:
    // Gives a random byte in 0..254.
    using TRandomSource = std::function<uint8_t()>;

    using TPDFType1FontEexecCipher::TPDFType1FontEexecCipher;

    // The cipher's bytes taken as plain text and encrypted, after 4 random seed bytes whose
    // encrypted form never looks like hexadecimal text (readers would take it for the
    // hexadecimal form). Without a source the bytes come from a random generator.
    std::string Encrypt(const TRandomSource& random = {}) const;
};

// A charstring or subroutine decrypted with the charstring key, its lenIV seed bytes dropped
// (a negative lenIV means the bytes are not encrypted).
std::string PDFType1DecryptCharString(std::string_view data, int lenIV = 4);
// The inverse: seed bytes (zeros) and the encrypted bytes.
std::string PDFType1EncryptCharString(std::string_view data, int lenIV = 4);

} // namespace quillan
