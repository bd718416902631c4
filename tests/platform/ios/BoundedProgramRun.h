#pragma once

// A headless run of the main program that the movie itself ends, against a
// server thread of the test's. The headless loop runs on a virtual clock, so
// a frame count would race the real network on a loaded machine: the run is
// bounded in wall time instead, with a frame count no movie reaches.

#include <string>

namespace vyr::stagetest {

// Frames enough that only the movie's own end or the deadline stops the run.
inline constexpr const char* kUnreachedFrames = "1000000000";
// Generous for two loaded cores; a run past it is killed and fails the test.
inline constexpr int kRunDeadlineSeconds = 120;

// The shell command that runs `program` with `arguments` under the deadline,
// with `environment` ("NAME=value ..." or empty) set for it.
inline std::string boundedProgramRun(const std::string& environment, const std::string& program,
                                     const std::string& arguments)
{
    return environment + " timeout -k 5 " + std::to_string(kRunDeadlineSeconds) + " " + program +
           " --headless --frames " + kUnreachedFrames + " " + arguments;
}

} // namespace vyr::stagetest
