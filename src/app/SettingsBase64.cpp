/*
 * Turns raw bytes into base64 text and back, three bytes to four characters. Both directions
 * gather a group in a 24-bit number, first byte highest, and decoding gives up on the whole text
 * at the first bad character.
 */
#include "app/SettingsBase64.h"

#include <algorithm>

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

std::string encodeBase64(const std::string& bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned bits = 0;
        for (std::size_t k = 0; k < 3; ++k)
            bits = bits << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes need n + 1 letters, the rest is padding: the single byte "M" becomes "TQ==".
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? alphabet[(bits >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

std::optional<std::string> decodeBase64(const std::string& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::size_t padding = 0;
        // Padding counts only in the last group; elsewhere '=' reaches sextet, which returns -1.
        if (last)
            padding = text[i + 3] != '=' ? 0 : text[i + 2] == '=' ? 2 : 1;
        unsigned bits = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int v = k < 4 - padding ? sextet(text[i + k]) : 0;
            if (v < 0)
                return std::nullopt;
            bits = bits << 6 | static_cast<unsigned>(v);
        }
        // Each padding character stands for one byte fewer; the cast keeps the low 8 bits.
        for (std::size_t k = 0; k < 3 - padding; ++k)
            bytes += static_cast<char>(bits >> (16 - 8 * k));
    }
    return bytes;
}
