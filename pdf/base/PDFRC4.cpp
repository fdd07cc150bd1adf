/*
 * XORs data with a byte stream derived from a key. The constructor mixes the key into the state
 * once and Process moves that state on with each byte, so successive calls continue one stream,
 * and decrypting from the start needs a new object.
 */
#include "PDFRC4.h"

#include <stdexcept>
#include <utility>

namespace quillan {

TPDFRC4::TPDFRC4(std::string_view key)
{
    if (key.empty())
        throw std::invalid_argument("RC4 needs a key of at least one byte");
    size_t keyLength = key.size() < 256 ? key.size() : 256;
    for (size_t i = 0; i < 256; ++i)
        FState[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
        // The sum wraps modulo 256, so j is always a valid index; a short key repeats.
        j = static_cast<uint8_t>(j + FState[i] + static_cast<uint8_t>(key[i % keyLength]));
        std::swap(FState[i], FState[j]);
    }
}

TPDFRC4::~TPDFRC4()
{
    // The state determines the key stream, so it is as sensitive as the key.
    volatile uint8_t* state = FState.data();
    // Writing through volatile keeps the compiler from dropping these stores as dead.
    for (size_t i = 0; i < FState.size(); ++i)
        state[i] = 0;
}

void TPDFRC4::Process(std::string& data)
{
    for (char& c : data) {
        FI = static_cast<uint8_t>(FI + 1);
        FJ = static_cast<uint8_t>(FJ + FState[FI]);
        std::swap(FState[FI], FState[FJ]);
        uint8_t keyByte = FState[static_cast<uint8_t>(FState[FI] + FState[FJ])];
        c = static_cast<char>(static_cast<uint8_t>(c) ^ keyByte);
    }
}

std::string TPDFRC4::Apply(std::string_view key, std::string_view data)
{
    TPDFRC4 cipher(key);
    std::string result(data);
    cipher.Process(result);
    return result;
}

} // namespace quillan
