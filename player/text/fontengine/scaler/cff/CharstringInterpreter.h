#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/GrowArray.h"
#include "player/text/fontengine/scaler/cff/CffFont.h"
#include "player/text/fontengine/scaler/cff/CharstringBuffer.h"
#include "player/text/fontengine/scaler/cff/CharstringPath.h"
#include "player/text/fontengine/scaler/cff/OperandStack.h"

namespace fontengine {

// Runs one glyph's Type 2 charstring into a path and reports its advance
// width (16.16, character space). Errors latch in the font's error word; the
// caller releases the glyph's buffer.
void runCharstring(CffFont* font, CharstringBuffer& glyph, CharstringPath& path, int32_t* width);

namespace charstringerror {
constexpr int32_t kStackAllocation = 0x02412C01;
constexpr int32_t kTokenBudget = 0x026A2C0F;
constexpr int32_t kTooDeep = 0x031F2C0F;
constexpr int32_t kGlobalSubroutine = 0x03322C0F;
constexpr int32_t kLocalSubroutine = 0x03382C0F;
constexpr int32_t kReturnAtTop = 0x03412C0F;
constexpr int32_t kAccentedEndchar = 0x054B2C0F;
constexpr int32_t kTooManyStems = 0x00742C0F;
constexpr int32_t kMissingOperand = 0x00BE3302;
} // namespace charstringerror

// The run's working state, one per glyph.
class CharstringInterpreter {
public:
    static constexpr int32_t kMaxDepth = 10;
    static constexpr int64_t kTokenBudget = 20000000;

    CharstringInterpreter(CffFont* font, CharstringPath& path);
    CharstringInterpreter(const CharstringInterpreter&) = delete;
    CharstringInterpreter& operator=(const CharstringInterpreter&) = delete;

    void run(CharstringBuffer& glyph, int32_t* width);

    // The hints as the run left them, for the glyph path's hinting.
    GrowArray<StemHint>& horizontalStems() { return m_hStems; }
    GrowArray<StemHint>& verticalStems() { return m_vStems; }
    const HintMask& hintMask() const { return m_mask; }

private:
    bool step();
    void readNumbers();
    void readNumber(uint32_t b0);
    void pushFixedNumber();
    bool applyOperator(uint32_t op);
    bool applyEscape(uint32_t op);

    int32_t operand(int32_t index);
    int32_t present(int32_t index) const;
    bool haveOperands(int32_t first, int32_t groupSize);
    void takeWidth(int32_t index);
    void addStems(GrowArray<StemHint>& stems);
    void readMask(bool counterMask);
    void callSubroutine(bool global);
    void endSubroutine();
    bool endChar();

    void move(int32_t dx, int32_t dy);
    void line(int32_t dx, int32_t dy);
    void curve(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t dx3, int32_t dy3);
    void rmoveto();
    void hvmoveto(bool horizontal);
    void rlineto(int32_t from, int32_t to);
    void alternatingLines(bool horizontal);
    void rrcurveto(int32_t from, int32_t to);
    void rcurveline();
    void rlinecurve();
    void vvhhcurveto(bool horizontal);
    void alternatingCurves(bool horizontal);
    void flex(const int8_t* deltaSlots, int32_t lastRule);

    CffFont* m_font;
    int32_t* m_error;
    CharstringPath& m_path;
    OperandStack* m_stack = nullptr;
    // Each buffer is set whole by the call that opens it: left unset here
    // rather than cleared for every glyph.
    union {
        CharstringBuffer m_buffers[kMaxDepth + 1];
    };
    int32_t m_depth = 0;
    GrowArray<StemHint>& m_hStems;
    GrowArray<StemHint>& m_vStems;
    HintMask m_mask;
    int32_t m_x = 0, m_y = 0;
    int32_t m_width = 0;
    bool m_haveWidth = false;
    int64_t m_tokens = 0;
};

} // namespace fontengine
