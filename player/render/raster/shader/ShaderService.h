#pragma once

// The player's way from shader byte code to the programs its blends,
// filters and jobs run. This player reads no shader byte code: the builder
// gives no program, and every consumer reports that as its failure. Tests
// that run programs through those consumers supply them with
// testProgramSupplier, which nothing else sets.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "player/render/raster/shader/ShaderProgram.h"

namespace coreplayer {

// What a consumer builds its program for. A fill's program writes the
// pixels of a drawn shape from their places, with no image to read.
enum class ShaderUse : uint8_t { kBlend = 0, kFilterOrJob = 1, kFill = 2 };

// A program made for one use, with what its consumers read of it.
struct ShaderBuild {
    std::shared_ptr<const ShaderProgram> program;
    // The channels of one output pixel, 1 to 4 (a job writing numbers
    // writes this many per pixel).
    int32_t outputChannels = 4;
};

// The player's shader jobs, which compute on threads of their own: polled
// once a tick for finished jobs, stopped at the player's teardown.
class ShaderJobQueue {
public:
    virtual ~ShaderJobQueue() = default;
    virtual void poll() = 0;
};

class ShaderService {
public:
    using ProgramSupplier = ShaderBuild (*)(std::span<const uint8_t> byteCode, ShaderUse use);

    // Set by test code only.
    ProgramSupplier testProgramSupplier = nullptr;

    // No program, unless a test supplies one.
    ShaderBuild buildProgram(std::span<const uint8_t> byteCode, ShaderUse use) const;

    // Made by the first job and kept until the teardown.
    ShaderJobQueue* jobQueue() const { return m_jobs.get(); }
    void setJobQueue(std::unique_ptr<ShaderJobQueue> jobs) { m_jobs = std::move(jobs); }
    void pollJobs()
    {
        if (m_jobs)
            m_jobs->poll();
    }
    void shutdownJobs() { m_jobs.reset(); }

private:
    std::unique_ptr<ShaderJobQueue> m_jobs;
};

} // namespace coreplayer
