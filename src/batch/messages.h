// Texts from the input as messages show them: readable, harmless on a terminal, short.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The longest part of an echoed text that a message shows, in characters.
constexpr std::size_t shown_length = 40;

// `text` with control characters (C0, DEL, C1) and the bytes of invalid UTF-8 written as
// \xNN, cut after `length` characters with "..." to say so.
std::string shown(std::string_view text, std::size_t length = shown_length);
