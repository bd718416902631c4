#pragma once

// Runs a checked shader program over rows of pixels, up to four neighbouring
// pixels at once: every register holds four lanes. The program reads its
// pixel positions and images through 16 input slots and writes through slot
// 0, the output image. Registers past the program's own overlay the slot
// records, so coordinates read as registers; the image pointers, byte steps
// and flags of a slot are kept apart, where no register reaches them.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "player/render/raster/shader/ShaderProgram.h"

namespace coreplayer {

struct alignas(16) ShaderRegister {
    uint32_t lane[4];
};

// One image a slot reads (slot 0: the image it writes).
struct ShaderInputDescriptor {
    enum Format : uint32_t { kBytes = 0, kWide = 1, kFloats = 2 };

    uint16_t width = 0;
    uint16_t height = 0;
    // Bits 0-3 the format (1: four 16-bit channels blue, green, red, alpha;
    // 2: floats; anything else four 8-bit channels blue, green, red,
    // alpha), bits 4-7 the channel count of a float image, bits 8-31 the row
    // stride in bytes.
    uint32_t info = 0;
    // Null ends the list of inputs.
    uint8_t* data = nullptr;

    static uint32_t infoOf(uint32_t format, uint32_t floatChannels, uint32_t stride)
    {
        return format | floatChannels << 4 | stride << 8;
    }
    uint32_t format() const
    {
        const uint32_t f = info & 0xf;
        return f == kWide || f == kFloats ? f : uint32_t(kBytes);
    }
    uint32_t channels() const { return format() == kFloats ? (info >> 4) & 0xf : 4; }
    uint32_t bytesPerChannel() const { return format() == kFloats ? 4 : format() == kWide ? 2 : 1; }
    uint32_t pixelBytes() const { return channels() * bytesPerChannel(); }
    uint32_t stride() const { return info >> 8; }
};

class ShaderInterpreter {
public:
    static constexpr int32_t kSlots = int32_t(ShaderProgram::kInputSlots);
    // Slot 0, the main instance, and one per band of a banded paint.
    static constexpr int32_t kInstances = 17;

    // The float words of a slot record, as the program sees them.
    enum SlotWord : uint32_t {
        kX = 0,
        kY = 4,
        kRowX = 8,
        kRowY = 12,
        kDx = 16,
        kDy = 17,
        kRowDx = 18,
        kRowDy = 19,
        kDx4 = 20,
        kDy4 = 21,
        kOffsetX = 22,
        kOffsetY = 23,
    };
    static constexpr uint32_t kSlotWords = 30;

    // Flags of a slot.
    static constexpr uint32_t kCoordinatesInUse = 1;
    // Read (or written) pixel after pixel; its y stays constant along a row.
    static constexpr uint32_t kStreamed = 2;
    // One pixel for every lane: no per-pixel byte step.
    static constexpr uint32_t kConstant = 4;
    static constexpr uint32_t kAdvancesWithLanes = 8;

    explicit ShaderInterpreter(std::shared_ptr<const ShaderProgram> program);

    const ShaderProgram& program() const { return *m_program; }
    std::span<ShaderRegister> registers() { return m_registers; }

    float slotValue(int32_t slot, uint32_t word) const;
    void setSlotValue(int32_t slot, uint32_t word, float value);
    // All four lanes of the x, y, row x or row y word.
    void setSlotLanes(int32_t slot, uint32_t word, const std::array<float, 4>& lanes);
    uint32_t slotFlags(int32_t slot) const { return m_streams[size_t(slot)].flags; }
    void setSlotFlags(int32_t slot, uint32_t flags) { m_streams[size_t(slot)].flags = flags; }
    ShaderInputDescriptor& descriptor(int32_t slot) { return m_descriptors[size_t(slot)]; }

    // Set by the job that owns a run; read between rows.
    void setCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    void setRowsDone(std::atomic<int32_t>* rowsDone) { m_rowsDone = rowsDone; }

    // The instance of band slot 1 .. 16, given this instance's slot records
    // and descriptors; this instance itself for slot 0; null past the
    // instances the run context made.
    ShaderInterpreter* forBand(int32_t band);
    void setBandInstances(const std::array<ShaderInterpreter*, kInstances>& instances) { m_bands = instances; }

    friend void runShaderProgram(ShaderInterpreter& interpreter, int32_t pixels, int32_t rows, int32_t lanes);

private:
    // What a slot keeps outside the register file.
    struct SlotStream {
        uint8_t* data = nullptr;
        uint8_t* rowStart = nullptr;
        int32_t pixelStep = 0;
        int32_t rowStride = 0;
        uint32_t flags = 0;
    };
    struct ConditionalEntry {
        bool inactive;
    };

    bool prepareInputs(int32_t pixels, int32_t rows);
    void loadConstants();
    void interpretRow();
    // False ends the row's interpretation.
    bool execute(const ShaderInstruction& instruction, uint32_t& index);
    using LaneOperation = void (*)(ShaderInterpreter& interpreter, const ShaderInstruction& instruction);
    template <uint8_t Opcode>
    static void laneOperation(ShaderInterpreter& interpreter, const ShaderInstruction& instruction);
    template <uint8_t Opcode>
    static uint32_t laneResult(uint32_t a, uint32_t b, uint32_t old);
    template <size_t... Opcodes>
    static constexpr std::array<LaneOperation, sizeof...(Opcodes)> laneOperations(std::index_sequence<Opcodes...>);
    static const std::array<LaneOperation, kShaderClearWhereZero + 1> kLaneOperations;
    void select(const ShaderInstruction& instruction);
    void advance();
    void stepRow();
    void resetConditionals();
    bool beginIf(const ShaderInstruction& instruction, uint32_t index);
    void invertTop();
    void endIf(uint32_t& index);

    bool sample(const ShaderInstruction& instruction);
    void sampleNearest(const ShaderInstruction& instruction, const ShaderInputDescriptor& image, int32_t slot);
    void sampleBilinear(const ShaderInstruction& instruction, const ShaderInputDescriptor& image, int32_t slot);
    void sampleStreamed(const ShaderInstruction& instruction, const ShaderInputDescriptor& image, int32_t slot);
    void storeOutput(const ShaderInstruction& instruction);
    void storeFloats(const ShaderInstruction& instruction, int32_t lane, uint8_t* pixel, uint32_t channels);
    void storeChannels(const ShaderInstruction& instruction, int32_t lane, uint8_t* pixel, bool wide);
    // Colour channels (red, green, blue, alpha) into dst .. dst + 3 by the
    // mask; float channels into the registers of the mask's set bits.
    void putColour(const ShaderInstruction& instruction, int32_t lane, const float rgba[4]);
    void putFloats(const ShaderInstruction& instruction, int32_t lane, const float* channels, uint32_t count);
    void inputCoordinate(const ShaderInstruction& instruction, uint32_t word);

    ShaderRegister& reg(uint32_t index) { return m_registers[index]; }
    uint32_t& slotWord(int32_t slot, uint32_t word);
    const uint32_t& slotWord(int32_t slot, uint32_t word) const;
    void addToLanes(int32_t slot, uint32_t word, float step);

    std::shared_ptr<const ShaderProgram> m_program;
    std::vector<ShaderRegister> m_registers;
    std::array<SlotStream, kSlots> m_streams;
    std::array<ShaderInputDescriptor, kSlots> m_descriptors;
    std::array<ShaderInterpreter*, kInstances> m_bands = {};
    int32_t m_pixelsPerRow = 0;
    int32_t m_rows = 0;
    int32_t m_lanes = 0;
    int32_t m_pixel = 0;
    int32_t m_firstLane = 0;
    int32_t m_endLane = 0;
    int32_t m_inputCount = 0;
    const std::atomic<bool>* m_cancel = nullptr;
    std::atomic<int32_t>* m_rowsDone = nullptr;
    std::vector<ConditionalEntry> m_conditionals;
    uint32_t m_conditionalCapacity = 0;
    bool m_stackMade = false;
    uint32_t m_inactiveEntries = 0;
    int32_t m_conditionLane = 0;
    uint32_t m_outermostIf = 0;
};

// Runs the program over rows x pixels pixels, lanes (1 .. 4) at a time;
// pixels must be a whole number of lane groups and the output (and every
// streamed input) must hold the area. Anything else runs nothing.
void runShaderProgram(ShaderInterpreter& interpreter, int32_t pixels, int32_t rows, int32_t lanes);

} // namespace coreplayer
