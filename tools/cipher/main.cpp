// glintmarsh-cipher enc|dec KEY [--raw]
//   enc: bytes on standard input, the hexadecimal text of their encipherment on standard output
//   dec: a hexadecimal text on standard input, the deciphered bytes on standard output
//   --raw: the enciphered side is raw bytes instead of hexadecimal text
// Exit status 0 on success, 1 when reading or writing fails, 2 for bad usage.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/storage/cipher.h"

namespace {

constexpr char kUsage[] = "usage: glintmarsh-cipher enc|dec KEY [--raw]\n"
                          "  enc: enciphers standard input, writes hexadecimal text (raw bytes with --raw)\n"
                          "  dec: deciphers hexadecimal text (raw bytes with --raw) from standard input\n";

int Usage(const char* problem)
{
    std::fprintf(stderr, "glintmarsh-cipher: %s\n%s", problem, kUsage);
    return 2;
}

bool ReadAll(std::FILE* in, std::string& out)
{
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) out.append(buffer, n);
    return !std::ferror(in);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) return Usage("expected a direction and a key");
    const std::string_view direction = argv[1];
    int code;
    if (direction == "enc") code = glint::TCipher::kEncipher;
    else if (direction == "dec") code = glint::TCipher::kDecipher;
    else return Usage("the direction is enc or dec");
    int format = glint::TCipher::kHexFormat;
    if (argc == 4) {
        if (std::strcmp(argv[3], "--raw") != 0) return Usage("the only option is --raw, after the key");
        format = glint::TCipher::kRawFormat;
    }

    std::string input;
    if (!ReadAll(stdin, input)) {
        std::fprintf(stderr, "glintmarsh-cipher: cannot read standard input\n");
        return 1;
    }
    const std::string output = glint::TCipher_Xtea(argv[2]).Code(input, code, format);
    if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "glintmarsh-cipher: cannot write standard output\n");
        return 1;
    }
    return 0;
}
