#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

// The system's implementations of MD5 and AES, as the security handler uses them. Keys and
// data are byte strings.
struct TPDFCrypto {
    // The 16-byte MD5 digest.
    static std::string MD5(std::string_view data);
    // AES in CBC mode with the key length given by the key (16, 24 or 32 bytes), no padding
    // removed: the data is decrypted in whole 16-byte blocks and a partial last block is
    // dropped. An unusable key or IV gives empty data.
    static std::string AESDecryptCBC(std::string_view key, std::string_view iv, std::string_view data);
    // AES in CBC mode, encrypting whole blocks without padding (the revision 6 hash needs it).
    static std::string AESEncryptCBC(std::string_view key, std::string_view iv, std::string_view data);
    // AES in ECB mode, decrypting whole blocks.
    static std::string AESDecryptECB(std::string_view key, std::string_view data);
    // Bytes from the system's cryptographic random source (initialisation vectors); raises
    // std::runtime_error when the source fails.
    static std::string RandomBytes(size_t count);
};

} // namespace quillan
