#include "engine/storage/cipher.h"

#include <array>
#include <cstring>

namespace glint {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;
constexpr uint32_t kDecipherStart = 0xC6EF3720u; // 32 * kDelta, modulo 2^32
constexpr int kCycles = 32;
constexpr std::size_t kBlockBytes = 8;

using Schedule = std::array<uint32_t, 4>;

Schedule MakeSchedule(std::string_view key)
{
    unsigned char bytes[16] = {};
    std::memcpy(bytes, key.data(), key.size() < 16 ? key.size() : 16);
    Schedule k{};
    for (int i = 0; i < 4; ++i) {
        const unsigned char* p = bytes + 4 * i;
        k[static_cast<std::size_t>(i)] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                         uint32_t(p[3]) << 24;
    }
    return k;
}

uint32_t LoadWord(const char* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap32(w);
#endif
    return w;
}

void StoreWord(char* p, uint32_t w)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap32(w);
#endif
    std::memcpy(p, &w, 4);
}

// The mixing step. NOTE: not the published XTEA: the key word and (z XOR sum) are added to the
// shift term rather than XORed with it; files already written decipher only with exactly this.
// V is a scalar word or a vector of words (one block per lane); sum and the key are scalars,
// shared by every lane.
template <class V>
inline void EncipherCycles(V& y, V& z, const Schedule& k)
{
    uint32_t sum = 0;
    for (int i = 0; i < kCycles; ++i) {
        y += k[sum & 3] + (((z << 4) ^ (z >> 5)) + (z ^ sum));
        sum += kDelta;
        z += k[(sum >> 11) & 3] + (((y << 4) ^ (y >> 5)) + (y ^ sum));
    }
}

template <class V>
inline void DecipherCycles(V& y, V& z, const Schedule& k)
{
    uint32_t sum = kDecipherStart;
    for (int i = 0; i < kCycles; ++i) {
        z -= k[(sum >> 11) & 3] + (((y << 4) ^ (y >> 5)) + (y ^ sum));
        sum -= kDelta;
        y -= k[sum & 3] + (((z << 4) ^ (z >> 5)) + (z ^ sum));
    }
}

// Blocks are independent, so groups of them run through the cycles side by side in vector
// lanes: 32 blocks per group, a vector wider than the machine's, which the compiler splits
// into independent parts that keep several chains of cycles in flight at once. This is what
// keeps a large enciphered file cheap to load (about four times the speed of one block after
// the other).
typedef uint32_t Lanes __attribute__((vector_size(128)));
constexpr std::size_t kGroupBlocks = sizeof(Lanes) / sizeof(uint32_t);

template <bool kEncipherDirection>
void CodeGroup(char* p, const Schedule& k)
{
    Lanes y, z;
    for (std::size_t j = 0; j < kGroupBlocks; ++j) {
        y[j] = LoadWord(p + kBlockBytes * j);
        z[j] = LoadWord(p + kBlockBytes * j + 4);
    }
    if constexpr (kEncipherDirection) {
        EncipherCycles(y, z, k);
    } else {
        DecipherCycles(y, z, k);
    }
    for (std::size_t j = 0; j < kGroupBlocks; ++j) {
        StoreWord(p + kBlockBytes * j, y[j]);
        StoreWord(p + kBlockBytes * j + 4, z[j]);
    }
}

template <bool kEncipherDirection>
std::string CodeText(std::string_view input, std::string_view key)
{
    const Schedule k = MakeSchedule(key);
    std::string out(input);
    const std::size_t blocks = out.size() / kBlockBytes;
    char* data = out.data();

    // The tail's mask is the last enciphered block: the output of the last block when
    // enciphering, its input when deciphering. Texts without a block use a key-derived pair.
    uint32_t maskY = k[0] ^ k[2] ^ kDelta;
    uint32_t maskZ = k[1] ^ k[3] ^ kDelta;
    if (blocks > 0 && !kEncipherDirection) {
        maskY = LoadWord(data + kBlockBytes * (blocks - 1));
        maskZ = LoadWord(data + kBlockBytes * (blocks - 1) + 4);
    }

    std::size_t b = 0;
    for (; b + kGroupBlocks <= blocks; b += kGroupBlocks) CodeGroup<kEncipherDirection>(data + kBlockBytes * b, k);
    for (; b < blocks; ++b) {
        char* p = data + kBlockBytes * b;
        uint32_t y = LoadWord(p);
        uint32_t z = LoadWord(p + 4);
        if constexpr (kEncipherDirection) {
            EncipherCycles(y, z, k);
        } else {
            DecipherCycles(y, z, k);
        }
        StoreWord(p, y);
        StoreWord(p + 4, z);
    }
    if (blocks > 0 && kEncipherDirection) {
        maskY = LoadWord(data + kBlockBytes * (blocks - 1));
        maskZ = LoadWord(data + kBlockBytes * (blocks - 1) + 4);
    }

    const std::size_t tail = out.size() % kBlockBytes;
    if (tail != 0) {
        char pad[kBlockBytes] = {};
        char* p = data + kBlockBytes * blocks;
        std::memcpy(pad, p, tail);
        StoreWord(pad, LoadWord(pad) ^ maskY);
        StoreWord(pad + 4, LoadWord(pad + 4) ^ maskZ);
        std::memcpy(p, pad, tail);
    }
    return out;
}

// Hexadecimal decoding classes: 0-15 digit values, then the prefix markers, then the rest.
constexpr unsigned char kMarker = 16;
constexpr unsigned char kSkip = 255;

constexpr std::array<unsigned char, 256> MakeDecodeTable()
{
    std::array<unsigned char, 256> table{};
    for (auto& v : table) v = kSkip;
    for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'A' + 10);
        table[static_cast<std::size_t>(c + 32)] = static_cast<unsigned char>(c - 'A' + 10);
    }
    table['X'] = table['x'] = table['$'] = kMarker;
    return table;
}

constexpr std::array<unsigned char, 256> kDecodeTable = MakeDecodeTable();
constexpr char kDigits[] = "0123456789ABCDEFX$";

} // namespace

std::string XteaEncipherText(std::string_view text, std::string_view key)
{
    return CodeText<true>(text, key);
}

std::string XteaDecipherText(std::string_view bytes, std::string_view key)
{
    return CodeText<false>(bytes, key);
}

TCipher_Xtea::TCipher_Xtea(std::string_view key) : m_key(key) {}

std::string TCipher_Xtea::Code(std::string_view text, int direction, int format) const
{
    static const TStringFormat rawFormat;
    static const TStringFormat_HEX hexFormat;
    const TStringFormat* form = nullptr;
    if (format == kRawFormat) form = &rawFormat;
    else if (format == kHexFormat) form = &hexFormat;
    if (form == nullptr) return {};

    if (direction == kEncipher) return form->Encode(XteaEncipherText(text, m_key));
    if (direction == kDecipher) return XteaDecipherText(form->Decode(text), m_key);
    return {};
}

std::string TStringFormat::Decode(std::string_view text) const { return std::string(text); }

std::string TStringFormat::Encode(std::string_view bytes) const { return std::string(bytes); }

std::string TStringFormat_HEX::Encode(std::string_view bytes) const
{
    std::string out(bytes.size() * 2, '\0');
    char* o = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *o++ = kDigits[b >> 4];
        *o++ = kDigits[b & 15];
    }
    return out;
}

std::string TStringFormat_HEX::Decode(std::string_view text) const
{
    std::string out(text.size() / 2, '\0');
    char* const begin = out.data();
    char* o = begin;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    bool restarted = false;
    int pending = -1; // high half waiting for its low half
    std::size_t i = 0;
    while (i < n) {
        // Fast path: two digits side by side with no half byte pending.
        if (pending < 0 && i + 1 < n) {
            const unsigned hi = kDecodeTable[s[i]];
            const unsigned lo = kDecodeTable[s[i + 1]];
            if ((hi | lo) < 16) {
                *o++ = static_cast<char>(hi << 4 | lo);
                i += 2;
                continue;
            }
        }
        const unsigned v = kDecodeTable[s[i++]];
        if (v < 16) {
            if (pending < 0) {
                pending = static_cast<int>(v);
            } else {
                *o++ = static_cast<char>(static_cast<unsigned>(pending) << 4 | v);
                pending = -1;
            }
        } else if (v == kMarker && !restarted) {
            restarted = true;
            o = begin;
            pending = -1;
        }
    }
    out.resize(static_cast<std::size_t>(o - begin));
    return out;
}

} // namespace glint
