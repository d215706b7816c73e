#pragma once
// What a phrase typed into words.txt may hold to be said, and how it is shown
// back to the user. Header-only: the engines' libraries use it without
// linking the rest of the speech layer.
#include <string>
#include <string_view>

namespace qm {

// A control byte other than the blanks that separate words (tab, line feed,
// vertical tab, form feed, carriage return): NUL, the other C0 bytes and DEL.
// No word anyone says holds one, and a NUL cuts a text short wherever a
// library takes it as a C string, so that "open\0the" would pass for "open".
inline bool IsStrayControl(unsigned char c) { return (c < 0x20 && !(c >= '\t' && c <= '\r')) || c == 0x7f; }

inline bool HoldsStrayControl(std::string_view text)
{
    for (char c : text)
        if (IsStrayControl(static_cast<unsigned char>(c)))
            return true;
    return false;
}

// The text with each stray control byte written as \xNN, so that a message
// names the phrase whole: a message box would end its text at a NUL.
inline std::string ShownText(std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (IsStrayControl(b)) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace qm
