/*
 * Reads the tokens of one statement from left to right and turns them into numbers, colours,
 * strings and the larger SWF records. Every read goes through next or accept, which move the
 * shared position m_at; the nextIs tests only look. The record readers are built from the small
 * ones: fixed leading values are read in order, then a loop accepts optional keywords until it
 * meets one it does not know and leaves that for the caller. Errors go through fail, which throws
 * with the file and the statement's line, so code after a failed check never runs.
 */
#include "tools/swf/StatementReader.h"

#include <algorithm>
#include <cmath>

#include "tools/swf/DescriptionError.h"
#include "tools/swf/RecordSink.h"

namespace swfbuild {

namespace {

const char* kindName(DescriptionToken::Kind kind)
{
    switch (kind) {
    case DescriptionToken::Kind::Word:
        return "a word";
    case DescriptionToken::Kind::Number:
        return "a number";
    case DescriptionToken::Kind::String:
        return "a string";
    case DescriptionToken::Kind::Color:
        return "a colour";
    case DescriptionToken::Kind::Hex:
        return "hex bytes";
    }
    // Reached only for a value outside the enumerators.
    return "a token";
}

// Expects two hex digits at `at`: "ff8000" at 2 gives 0x80, or 128.
uint8_t hexByte(const std::string& digits, size_t at)
{
    return static_cast<uint8_t>(std::stoul(digits.substr(at, 2), nullptr, 16));
}

}

// Must not return: callers go on to use the token they have just checked, and next would index
// past the end.
void StatementReader::fail(const std::string& message) const
{
    throw DescriptionError(m_file, m_statement.line, message);
}

// `what` names the expected item for the error at the end of the statement. The reference points
// into m_statement, and the token is already consumed when the caller checks its kind.
const DescriptionToken& StatementReader::next(std::string_view what)
{
    if (done())
        fail("missing " + std::string(what));
    return m_statement.tokens[m_at++];
}

// Tests the kind as well as the text, so a quoted string that spells a keyword is not taken for
// one.
bool StatementReader::nextIsWord(std::string_view word) const
{
    return !done() && peek().kind == DescriptionToken::Kind::Word && peek().text == word;
}

bool StatementReader::nextIsOneOf(std::initializer_list<std::string_view> words) const
{
    return std::any_of(words.begin(), words.end(), [this](std::string_view w) { return nextIsWord(w); });
}

bool StatementReader::accept(std::string_view word)
{
    if (!nextIsWord(word))
        return false;
    ++m_at;
    return true;
}

void StatementReader::expect(std::string_view word)
{
    // A failed accept consumes nothing, so peek still shows the offending token.
    if (!accept(word))
        fail("expected " + std::string(word) + (done() ? "" : ", found " + peek().text));
}

std::string StatementReader::word()
{
    const DescriptionToken& token = next("a word");
    if (token.kind != DescriptionToken::Kind::Word)
        fail("expected a word, found " + std::string(kindName(token.kind)) + " " + token.text);
    return token.text;
}

// Catches what the keyword loops leave behind, such as a misspelt option, which would otherwise be
// ignored silently.
void StatementReader::expectEnd()
{
    if (!done())
        fail("unknown element " + peek().text);
}

// Both bounds are inclusive. A number given in pixels is refused, since only twips converts that
// unit.
int64_t StatementReader::integer(int64_t min, int64_t max)
{
    const DescriptionToken& token = next("a number");
    if (token.kind != DescriptionToken::Kind::Number || !token.integral || token.pixels)
        fail("expected an integer, found " + token.text);
    const auto value = static_cast<int64_t>(token.number);
    if (value < min || value > max)
        fail(token.text + " is outside " + std::to_string(min) + ".." + std::to_string(max));
    return value;
}

double StatementReader::number()
{
    const DescriptionToken& token = next("a number");
    if (token.kind != DescriptionToken::Kind::Number || token.pixels)
        fail("expected a number, found " + token.text);
    return token.number;
}

int32_t StatementReader::twips()
{
    const DescriptionToken& token = next("a coordinate");
    if (token.kind != DescriptionToken::Kind::Number)
        fail("expected a coordinate, found " + token.text);
    // A pixel is 20 twips, so 1.5 pixels become 30, while 0.33 pixels would be 6.6 and fail below
    // instead of being rounded.
    const double value = token.pixels ? token.number * 20 : token.number;
    if (value != std::floor(value))
        fail(token.text + " is not a whole number of twips");
    // Values up to this limit fit in 31 signed bits, the largest size that rect and matrix accept
    // for their bit counts.
    if (std::abs(value) > 0x3fffffff)
        fail(token.text + " is too large a coordinate");
    return static_cast<int32_t>(value);
}

// 16.16 fixed point, rounded to the nearest step: 1.5 becomes 98304.
int32_t StatementReader::fixed16()
{
    return static_cast<int32_t>(std::lround(number() * 65536));
}

// 8.8 fixed point: 1.5 becomes 384.
int16_t StatementReader::fixed8()
{
    return static_cast<int16_t>(std::lround(number() * 256));
}

Rgba StatementReader::color()
{
    const DescriptionToken& token = next("a colour");
    if (token.kind != DescriptionToken::Kind::Color)
        fail("expected a colour #RRGGBB or #RRGGBBAA, found " + token.text);
    // The token text holds the digits without the #. Six digits mean an opaque colour; eight carry
    // the alpha last.
    Rgba color{hexByte(token.text, 0), hexByte(token.text, 2), hexByte(token.text, 4), 255};
    if (token.text.size() == 8)
        color.a = hexByte(token.text, 6);
    return color;
}

std::string StatementReader::string()
{
    const DescriptionToken& token = next("a string");
    if (token.kind != DescriptionToken::Kind::String)
        fail("expected a string, found " + token.text);
    return token.text;
}

std::vector<uint8_t> StatementReader::bytes()
{
    const DescriptionToken& token = next("hex bytes");
    if (token.kind != DescriptionToken::Kind::Hex)
        fail("expected hex:..., found " + token.text);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < token.text.size(); i += 2)
        out.push_back(hexByte(token.text, i));
    return out;
}

// Settles a field size: the needed size when none is given, otherwise the given one, which may be
// larger than needed but not smaller. The readers below call it for the check alone and ignore the
// result.
int StatementReader::given(std::optional<int> bits, int needed, const char* what) const
{
    if (bits && *bits < needed)
        fail(std::string(what) + " needs " + std::to_string(needed) + " bits, " + std::to_string(*bits) + " given");
    return bits.value_or(needed);
}

// The order is xmin, xmax, ymin, ymax, not two corner points. With an xmax of 11000, which takes
// 15 signed bits, `bits 14` fails and `bits 15` passes.
Rect StatementReader::rect()
{
    Rect rect{};
    rect.xmin = twips();
    rect.xmax = twips();
    rect.ymin = twips();
    rect.ymax = twips();
    if (accept("bits")) {
        rect.bits = static_cast<int>(integer(0, 31));
        given(rect.bits, std::max({signedBits(rect.xmin), signedBits(rect.xmax), signedBits(rect.ymin), signedBits(rect.ymax)}), "the RECT");
    }
    return rect;
}

Matrix StatementReader::matrix()
{
    Matrix matrix;
    while (!done()) {
        if (accept("translate")) {
            matrix.tx = twips();
            matrix.ty = twips();
        } else if (accept("scale")) {
            // Reading the first value into a variable fixes the order of the two reads.
            const int32_t x = fixed16();
            matrix.scale = {{x, fixed16()}};
        } else if (accept("rotate")) {
            const int32_t r0 = fixed16();
            matrix.rotate = {{r0, fixed16()}};
        } else if (accept("matrix_bits")) {
            // The sizes are checked against the parts read so far, so matrix_bits belongs after
            // translate, scale and rotate.
            matrix.scaleBits = static_cast<int>(integer(0, 31));
            matrix.rotateBits = static_cast<int>(integer(0, 31));
            matrix.translateBits = static_cast<int>(integer(0, 31));
            if (matrix.scale)
                given(matrix.scaleBits, std::max(signedBits(matrix.scale->first), signedBits(matrix.scale->second)), "the matrix scale");
            if (matrix.rotate)
                given(matrix.rotateBits, std::max(signedBits(matrix.rotate->first), signedBits(matrix.rotate->second)), "the matrix rotation");
            given(matrix.translateBits, std::max(signedBits(matrix.tx), signedBits(matrix.ty)), "the matrix translation");
        } else {
            break;
        }
    }
    return matrix;
}

ColorTransform StatementReader::colorTransform(bool withAlpha)
{
    ColorTransform cxform;
    auto terms = [&]() {
        // The terms are raw 8.8 integers, so 256 is a factor of one and 128 halves. Without alpha
        // only three are read and the fourth keeps this default.
        std::array<int16_t, 4> values{256, 256, 256, 256};
        for (size_t i = 0; i < (withAlpha ? 4u : 3u); ++i)
            values[i] = static_cast<int16_t>(integer(-0x8000, 0x7fff));
        return values;
    };
    while (!done()) {
        if (accept("mult")) {
            cxform.mult = terms();
        } else if (accept("add")) {
            std::array<int16_t, 4> values = terms();
            // The default of 256 is neutral for a factor but not for an added term, so an unread
            // alpha has to become 0.
            if (!withAlpha)
                values[3] = 0;
            cxform.add = values;
        } else if (accept("cxform_bits")) {
            cxform.bits = static_cast<int>(integer(0, 15));
            int needed = 0;
            // An absent array is a null pointer here, and the inner loop skips it. Alpha counts
            // towards the size only when it was read. As with matrix_bits, terms that follow are
            // not covered.
            for (const auto* values : {cxform.mult ? &*cxform.mult : nullptr, cxform.add ? &*cxform.add : nullptr}) {
                for (size_t i = 0; values && i < (withAlpha ? 4u : 3u); ++i)
                    needed = std::max(needed, signedBits((*values)[i]));
            }
            given(cxform.bits, needed, "the colour transform");
        } else {
            break;
        }
    }
    return cxform;
}

// Options are accepted for any kind without checking that the kind uses them; only the matrix
// sizes are verified at the end. Repeated `stop` and `values` options append, while other repeated
// values replace the earlier ones.
Filter StatementReader::filter()
{
    static const std::pair<std::string_view, uint8_t> kKinds[] = {{"drop_shadow", 0}, {"blur", 1}, {"glow", 2}, {"bevel", 3},
                                                                 {"gradient_glow", 4}, {"convolution", 5}, {"color_matrix", 6},
                                                                 {"gradient_bevel", 7}};
    Filter filter;
    const std::string kind = word();
    // A raw filter is an id and its bytes, returned as they are, so no option or size check
    // applies.
    if (kind == "raw") {
        filter.id = u8();
        filter.raw = bytes();
        return filter;
    }
    const auto* found = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return k.first == kind; });
    if (found == std::end(kKinds))
        fail("unknown filter " + kind);
    filter.id = found->second;
    // Compositing is on unless no_composite turns it off.
    filter.composite = true;
    while (!done()) {
        if (accept("color")) {
            filter.color = color();
        } else if (accept("color2")) {
            filter.color2 = color();
        } else if (accept("blur_xy")) {
            filter.blurX = static_cast<uint32_t>(fixed16());
            filter.blurY = static_cast<uint32_t>(fixed16());
        } else if (accept("angle")) {
            filter.angle = fixed16();
        } else if (accept("distance")) {
            filter.distance = fixed16();
        } else if (accept("strength")) {
            // An 8.8 number: strength 1 is stored as 256.
            filter.strength = static_cast<uint16_t>(fixed8());
        } else if (accept("passes")) {
            filter.passes = static_cast<uint8_t>(integer(0, 31));
        } else if (accept("inner")) {
            filter.inner = true;
        } else if (accept("knockout")) {
            filter.knockout = true;
        } else if (accept("no_composite")) {
            filter.composite = false;
        } else if (accept("on_top")) {
            filter.onTop = true;
        } else if (accept("stop")) {
            // The colour is read before its ratio, in the order they are written.
            const Rgba c = color();
            filter.gradient.push_back({c, u8()});
        } else if (accept("matrix_size")) {
            filter.matrixX = u8();
            filter.matrixY = u8();
        } else if (accept("divisor")) {
            filter.divisor = static_cast<float>(number());
        } else if (accept("bias")) {
            filter.bias = static_cast<float>(number());
        } else if (accept("values")) {
            while (nextIsNumber())
                filter.matrix.push_back(static_cast<float>(number()));
        } else if (accept("default_color")) {
            filter.defaultColor = color();
        } else if (accept("preserve_alpha")) {
            filter.preserveAlpha = true;
        } else if (accept("clamp")) {
            filter.clamp = true;
        } else {
            break;
        }
    }
    if (filter.id == 6 && filter.matrix.size() != 20)
        fail("a colour matrix has 20 values");
    // matrix_size may come before or after `values`, because the product is compared only once all
    // options are read: 3 by 3 needs nine values.
    if (filter.id == 5 && filter.matrix.size() != size_t{filter.matrixX} * filter.matrixY)
        fail("a convolution matrix has matrix_size values");
    return filter;
}

SoundInfo StatementReader::soundInfo()
{
    SoundInfo info;
    while (!done()) {
        if (accept("stop")) {
            info.stop = true;
        } else if (accept("no_multiple")) {
            info.noMultiple = true;
        } else if (accept("in")) {
            info.inPoint = u32();
        } else if (accept("out")) {
            info.outPoint = u32();
        } else if (accept("loops")) {
            info.loops = u16();
        } else if (accept("envelope")) {
            // An envelope without points is still present, unlike one that was never given. A
            // second `envelope` starts again from empty.
            info.envelope.emplace();
            // Only the first number of each point is tested here; the other two are then required.
            // `0 32768 32768 44100 0 0` makes two points.
            while (nextIsNumber()) {
                SoundEnvelopePoint point;
                point.position = u32();
                point.left = u16();
                point.right = u16();
                info.envelope->push_back(point);
            }
        } else {
            break;
        }
    }
    return info;
}

// Takes either one string or a run of numbers: "AB" gives the same codes as 65 66. With neither,
// the result is empty and nothing is consumed.
std::vector<uint16_t> StatementReader::codes()
{
    std::vector<uint16_t> codes;
    if (!done() && peek().kind == DescriptionToken::Kind::String) {
        // Unsigned, so that bytes from 0x80 up reach the test below as large values and not as
        // negative ones.
        for (unsigned char c : string()) {
            if (c >= 0x80)
                fail("character sets are given as ASCII text or as numbers");
            codes.push_back(c);
        }
        return codes;
    }
    while (nextIsNumber())
        codes.push_back(u16());
    return codes;
}

}
