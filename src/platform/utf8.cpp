/*
 * Checks UTF-8 and converts it to UTF-16 by walking the text with one shared decoder. Each step
 * moves on by the length the decoder reports, and a length of 0 marks bad bytes: the check stops
 * there, while the conversion puts in a replacement and goes on.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace keld {
namespace {

// One code point and the number of bytes it takes; `length` is 0 when the
// bytes there are not well-formed UTF-8.
struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

// `pos` must be less than the size of `text`, since the lead byte is read unchecked.
Decoded decode(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    // The smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t min;
    char32_t cp;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        min = 0x80;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        min = 0x800;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        min = 0x10000;
        cp = lead & 0x07;
    } else {
        return {};
    }
    if (text.size() - pos < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, length};
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = decode(text, pos).length;
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string units;
    // Enough for any input: one to three bytes give one unit, four give two.
    units.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        Decoded d = decode(text, pos);
        // Skipping just one byte keeps the loop moving and tries the next byte as a lead, so a
        // cut-off E2 82 gives two U+FFFD.
        if (d.length == 0) d = {0xFFFD, 1};
        pos += d.length;
        char32_t cp = d.codePoint;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
    }
    return units;
}

}  // namespace keld
