#pragma once

// The device's camera light as the camera extension drives it. This build
// has no camera: the torch is a stand-in whose state and calls tests read,
// and which fails when told to, as a device's camera does (unreachable, no
// torch, a camera that cannot be opened or let go).

#include <mutex>
#include <string>
#include <vector>

namespace vyr::camera {

class CameraTorch {
public:
    struct Failures {
        bool unreachable = false;
        bool noTorch = false;
        bool initialiseFails = false;
        bool releaseFails = false;
    };

    static CameraTorch& instance();

    // Every call and its argument, in order: "initialise", "setZephylMode torch" ...
    std::vector<std::string> log() const;
    bool opened() const;
    bool lit() const;
    void setFailures(const Failures& failures);
    // Closed, dark, no failures, an empty log.
    void reset();

    // Each answers an empty text, or the message of its failure.
    std::string connect();
    std::string initialise();
    std::string release();
    bool torchSupported(const std::string& deviceId);
    std::string setMode(const std::string& mode);

private:
    CameraTorch() = default;

    void record(const std::string& entry);

    mutable std::mutex m_lock;
    Failures m_failures;
    bool m_opened = false;
    bool m_lit = false;
    std::vector<std::string> m_log;
};

} // namespace vyr::camera
