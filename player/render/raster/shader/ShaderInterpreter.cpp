/*
 * Runs a shader program over an image area, row by row, on registers of up to four lanes, one
 * pixel to a lane. runShaderProgram checks the slots, loads the constants once, then alternates
 * interpretRow and stepRow; within a row the program repeats until its advances reach the end.
 * Slot coordinates live in the register file while image pointers live in the streams, and both
 * must move together. Conditionals are run lane by lane by rewinding to the outermost if. An
 * instruction that fails ends its row, not the run.
 */
#include "player/render/raster/shader/ShaderInterpreter.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "vm/core/MathUtils.h"

namespace coreplayer {

namespace {

constexpr std::array<float, ShaderProgram::kConstantRegisters> kConstants = {
    0.003921569f, 256.0f, 255.0f, 1.0f, -1.0f, 0.5f, 3.0f, 8388608.0f};

float asFloat(uint32_t bits) { return std::bit_cast<float>(bits); }
uint32_t asBits(float value) { return std::bit_cast<uint32_t>(value); }

float power(float base, float exponent) { return float(razuvez::MathUtils::power(base, exponent)); }

inline float floatUnary(uint8_t opcode, float a)
{
    switch (opcode) {
    case kShaderRcp: return 1.0f / a;
    case kShaderSin: return float(std::sin(double(a)));
    case kShaderCos: return float(std::cos(double(a)));
    case kShaderTan: return float(std::tan(double(a)));
    case kShaderAsin: return float(std::asin(double(a)));
    case kShaderAcos: return float(std::acos(double(a)));
    case kShaderAtan: return float(std::atan(double(a)));
    case kShaderSign: return a > 0.0f ? 1.0f : a < 0.0f ? -1.0f : 0.0f;
    case kShaderSqrt: return std::sqrt(a);
    case kShaderRsqrt: return 1.0f / std::sqrt(a);
    case kShaderExp: return std::exp(a);
    case kShaderExp2: return power(2.0f, a);
    case kShaderLog: return std::log(a);
    case kShaderLog2: return std::log(a) / 0.6931472f;
    case kShaderFloor: return std::floor(a);
    case kShaderCeil: return std::ceil(a);
    case kShaderFract: return a - std::floor(a);
    default: return a;
    }
}

// Two-operand results are B op A.
inline float floatBinary(uint8_t opcode, float b, float a)
{
    switch (opcode) {
    case kShaderAdd: return b + a;
    case kShaderSub: return b - a;
    case kShaderMul: return b * a;
    case kShaderDiv: return b / a;
    // With a NaN on either side the comparison fails and A is the result, here and in the maximum.
    case kShaderMin: return b < a ? b : a;
    case kShaderMax: return b > a ? b : a;
    // The result takes the divisor's sign: -1 mod 3 is -1 - 3 * -1 = 2.
    case kShaderMod: return b - a * std::floor(b / a);
    case kShaderPow: return power(b, a);
    case kShaderStep: return b < a ? 0.0f : 1.0f;
    case kShaderAtan2: return float(std::atan2(double(b), double(a)));
    default: return 0.0f;
    }
}

// Gives the integers 0 and 1, not floats, which is the form select and beginIf test.
inline uint32_t floatCompare(uint8_t opcode, float b, float a)
{
    switch (opcode) {
    case kShaderEqual: return b == a;
    case kShaderNotEqual: return b != a;
    case kShaderLessThan: return b < a;
    default: return b <= a;
    }
}

// Integers wrap; division by 0 gives 0 and by -1 the negation, the one
// quotient that could overflow.
inline uint32_t integerBinary(uint8_t opcode, uint32_t b, uint32_t a)
{
    const int32_t sb = int32_t(b), sa = int32_t(a);
    switch (opcode) {
    case kShaderIntAdd: return b + a;
    case kShaderIntSub: return b - a;
    case kShaderIntMul: return b * a;
    case kShaderIntDiv: return sa == 0 ? 0 : sa == -1 ? 0u - b : uint32_t(sb / sa);
    case kShaderOr: return b | a;
    case kShaderAnd: return b & a;
    case kShaderXor: return b ^ a;
    case kShaderIntEqual: return sb == sa;
    case kShaderIntNotEqual: return sb != sa;
    case kShaderIntLessThan: return sb < sa;
    default: return sb <= sa;
    }
}

} // namespace

// The register file is sized through m_program because the argument has been moved from, so
// m_program must be declared before m_registers. m_bands[0] points at this object, which therefore
// has to stay where it was made.
ShaderInterpreter::ShaderInterpreter(std::shared_ptr<const ShaderProgram> program)
    : m_program(std::move(program))
    , m_registers(m_program->registerCount(), ShaderRegister{})
{
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        setSlotValue(slot, kOffsetX, -0.5f);
        setSlotValue(slot, kOffsetY, -0.5f);
    }
    m_bands[0] = this;
}

uint32_t& ShaderInterpreter::slotWord(int32_t slot, uint32_t word)
{
    // Slot words lie four to a register: word 6 of slot 0 is byte 24, so register 1 of the slot
    // area, lane 2.
    const uint32_t byte = uint32_t(slot) * kSlotWords * 4 + word * 4;
    return m_registers[m_program->programRegisters() + byte / 16].lane[(byte % 16) / 4];
}

const uint32_t& ShaderInterpreter::slotWord(int32_t slot, uint32_t word) const
{
    return const_cast<ShaderInterpreter*>(this)->slotWord(slot, word);
}

float ShaderInterpreter::slotValue(int32_t slot, uint32_t word) const { return asFloat(slotWord(slot, word)); }

void ShaderInterpreter::setSlotValue(int32_t slot, uint32_t word, float value) { slotWord(slot, word) = asBits(value); }

void ShaderInterpreter::setSlotLanes(int32_t slot, uint32_t word, const std::array<float, 4>& lanes)
{
    for (uint32_t l = 0; l < 4; ++l)
        setSlotValue(slot, word + l, lanes[l]);
}

void ShaderInterpreter::addToLanes(int32_t slot, uint32_t word, float step)
{
    for (uint32_t l = 0; l < 4; ++l)
        setSlotValue(slot, word + l, slotValue(slot, word + l) + step);
}

// Hands band 0 this object and another band its own copy, refreshed with the current slots,
// streams and descriptors; null means the copy was never made or the number is out of range.
// Temporaries are not carried over, and runShaderProgram loads the constants itself. The refresh
// overwrites the copy, so that band must not be running.
ShaderInterpreter* ShaderInterpreter::forBand(int32_t band)
{
    if (band == 0)
        return this;
    if (band < 0 || band >= kInstances || !m_bands[size_t(band)])
        return nullptr;
    ShaderInterpreter& copy = *m_bands[size_t(band)];
    const uint32_t base = m_program->programRegisters();
    std::copy_n(m_registers.begin() + base, ShaderProgram::kSlotRegisters, copy.m_registers.begin() + base);
    copy.m_streams = m_streams;
    copy.m_descriptors = m_descriptors;
    return &copy;
}

void runShaderProgram(ShaderInterpreter& interpreter, int32_t pixels, int32_t rows, int32_t lanes)
{
    // Pixels must divide by the lanes, or the last group would reach past the row: 7 pixels in 4
    // lanes is refused.
    if (lanes < 1 || lanes > 4 || pixels <= 0 || rows <= 0 || pixels % lanes != 0)
        return;
    interpreter.m_pixelsPerRow = pixels;
    interpreter.m_rows = rows;
    interpreter.m_lanes = lanes;
    if (!interpreter.prepareInputs(pixels, rows))
        return;
    interpreter.loadConstants();
    for (int32_t row = 0; row < rows; ++row) {
        if (interpreter.m_cancel && interpreter.m_cancel->load(std::memory_order_acquire))
            break;
        if (interpreter.m_rowsDone)
            interpreter.m_rowsDone->fetch_add(1, std::memory_order_relaxed);
        interpreter.interpretRow();
        interpreter.stepRow();
    }
}

// The inputs are the slots before the first without an image; the output
// and the streamed inputs walk their images pixel by pixel from the start,
// so each must hold the area (one pixel, or one row, when it stays put).
bool ShaderInterpreter::prepareInputs(int32_t pixels, int32_t rows)
{
    // Images after a gap do not count: with slots 0 and 2 filled, the count is 1 and slot 2 gets
    // no stream.
    m_inputCount = 0;
    while (m_inputCount < kSlots && m_descriptors[size_t(m_inputCount)].data)
        ++m_inputCount;
    if (m_inputCount == 0)
        return false;
    // Coordinates move in every slot that reads them, with or without an
    // image.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        setSlotValue(slot, kDx4, 4 * slotValue(slot, kDx));
        setSlotValue(slot, kDy4, 4 * slotValue(slot, kDy));
    }
    for (int32_t slot = 0; slot < m_inputCount; ++slot) {
        SlotStream& stream = m_streams[size_t(slot)];
        const ShaderInputDescriptor& image = m_descriptors[size_t(slot)];
        if (slot != 0 && !(stream.flags & kStreamed)) {
            stream.data = image.data;
            // Such an input stays at its image's start. The zero step also covers a
            // kAdvancesWithLanes flag left from an earlier run, which would otherwise move the
            // pointer.
            stream.pixelStep = 0;
            continue;
        }
        const bool constant = stream.flags & kConstant;
        const int32_t needWidth = constant ? 1 : pixels;
        const int32_t needHeight = image.stride() == 0 ? 1 : rows;
        if (image.width < needWidth || image.height < needHeight)
            return false;
        stream.data = stream.rowStart = image.data;
        stream.pixelStep = constant ? 0 : int32_t(image.pixelBytes());
        stream.rowStride = int32_t(image.stride());
        stream.flags |= kAdvancesWithLanes;
    }
    return true;
}

// Broadcasts the fixed constants and the program's own to four lanes before the first row. An
// immediate is stored as raw bits, whatever conditional surrounds its instruction.
void ShaderInterpreter::loadConstants()
{
    const uint32_t first = m_program->programRegisters() + ShaderProgram::kSlotRegisters;
    for (uint32_t i = 0; i < ShaderProgram::kConstantRegisters; ++i)
        std::fill_n(m_registers[first + i].lane, 4, asBits(kConstants[i]));
    for (const ShaderInstruction& instruction : m_program->instructions()) {
        if (instruction.opcode() == kShaderLoadConstant)
            std::fill_n(reg(instruction.dst()).lane, 4, instruction.c());
    }
}

// Needed at each row's start because a row can end inside a conditional, which leaves entries on
// the stack and the lanes narrowed.
void ShaderInterpreter::resetConditionals()
{
    m_conditionals.clear();
    m_inactiveEntries = 0;
    m_conditionLane = 0;
    m_firstLane = 0;
    m_endLane = m_lanes;
}

void ShaderInterpreter::interpretRow()
{
    m_pixel = 0;
    resetConditionals();
    const std::span<const ShaderInstruction> program = m_program->instructions();
    // Eight pixels in four lanes take two passes of a program with one advance.
    while (m_pixel < m_pixelsPerRow) {
        for (uint32_t index = 0; index < program.size(); ++index) {
            if (!execute(program[index], index))
                return;
        }
    }
}

// Returns false to end the row. If, else and endif are handled before the activity test, so
// nesting stays balanced inside a skipped region.
bool ShaderInterpreter::execute(const ShaderInstruction& instruction, uint32_t& index)
{
    switch (instruction.opcode()) {
    case kShaderIf: return beginIf(instruction, index);
    case kShaderElse: invertTop(); return true;
    case kShaderEndif: endIf(index); return true;
    default: break;
    }
    // One inactive level is enough to skip, whatever the levels inside it say.
    if (m_inactiveEntries)
        return true;
    switch (instruction.opcode()) {
    case kShaderAdvance:
        // The row is done once an advance passes its end, even with
        // instructions left: they would act on pixels past the row.
        advance();
        return m_pixel < m_pixelsPerRow;
    case kShaderSample: return sample(instruction);
    case kShaderInputX: inputCoordinate(instruction, kX); return true;
    case kShaderInputY: inputCoordinate(instruction, kY); return true;
    case kShaderStoreOutput: storeOutput(instruction); return true;
    case kShaderSelect: select(instruction); return true;
    default: break;
    }
    if (instruction.opcode() < kLaneOperations.size())
        kLaneOperations[instruction.opcode()](*this, instruction);
    return true;
}

// The operation of each opcode below 62 over the lanes, its opcode fixed at
// compile time; opcodes that name no operand do nothing.
template <uint8_t Opcode>
void ShaderInterpreter::laneOperation(ShaderInterpreter& interpreter, const ShaderInstruction& instruction)
{
    constexpr ShaderOperands operands = shaderOperands(Opcode);
    if constexpr (operands.a) {
        ShaderRegister& dst = interpreter.reg(instruction.dst());
        const ShaderRegister& a = interpreter.reg(instruction.a());
        // A one-operand instruction reads a twice, so its b field is not used as a register
        // number.
        const ShaderRegister& b = interpreter.reg(operands.b ? instruction.b() : instruction.a());
        // Lanes outside the range keep their old values, which is how a conditional changes one
        // pixel alone. dst may be a source too, since a lane is read before it is written and no
        // lane looks at another.
        for (int32_t l = interpreter.m_firstLane; l < interpreter.m_endLane; ++l)
            dst.lane[l] = laneResult<Opcode>(a.lane[l], b.lane[l], dst.lane[l]);
    }
}

// Picks the operation by ranges of opcode numbers, tested in order, so the numbering is part of
// the logic: an opcode inserted in the middle falls to the branch whose range takes it in. Float
// to integer rounds by the current mode, 2.7 to 3 by default, and does not truncate.
template <uint8_t Opcode>
uint32_t ShaderInterpreter::laneResult(uint32_t a, uint32_t b, uint32_t old)
{
    if constexpr (Opcode == kShaderMov)
        return a;
    else if constexpr (Opcode == kShaderAbs)
        return a & 0x7fffffff;
    else if constexpr (Opcode <= kShaderAtan2)
        return asBits(floatBinary(Opcode, asFloat(b), asFloat(a)));
    else if constexpr (Opcode <= kShaderFract)
        return asBits(floatUnary(Opcode, asFloat(a)));
    else if constexpr (Opcode <= kShaderLessThanEqual)
        return floatCompare(Opcode, asFloat(b), asFloat(a));
    else if constexpr (Opcode == kShaderFloatToInt)
        return uint32_t(std::lrintf(asFloat(a)));
    else if constexpr (Opcode == kShaderNot)
        return ~a;
    else if constexpr (Opcode == kShaderIntToFloat)
        return asBits(float(int32_t(a)));
    else if constexpr (Opcode == kShaderClearWhereZero)
        return a == 0 ? 0 : old;
    else
        return integerBinary(Opcode, b, a);
}

template <size_t... Opcodes>
constexpr std::array<ShaderInterpreter::LaneOperation, sizeof...(Opcodes)>
ShaderInterpreter::laneOperations(std::index_sequence<Opcodes...>)
{
    return {&laneOperation<uint8_t(Opcodes)>...};
}

const std::array<ShaderInterpreter::LaneOperation, kShaderClearWhereZero + 1> ShaderInterpreter::kLaneOperations =
    laneOperations(std::make_index_sequence<kShaderClearWhereZero + 1>{});

// A must be exactly the integer 1 to choose b. The bits of 1.0f choose c, and so does 2, although
// an if counts both as true.
void ShaderInterpreter::select(const ShaderInstruction& instruction)
{
    ShaderRegister& dst = reg(instruction.dst());
    const ShaderRegister& a = reg(instruction.a());
    const ShaderRegister& b = reg(instruction.b());
    const ShaderRegister& c = reg(instruction.c());
    for (int32_t l = m_firstLane; l < m_endLane; ++l)
        dst.lane[l] = a.lane[l] == 1 ? b.lane[l] : c.lane[l];
}

void ShaderInterpreter::advance()
{
    m_pixel += m_lanes;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        SlotStream& stream = m_streams[size_t(slot)];
        // Slots from m_inputCount on got no stream for this run, so their pointers must not move.
        if (slot < m_inputCount && (stream.flags & kAdvancesWithLanes))
            stream.data += ptrdiff_t(stream.pixelStep) * m_lanes;
        if (!(stream.flags & kCoordinatesInUse))
            continue;
        addToLanes(slot, kX, slotValue(slot, kDx4));
        // A streamed image is walked along one row, so its y waits for stepRow.
        if (!(stream.flags & kStreamed))
            addToLanes(slot, kY, slotValue(slot, kDy4));
    }
}

// The next row starts a stride below this one's start, wherever the row's
// interpretation ended.
void ShaderInterpreter::stepRow()
{
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        SlotStream& stream = m_streams[size_t(slot)];
        if (slot < m_inputCount && (slot == 0 || (stream.flags & kStreamed))) {
            stream.rowStart += stream.rowStride;
            stream.data = stream.rowStart;
        }
        if (!(stream.flags & kCoordinatesInUse))
            continue;
        if (stream.flags & kStreamed) {
            // Undoes the steps advance made; kRowX itself is not moved for a streamed slot, so its
            // rows begin at the same x.
            for (uint32_t l = 0; l < 4; ++l)
                slotWord(slot, kX + l) = slotWord(slot, kRowX + l);
            addToLanes(slot, kY, 4 * slotValue(slot, kRowDy));
            continue;
        }
        addToLanes(slot, kRowX, 4 * slotValue(slot, kRowDx));
        addToLanes(slot, kRowY, slotValue(slot, kRowDy));
        for (uint32_t l = 0; l < 4; ++l) {
            slotWord(slot, kX + l) = slotWord(slot, kRowX + l);
            slotWord(slot, kY + l) = slotWord(slot, kRowY + l);
        }
    }
}

// A conditional region runs once per lane with that lane alone: the
// outermost if narrows the lanes and its endif goes back to it for the next.
bool ShaderInterpreter::beginIf(const ShaderInstruction& instruction, uint32_t index)
{
    // With 3 lanes the region runs for lane 0, then 1, then 2. Nested ifs skip this block and stay
    // on the lane already chosen.
    if (m_conditionals.empty()) {
        if (!m_stackMade) {
            // No run nests deeper than the program does.
            m_conditionalCapacity = std::min(instruction.a(), m_program->conditionalDepth());
            m_conditionals.reserve(m_conditionalCapacity);
            m_stackMade = true;
        }
        m_firstLane = m_conditionLane;
        m_endLane = m_conditionLane + 1;
        m_outermostIf = index;
    }
    // A full stack ends the row; the next row's reset restores the lanes.
    if (m_conditionals.size() >= m_conditionalCapacity)
        return false;
    const bool inactive = reg(instruction.dst()).lane[m_firstLane] == 0;
    // Pushed in a skipped region too, so that the matching else and endif find their own entry and
    // not an outer one.
    m_conditionals.push_back({inactive});
    m_inactiveEntries += inactive;
    return true;
}

// Else turns the innermost level round and keeps the count in step. In a skipped outer region with
// an inactive inner if, the count goes from 2 to 1, so the else branch is skipped too. The stack
// must hold the matching if.
void ShaderInterpreter::invertTop()
{
    ConditionalEntry& top = m_conditionals.back();
    m_inactiveEntries += top.inactive ? -1 : 1;
    top.inactive = !top.inactive;
}

// Closes a level. Closing the outermost one restarts the region for the next lane, or after the
// last lane gives the full range back to the code that follows.
void ShaderInterpreter::endIf(uint32_t& index)
{
    m_inactiveEntries -= m_conditionals.back().inactive;
    m_conditionals.pop_back();
    if (!m_conditionals.empty())
        return;
    if (m_conditionLane + 1 < m_lanes) {
        // An if at index 0 sets the unsigned index to its largest value, and the loop's increment
        // wraps it back to 0.
        ++m_conditionLane;
        // The loop's step lands on the outermost if again.
        index = m_outermostIf - 1;
        return;
    }
    m_conditionLane = 0;
    m_firstLane = 0;
    m_endLane = m_lanes;
}

} // namespace coreplayer
