/*
 * Computes SHA-256, SHA-384 and SHA-512 digests with one set of templates for 32- and 64-bit
 * words. A public method picks the initial state, block size, length field and digest size and
 * hands them to Digest, which cuts the message into blocks, pads the end and serialises the final
 * state. Compress folds one block into that state, so blocks must be passed in message order.
 * Nothing is kept between calls.
 */
#include "PDFSHA2.h"

#include <array>
#include <cstdint>

namespace quillan {

namespace {

// The array's length is also the number of rounds: Compress deduces Rounds from it, 64 here, and
// sizes its schedule to match.
constexpr std::array<uint32_t, 64> SHA256RoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::array<uint64_t, 80> SHA512RoundConstants = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

// T must be unsigned and count must lie strictly between 0 and the word width, since a shift by
// the full width is undefined. A 32-bit 1 rotated by 7 becomes 1 << 25, or 0x02000000.
template <typename T>
constexpr T RotateRight(T value, unsigned count)
{
    return static_cast<T>((value >> count) | (value << (sizeof(T) * 8 - count)));
}

// The words of one message block, most significant byte first.
template <typename T, size_t Count>
void LoadBlock(const unsigned char* block, std::array<T, Count>& words)
{
    // Fills the first 16 words and leaves the rest to Compress. Building words by shifts makes the
    // result independent of the host's byte order: bytes 01 02 03 04 give 0x01020304.
    for (size_t i = 0; i < 16; ++i) {
        T word = 0;
        for (size_t b = 0; b < sizeof(T); ++b)
            word = static_cast<T>((word << 8) | block[i * sizeof(T) + b]);
        words[i] = word;
    }
}

// The rotation and shift amounts that tell the two word sizes apart: the message schedule's
// small sigmas (two rotations and a shift each) and the rounds' big sigmas (three rotations).
struct TSHA2Shifts {
    // Applied to the schedule word 15 places back, while Sigma1 is applied to the one 2 places
    // back.
    unsigned Sigma0[3];
    unsigned Sigma1[3];
    // Applied to the working variable a, while Sum1 is applied to e.
    unsigned Sum0[3];
    unsigned Sum1[3];
};

constexpr TSHA2Shifts SHA256Shifts = {{7, 18, 3}, {17, 19, 10}, {2, 13, 22}, {6, 11, 25}};
constexpr TSHA2Shifts SHA512Shifts = {{1, 8, 7}, {19, 61, 6}, {28, 34, 39}, {14, 18, 41}};

// One block of either function: the same schedule and rounds on 32- or 64-bit words.
template <typename T, size_t Rounds>
void Compress(std::array<T, 8>& state, const unsigned char* block, const std::array<T, Rounds>& constants,
              const TSHA2Shifts& shifts)
{
    // The third amount shifts instead of rotating, so its place in the array matters; in sum the
    // three amounts are interchangeable.
    auto sigma = [](T x, const unsigned (&n)[3]) { return RotateRight(x, n[0]) ^ RotateRight(x, n[1]) ^ (x >> n[2]); };
    auto sum = [](T x, const unsigned (&n)[3]) {
        return RotateRight(x, n[0]) ^ RotateRight(x, n[1]) ^ RotateRight(x, n[2]);
    };
    std::array<T, Rounds> w{};
    LoadBlock(block, w);
    // Must run upwards, because later words use earlier results: w[16] comes from w[0], w[1], w[9]
    // and w[14], and w[18] already needs w[16].
    for (size_t t = 16; t < Rounds; ++t)
        w[t] = static_cast<T>(w[t - 16] + sigma(w[t - 15], shifts.Sigma0) + w[t - 7] + sigma(w[t - 2], shifts.Sigma1));
    // The rounds work on copies, as the old state is still needed for the additions at the end.
    T a = state[0], b = state[1], c = state[2], d = state[3];
    T e = state[4], f = state[5], g = state[6], h = state[7];
    for (size_t t = 0; t < Rounds; ++t) {
        // Takes the bit of f where e has a 1 and the bit of g where it has a 0.
        const T choose = (e & f) ^ (~e & g);
        const T temp1 = static_cast<T>(h + sum(e, shifts.Sum1) + choose + constants[t] + w[t]);
        // A bit is set when at least two of a, b and c have it set.
        const T majority = (a & b) ^ (a & c) ^ (b & c);
        const T temp2 = static_cast<T>(sum(a, shifts.Sum0) + majority);
        // The order matters: each variable takes its neighbour's old value before that neighbour
        // is overwritten, and e must read d before d becomes c.
        h = g;
        g = f;
        f = e;
        e = static_cast<T>(d + temp1);
        d = c;
        c = b;
        b = a;
        a = static_cast<T>(temp1 + temp2);
    }
    // Adding the old state chains this block to the ones before it. The sums wrap at the word
    // size, as the algorithm requires.
    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
    state[4] += e; state[5] += f; state[6] += g; state[7] += h;
}

void CompressSHA256(std::array<uint32_t, 8>& state, const unsigned char* block)
{
    Compress(state, block, SHA256RoundConstants, SHA256Shifts);
}

void CompressSHA512(std::array<uint64_t, 8>& state, const unsigned char* block)
{
    Compress(state, block, SHA512RoundConstants, SHA512Shifts);
}

// Runs the compression over the padded message: a 1 bit, zeros, and the message length in
// bits as a big-endian number filling the last LengthBytes bytes of the final block.
template <typename T, size_t BlockSize, size_t LengthBytes, typename Compress>
std::string Digest(std::string_view data, std::array<T, 8> state, size_t digestSize, Compress compress)
{
    // Unsigned bytes matter to LoadBlock: a negative char would be sign-extended and set the upper
    // bits of the word.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t fullBlocks = data.size() / BlockSize;
    for (size_t i = 0; i < fullBlocks; ++i)
        compress(state, bytes + i * BlockSize);

    // Two blocks are enough for the longest ending, and the zero initialisation already supplies
    // the padding zeros.
    std::array<unsigned char, 2 * BlockSize> tail{};
    // At most BlockSize - 1, so the 0x80 marker always fits after the copied bytes. Empty data
    // gives 0 here and no full blocks, so its pointer is never read.
    size_t rest = data.size() - fullBlocks * BlockSize;
    for (size_t i = 0; i < rest; ++i)
        tail[i] = bytes[fullBlocks * BlockSize + i];
    tail[rest] = 0x80;
    // The marker and length field may need a second block. With 64-byte blocks and an 8-byte
    // length, 55 leftover bytes fill one block exactly (55 + 1 + 8), while 56 need two.
    size_t tailSize = rest + 1 + LengthBytes <= BlockSize ? BlockSize : 2 * BlockSize;
    // Messages here never reach 2^61 bytes, so the bit count fits in 64 bits; the upper bytes
    // of a 128-bit length field stay zero.
    uint64_t bitCount = static_cast<uint64_t>(data.size()) * 8;
    // Writes backwards from the end of the last block, lowest byte first: a 3-byte message has 24
    // bits, so its final byte is 0x18 and the seven before it are 0.
    for (size_t i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = static_cast<unsigned char>(bitCount >> (8 * i));
    for (size_t offset = 0; offset < tailSize; offset += BlockSize)
        compress(state, tail.data() + offset);

    std::string digest;
    digest.reserve(8 * sizeof(T));
    for (T word : state)
        for (size_t b = sizeof(T); b-- > 0;)
            digest += static_cast<char>((word >> (8 * b)) & 0xFF);
    // Cuts the eight serialised words to the digest's length; SHA-384 keeps the first 48 of 64
    // bytes.
    digest.resize(digestSize);
    return digest;
}

} // namespace

std::string TPDFSHA2::SHA256(std::string_view data)
{
    constexpr std::array<uint32_t, 8> initial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    return Digest<uint32_t, 64, 8>(data, initial, 32, CompressSHA256);
}

std::string TPDFSHA2::SHA384(std::string_view data)
{
    constexpr std::array<uint64_t, 8> initial = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                                 0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                                 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};
    // Shares blocks, rounds and padding with SHA512; the initial state and the cut to 48 bytes
    // make the difference.
    return Digest<uint64_t, 128, 16>(data, initial, 48, CompressSHA512);
}

std::string TPDFSHA2::SHA512(std::string_view data)
{
    constexpr std::array<uint64_t, 8> initial = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                                 0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                                 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
    return Digest<uint64_t, 128, 16>(data, initial, 64, CompressSHA512);
}

} // namespace quillan
