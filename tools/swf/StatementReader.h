#pragma once

// Reads the tokens of one description statement in order: plain values
// (numbers, twips, colours, strings, bytes) and the shared records (RECT,
// MATRIX, colour transform, fill style, filter, SOUNDINFO). Every failure
// throws DescriptionError at the statement's line.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tools/swf/DescriptionLexer.h"
#include "tools/swf/SwfRecords.h"

namespace swfbuild {

class StatementReader {
public:
    StatementReader(std::string_view file, const DescriptionStatement& statement) : m_file(file), m_statement(statement) {}

    int line() const { return m_statement.line; }
    bool done() const { return m_at >= m_statement.tokens.size(); }
    bool nextIsNumber() const { return !done() && peek().kind == DescriptionToken::Kind::Number; }
    bool nextIsBytes() const { return !done() && peek().kind == DescriptionToken::Kind::Hex; }
    bool nextIsWord(std::string_view word) const;
    bool nextIsOneOf(std::initializer_list<std::string_view> words) const;
    // Consumes the word when it comes next.
    bool accept(std::string_view word);
    void expect(std::string_view word);
    std::string word();
    // What a statement may hold no more of.
    void expectEnd();

    int64_t integer(int64_t min, int64_t max);
    uint8_t u8() { return static_cast<uint8_t>(integer(0, 0xff)); }
    uint16_t u16() { return static_cast<uint16_t>(integer(0, 0xffff)); }
    uint32_t u32() { return static_cast<uint32_t>(integer(0, 0xffffffff)); }
    int16_t s16() { return static_cast<int16_t>(integer(-0x8000, 0x7fff)); }
    double number();
    // Twips; a number with "px" is pixels.
    int32_t twips();
    // 16.16 and 8.8 fixed point from a decimal.
    int32_t fixed16();
    int16_t fixed8();
    Rgba color();
    std::string string();
    std::vector<uint8_t> bytes();

    // x0 x1 y0 y1 [bits n]
    Rect rect();
    // [translate x y] [scale sx sy] [rotate r0 r1] [bits s r t]
    Matrix matrix();
    // [mult r g b [a]] [add r g b [a]] [bits n]
    ColorTransform colorTransform(bool withAlpha);
    Filter filter();
    SoundInfo soundInfo();
    std::vector<uint16_t> codes();

    [[noreturn]] void fail(const std::string& message) const;

private:
    const DescriptionToken& peek() const { return m_statement.tokens[m_at]; }
    const DescriptionToken& next(std::string_view what);
    int given(std::optional<int> bits, int needed, const char* what) const;

    std::string_view m_file;
    const DescriptionStatement& m_statement;
    size_t m_at = 0;
};

}
