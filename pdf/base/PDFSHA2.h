#pragma once

#include <string>
#include <string_view>

namespace quillan {

// The SHA-2 digests the revision 5 and 6 password hash needs (FIPS 180-4), computed by our
// own code so that the engine does not depend on a system library for them.
struct TPDFSHA2 {
    // The 32-byte SHA-256 digest.
    static std::string SHA256(std::string_view data);
    // The 48-byte SHA-384 digest.
    static std::string SHA384(std::string_view data);
    // The 64-byte SHA-512 digest.
    static std::string SHA512(std::string_view data);
};

} // namespace quillan
