// The program's block cipher, of the XTEA family with its own mixing step, that enciphers the
// options, profile, high-score and engine data files, and the two text forms it is written in:
// the bytes unchanged, or hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace glint {

class TCipher {
public:
    virtual ~TCipher() = default;
    // direction: kEncipher or kDecipher; format: kRawFormat or kHexFormat. Any other
    // direction or format gives "".
    virtual std::string Code(std::string_view text, int direction, int format) const = 0;

    static constexpr int kEncipher = 0;
    static constexpr int kDecipher = 1;
    static constexpr int kRawFormat = 1;
    static constexpr int kHexFormat = 16;
};

class TCipher_Xtea : public TCipher {
public:
    // Key bytes past the 16th are ignored; a shorter key is padded with zero bytes.
    explicit TCipher_Xtea(std::string_view key);

    std::string Code(std::string_view text, int direction, int format) const override;

private:
    std::string m_key;
};

// Texts of any length: whole 8-byte blocks are enciphered on their own (no chaining), a tail
// of 1 to 7 bytes is masked with the last enciphered block, or in a text under 8 bytes with a
// pair derived from the key. The output has the input's length.
std::string XteaEncipherText(std::string_view text, std::string_view key);
std::string XteaDecipherText(std::string_view bytes, std::string_view key);

// The bytes-as-text form: the base form copies bytes unchanged.
class TStringFormat {
public:
    virtual ~TStringFormat() = default;
    virtual std::string Decode(std::string_view text) const;
    virtual std::string Encode(std::string_view bytes) const;
};

// Two upper-case hexadecimal digits per byte, high half first, nothing else. Decoding is
// lenient, as files read back with line breaks and may carry a "0x" or "$" prefix: letters
// are taken in either case, characters that are not digits are skipped, the first "X" or "$"
// starts the collection again, and a lone last digit is dropped.
class TStringFormat_HEX : public TStringFormat {
public:
    std::string Decode(std::string_view text) const override;
    std::string Encode(std::string_view bytes) const override;
};

} // namespace glint
