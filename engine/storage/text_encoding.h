// How the bytes of an XML text become the UTF-8 text that is parsed: by the encoding its
// declaration names (through iconv), else as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace glint {

struct TDecodedXmlText {
    enum class Form {
        Utf8,      // the bytes themselves are the text
        Converted, // the bytes were in another encoding; `converted` holds the text
        Invalid,   // UTF-8 was expected and the bytes are not: the text is empty
    };
    Form form = Form::Invalid;
    std::string converted;

    // The UTF-8 text to parse, given the bytes that were decoded.
    std::string_view Text(std::string_view bytes) const
    {
        return form == Form::Utf8 ? bytes : form == Form::Converted ? std::string_view(converted) : std::string_view();
    }
};

// When the text holds "<?" and after it "?>", that first processing instruction decides:
// when it is the XML declaration ("xml" in any case) and its encoding (default "utf-8") is
// not "utf-8" in any case, the bytes are converted from that encoding; an encoding iconv does
// not know stands for windows-1252. In every other case the bytes are taken as UTF-8, and
// bytes that are not well-formed UTF-8 give the empty text.
TDecodedXmlText DecodeXmlText(std::string_view bytes);

// The bytes converted from the named encoding to UTF-8; windows-1252 when iconv does not know
// the name. A byte sequence the encoding does not define becomes U+FFFD.
std::string ConvertToUtf8(std::string_view bytes, std::string_view encoding);

} // namespace glint
