#pragma once

// Reads JSON text into script values: one parser per JSON.parse call, over
// a UTF-8 copy of the text. Every refusal is SyntaxError 1132; nesting is
// bounded by the core's stack check.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class String;
class Toplevel;
class VmCore;

class JsonParser {
public:
    JsonParser(Toplevel* toplevel, String* text);

    // One value and nothing after it but blanks.
    Atom parseText();

private:
    // The current token: 0 at the end, a punctuation byte, '"' for a
    // string, '0' for a number, 'n', 't', 'f' for the literals.
    void nextToken();
    Atom parseValue();
    Atom parseArray();
    Atom parseObject();
    void scanString();
    void scanNumber();
    // One or more digits.
    void scanDigits();
    void scanLiteral(const char* rest, char token);
    String* decoded(uint32_t start, uint32_t end) const;
    String* append(String* text, String* piece) const;
    [[noreturn]] void fail() const;

    Toplevel* const m_toplevel;
    VmCore* const m_core;
    String* const m_source;
    // Set while every byte so far was ASCII: byte offsets are then offsets
    // into the source, and a token's text is a substring of it.
    bool m_asciiOnly = true;
    const uint8_t* m_bytes = nullptr;
    uint32_t m_length = 0;
    uint32_t m_position = 0;
    char m_token = 0;
    // The text of the last string or number token.
    String* m_value = nullptr;
};

} // namespace razuvez
