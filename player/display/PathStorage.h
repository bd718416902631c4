#pragma once

// The arrays a script drawing's path and triangle records index into:
// commands (or triangle indices), coordinate floats in twips, and extra
// floats (texture coordinates). Each grows by a quarter of what is asked,
// so that long drawing-API paths append without a reallocation per command,
// and its blocks are charged to the owner's collector.

#include <cstdint>

namespace TVgc {
class GC;
}

namespace coreplayer {

class PathStorage {
public:
    // A capacity of this many elements or more takes the allocation-limit
    // abort.
    static constexpr uint64_t kMaxElements = uint64_t(1) << 30;
    static constexpr uint32_t kFirstCapacity = 128;
    static constexpr uint32_t kMinimumReserve = 4;
    static constexpr int kDependentMemoryKind = 2;

    // collector: charged with the arrays' blocks; none charges nobody.
    explicit PathStorage(TVgc::GC* collector);
    ~PathStorage();
    PathStorage(const PathStorage&) = delete;
    PathStorage& operator=(const PathStorage&) = delete;

    // Copies of the three arrays, charged to the same collector.
    PathStorage* clone() const;
    // Counts back to 0, keeping the blocks.
    void clear();

    // Room for n more elements, counted first to end; the answer is where
    // the first of them goes, for the caller to fill.
    int32_t* appendCommands(uint32_t n, uint32_t& first, uint32_t& end);
    float* appendData(uint32_t n, uint32_t& first, uint32_t& end);
    float* appendExtra(uint32_t n, uint32_t& first, uint32_t& end);

    const int32_t* commands() const { return m_commands.elements; }
    uint32_t commandCount() const { return m_commands.count; }
    uint32_t commandCapacity() const { return m_commands.capacity; }
    const float* data() const { return m_data.elements; }
    uint32_t dataCount() const { return m_data.count; }
    uint32_t dataCapacity() const { return m_data.capacity; }
    const float* extra() const { return m_extra.elements; }
    uint32_t extraCount() const { return m_extra.count; }
    uint32_t extraCapacity() const { return m_extra.capacity; }

private:
    template <typename T>
    struct Array {
        T* elements = nullptr;
        uint32_t count = 0;
        uint32_t capacity = 0;

        // n counts as at least 4; a capacity of n or more keeps the block.
        void reserve(TVgc::GC* collector, uint64_t n);
        T* append(TVgc::GC* collector, uint32_t n, uint32_t& first, uint32_t& end);
        void copyFrom(TVgc::GC* collector, const Array& other);
        void release(TVgc::GC* collector);
    };

    TVgc::GC* m_collector;
    Array<int32_t> m_commands;
    Array<float> m_data;
    Array<float> m_extra;
};

} // namespace coreplayer
