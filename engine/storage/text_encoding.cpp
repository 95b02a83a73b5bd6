/*
 * Decides which encoding the bytes of an XML text are in and turns them into UTF-8 where needed.
 * DecodeXmlText looks for the first processing instruction, has its declaration parsed, and either
 * converts the bytes through iconv or only checks that they are well-formed UTF-8. Text that is
 * already UTF-8 is not copied: the result just says that the caller's own bytes are the text.
 */
#include "engine/storage/text_encoding.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <optional>

#include "engine/foundation/text.h"
#include "engine/foundation/utf.h"

namespace glint {

namespace {

constexpr char kFallbackEncoding[] = "WINDOWS-1252";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding a declaration names: nothing when it is not the XML declaration or does not
// parse as name="value" pairs; "utf-8" when it names none.
std::optional<std::string> DeclaredEncoding(std::string_view body)
{
    std::size_t i = 0;
    while (i < body.size() && !IsSpace(body[i])) ++i;
    // The whole target name has to match, so "xml-stylesheet" does not count as the declaration.
    if (!SameTextAscii(body.substr(0, i), "xml")) return std::nullopt;
    std::string encoding = "utf-8";
    // Each round consumes one name="value" pair: after xml, version="1.0" is skipped over and
    // encoding='koi8-r' sets the result. One malformed pair rejects the whole declaration, even
    // when the encoding was already read.
    for (;;) {
        while (i < body.size() && IsSpace(body[i])) ++i;
        if (i == body.size()) return encoding;
        const std::size_t nameStart = i;
        while (i < body.size() && !IsSpace(body[i]) && body[i] != '=') ++i;
        const std::string_view name = body.substr(nameStart, i - nameStart);
        while (i < body.size() && IsSpace(body[i])) ++i;
        if (name.empty() || i == body.size() || body[i] != '=') return std::nullopt;
        ++i;
        while (i < body.size() && IsSpace(body[i])) ++i;
        if (i == body.size() || (body[i] != '"' && body[i] != '\'')) return std::nullopt;
        const char quote = body[i++];
        const std::size_t close = body.find(quote, i);
        if (close == std::string_view::npos) return std::nullopt;
        // The attribute name is compared exactly, unlike the target; if it is repeated, the last
        // one counts.
        if (name == "encoding") encoding = std::string(body.substr(i, close - i));
        i = close + 1;
    }
}

// Only plain charset names reach iconv: no paths, no "//" conversion suffixes.
bool IsPlainEncodingName(std::string_view name)
{
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.' || c == ':';
        if (!ok) return false;
    }
    return true;
}

// IsWellFormedUtf8 with a fast path over runs of ASCII, which is most of any XML text; each
// other sequence is handed to IsWellFormedUtf8 on its own.
bool IsWellFormedUtf8Quickly(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        if (end - p >= 8) {
            // Loaded with memcpy because p need not be aligned for a 64-bit read. Bytes of ASCII
            // have their top bit clear, so one mask tests eight of them.
            uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(*p);
        std::size_t length = 1;
        if (lead >= 0x80) {
            // The high bits of the lead byte give the sequence length: 0xE2 means 3 bytes. A
            // continuation byte standing alone, such as 0x82, fits no pattern and fails the text.
            if ((lead & 0xE0) == 0xC0) length = 2;
            else if ((lead & 0xF0) == 0xE0) length = 3;
            else if ((lead & 0xF8) == 0xF0) length = 4;
            else return false;
            // A sequence cut off by the end of the text fails here, before a view could reach past
            // the end.
            if (static_cast<std::size_t>(end - p) < length) return false;
            if (!IsWellFormedUtf8(std::string_view(p, length))) return false;
        }
        p += length;
    }
    return true;
}

} // namespace

std::string ConvertToUtf8(std::string_view bytes, std::string_view encoding)
{
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    // The name is copied because iconv_open needs a terminated string, which a view does not
    // promise.
    if (IsPlainEncodingName(encoding)) cd = iconv_open("UTF-8", std::string(encoding).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-8", kFallbackEncoding);
    std::string out;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No conversion tables installed at all: the low half of windows-1252 is Latin-1.
        for (const char c : bytes) AppendCodePointUtf8(out, static_cast<unsigned char>(c));
        return out;
    }
    // A first guess at the output size; when it is too small, iconv stops with E2BIG and the loop
    // enlarges it.
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t used = 0;
    while (inLeft > 0) {
        char* o = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t result = iconv(cd, &in, &inLeft, &o, &outLeft);
        // Taken on errors too: iconv has already written what it converted and moved in and inLeft
        // to the first byte it did not take, so the next round resumes there without loss.
        used = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else if (errno == EILSEQ) {
            // Cut to the converted part so that U+FFFD lands right behind it. Then one input byte
            // is skipped and conversion goes on, so each undefined byte costs one replacement
            // character.
            out.resize(used);
            AppendCodePointUtf8(out, 0xFFFD);
            used = out.size();
            out.resize(used + inLeft * 2 + 16);
            ++in;
            --inLeft;
        } else { // EINVAL: an incomplete sequence at the end
            out.resize(used);
            AppendCodePointUtf8(out, 0xFFFD);
            used = out.size();
            break;
        }
    }
    iconv_close(cd);
    // Drops the spare room at the end of the buffer.
    out.resize(used);
    return out;
}

TDecodedXmlText DecodeXmlText(std::string_view bytes)
{
    const std::size_t open = bytes.find("<?");
    if (open != std::string_view::npos) {
        const std::size_t close = bytes.find("?>", open + 2);
        if (close != std::string_view::npos) {
            const std::optional<std::string> encoding = DeclaredEncoding(bytes.substr(open + 2, close - open - 2));
            if (encoding && !SameTextAscii(*encoding, "utf-8")) {
                return {TDecodedXmlText::Form::Converted, ConvertToUtf8(bytes, *encoding)};
            }
        }
    }
    // No text is copied into the result, so TDecodedXmlText::Text has to be given these same bytes
    // while they are still alive.
    return {IsWellFormedUtf8Quickly(bytes) ? TDecodedXmlText::Form::Utf8 : TDecodedXmlText::Form::Invalid, {}};
}

} // namespace glint
