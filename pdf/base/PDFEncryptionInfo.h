#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

// The document's decryption service as streams and the encrypted parser see it. The document
// repository owns the object behind it, so it carries no reference count.
class IPDFEncryptionInfo {
public:
    // The decrypted bytes of a string or stream of the given object.
    virtual std::string Decrypt(std::string_view data, int32_t objectNumber) = 0;
    // False when the document keeps its metadata streams in the clear.
    virtual bool GetEncryptMetadata() const = 0;

protected:
    ~IPDFEncryptionInfo() = default;
};

} // namespace quillan
