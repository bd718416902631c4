/*
 * Gives the filter tests their surfaces, their input pixels and their expected answers. A test
 * fills a surface from a word vector, runs a filter on it and reads the words back, then sends the
 * same input and parameters as raw bytes to a Python script whose answer it compares. Words are in
 * row order throughout, without the padding a surface row may have.
 */
#pragma once

// What the filter tests share: heap surfaces read and written as words, a
// fixture of valid premultiplied pixels, and the numpy reference scripts
// beside the tests, run on a request file the test writes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/SurfaceLock.h"

namespace coreplayer {

// Wraps a heap surface so that tests handle plain vectors; both accessors lock and unlock around
// their own work.
class FilterSurface {
public:
    FilterSurface(int32_t width, int32_t height, uint32_t format)
        : surface(sharedSurfaceLock(), width, height, format, 0x100)
    {
        EXPECT_TRUE(surface.createContext());
    }

    std::vector<uint32_t> words()
    {
        std::vector<uint32_t> out;
        EXPECT_TRUE(surface.lock(nullptr));
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x)
                out.push_back(row(y)[x]);
        surface.unlock(true);
        return out;
    }
    void setWords(const std::vector<uint32_t>& words)
    {
        EXPECT_TRUE(surface.lock(nullptr));
        // The vector must hold at least width × height words, as it is indexed without a check.
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x)
                row(y)[x] = words[size_t(y) * size_t(surface.width()) + size_t(x)];
        surface.unlock(false);
    }

    // Public because the tests hand it straight to a filter's apply.
    HeapBitmapSurface surface;

private:
    // Valid while the surface is locked. The offset is computed in 64 bits before it is added to
    // the base.
    uint32_t* row(int32_t y) { return reinterpret_cast<uint32_t*>(surface.getBits() + int64_t(y) * surface.getRowBytes()); }
};

// Valid premultiplied words over alphas from 0 to 255, transparent black
// among them; opaque sources take alpha 255.
inline std::vector<uint32_t> fixturePixels(size_t count, uint32_t format)
{
    std::vector<uint32_t> out;
    // A fixed seed, so that equal counts and formats repeat the same pixels.
    uint32_t state = 12345;
    const auto next = [&state](uint32_t limit) {
        state = state * 1103515245 + 12345;
        // The lowest bits of such a generator repeat after short periods and are shifted out; the
        // result runs from 0 to limit inclusive.
        return (state >> 8) % (limit + 1);
    };
    for (size_t i = 0; i < count; ++i) {
        const bool opaque = format == kPlatformOpaque32;
        const uint32_t alpha = opaque || i % 7 == 0 ? 255 : next(255);
        // Colours are drawn up to alpha, which keeps the word valid when premultiplied.
        const uint32_t word = alpha << 24 | next(alpha) << 16 | next(alpha) << 8 | next(alpha);
        // Words 3, 14, 25 and so on are cleared; 14 would also be opaque by the rule of seven, and
        // clearing wins.
        out.push_back(i % 11 == 3 && !opaque ? 0 : word);
    }
    return out;
}

// A request file assembled field by field.
class ReferenceRequest {
public:
    // Appends the value's memory as it stands, so the script must read the same types in the same
    // order. Vectors go through addAll, since their own bytes are not their elements.
    template <typename T>
    ReferenceRequest& add(const T& value)
    {
        const auto* bytes = reinterpret_cast<const char*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof value);
        return *this;
    }
    template <typename T>
    ReferenceRequest& addAll(const std::vector<T>& values)
    {
        // No length is written; it has to follow from fields added earlier, such as width and
        // height.
        for (const T& v : values)
            add(v);
        return *this;
    }

    // Runs the script on the request; answers the words it wrote.
    std::vector<uint32_t> answer(const char* script, size_t wordCount) const
    {
        // The process id keeps test processes running side by side out of each other's files.
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("vyr-filter-judge-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const std::filesystem::path request = dir / "request.bin";
        const std::filesystem::path answer = dir / "answer.bin";
        // The temporary stream closes at the end of this statement, so the request is complete on
        // disk before the script starts.
        std::ofstream(request, std::ios::binary).write(m_bytes.data(), std::streamsize(m_bytes.size()));
        const std::string command = std::string(VYR_FILTER_PYTHON) + " " + VYR_FILTER_REFERENCES + "/" + script + " "
                                    + request.string() + " " + answer.string();
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<uint32_t> words(wordCount);
        std::ifstream in(answer, std::ios::binary);
        in.read(reinterpret_cast<char*>(words.data()), std::streamsize(wordCount * 4));
        // A file shorter than wordCount words leaves the stream failed and is reported here.
        EXPECT_TRUE(in.good()) << "no answer from " << command;
        std::filesystem::remove_all(dir);
        return words;
    }

private:
    std::vector<char> m_bytes;
};

} // namespace coreplayer
