// Texts from the input as messages show them: readable, harmless on a terminal, short.
#include "batch/messages.h"

#include <cstdint>
#include <cstdio>

namespace {

void escape(std::string& out, unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    out += text;
}

// The length of the valid UTF-8 sequence at the start of `text`, 0 for none.
std::size_t sequence_length(std::string_view text, std::uint32_t& code) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = b(0);
    std::size_t length;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (b(i) & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string shown(std::string_view text, std::size_t length) {
    std::string out;
    std::size_t characters = 0;
    while (!text.empty()) {
        if (characters == length) {
            out += "...";
            break;
        }
        std::uint32_t code = 0;
        const std::size_t bytes = sequence_length(text, code);
        if (bytes == 0) {
            escape(out, static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
        } else {
            if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
                for (std::size_t i = 0; i < bytes; ++i)
                    escape(out, static_cast<unsigned char>(text[i]));
            } else {
                out.append(text.substr(0, bytes));
            }
            text.remove_prefix(bytes);
        }
        ++characters;
    }
    return out;
}
