#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

// The RC4 stream cipher, which the older revisions of the standard security handler use for
// strings, streams and their password checks. Encryption and decryption are the same
// operation.
class TPDFRC4 {
public:
    // A key of 1 to 256 bytes; an empty key raises std::invalid_argument, since it has no
    // key schedule. Longer keys only use their first 256 bytes.
    explicit TPDFRC4(std::string_view key);
    ~TPDFRC4();
    TPDFRC4(const TPDFRC4&) = delete;
    TPDFRC4& operator=(const TPDFRC4&) = delete;

    // XORs the data in place with the next bytes of the key stream.
    void Process(std::string& data);

    // The data passed through a fresh cipher with the key.
    static std::string Apply(std::string_view key, std::string_view data);

private:
    std::array<uint8_t, 256> FState{};
    uint8_t FI = 0;
    uint8_t FJ = 0;
};

} // namespace quillan
