/*
 * Runs AES and MD5 through OpenSSL's EVP interface on byte strings in memory. The AES methods
 * differ only in the mode and direction flags they hand to one shared routine, which creates and
 * frees its own context, so no state passes between calls. AES and MD5 failures come back as an
 * empty string, while a failing random source throws.
 */
#include "PDFCrypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace quillan {

namespace {

// Null for a key length other than 16, 24 or 32 bytes, which RunCipher turns into an empty result.
const EVP_CIPHER* CipherFor(size_t keyLength, bool cbc)
{
    switch (keyLength) {
    case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default: return nullptr;
    }
}

std::string RunCipher(std::string_view key, std::string_view iv, std::string_view data, bool cbc, bool encrypt)
{
    const EVP_CIPHER* cipher = CipherFor(key.size(), cbc);
    if (!cipher || (cbc && iv.size() != 16))
        return {};
    // Rounds down to whole blocks: 37 bytes give 37 - 5 = 32, and fewer than 16 give an empty
    // result.
    size_t length = data.size() - data.size() % 16;
    if (length == 0)
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                          cbc ? reinterpret_cast<const unsigned char*>(iv.data()) : nullptr, encrypt ? 1 : 0) != 1)
        return {};
    // With padding on, decryption would hold back the last block until a final call; off, the
    // single update delivers every block.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    std::string result(length, '\0');
    int written = 0;
    if (EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(result.data()), &written,
                         reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(length)) != 1)
        return {};
    result.resize(static_cast<size_t>(written));
    return result;
}

} // namespace

std::string TPDFCrypto::MD5(std::string_view data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string TPDFCrypto::AESDecryptCBC(std::string_view key, std::string_view iv, std::string_view data)
{
    return RunCipher(key, iv, data, true, false);
}

std::string TPDFCrypto::AESEncryptCBC(std::string_view key, std::string_view iv, std::string_view data)
{
    return RunCipher(key, iv, data, true, true);
}

std::string TPDFCrypto::AESDecryptECB(std::string_view key, std::string_view data)
{
    // ECB takes no IV, so RunCipher skips the length check on the empty one.
    return RunCipher(key, {}, data, false, false);
}

std::string TPDFCrypto::RandomBytes(size_t count)
{
    std::string bytes(count, '\0');
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("The system's random source failed.");
    return bytes;
}

} // namespace quillan
