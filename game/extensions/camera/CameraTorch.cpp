/*
 * Simulates a camera light as a small state machine, open or closed and lit or dark, shared by the
 * whole process. Each command takes the lock, logs itself and only then looks at the failure
 * switches, so refused calls show in the log too. Setting a mode needs a successful initialise
 * first, and a successful release both closes the camera and darkens it. Tests read the state and
 * log through locked accessors and start afresh with reset().
 */
#include "game/extensions/camera/CameraTorch.h"

namespace vyr::camera {

namespace {

constexpr const char* kTorchMode = "torch";
constexpr const char* kOffMode = "off";

} // namespace

CameraTorch& CameraTorch::instance()
{
    static CameraTorch torch;
    return torch;
}

std::vector<std::string> CameraTorch::log() const
{
    // The log is copied while the lock is held, so the caller can read its copy while other
    // threads go on logging.
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_log;
}

bool CameraTorch::opened() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_opened;
}

bool CameraTorch::lit() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_lit;
}

void CameraTorch::setFailures(const Failures& failures)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_failures = failures;
}

void CameraTorch::reset()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_failures = {};
    m_opened = false;
    m_lit = false;
    m_log.clear();
}

// Call with m_lock held. The mutex is not recursive, so locking it here as well would deadlock.
void CameraTorch::record(const std::string& entry) { m_log.push_back(entry); }

std::string CameraTorch::connect()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    record("connect");
    return m_failures.unreachable ? "The camera cannot be reached." : "";
}

std::string CameraTorch::initialise()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    record("initialise");
    if (m_failures.initialiseFails)
        return "The camera cannot be opened.";
    // Reached only on success; opening an already open camera succeeds again and leaves the light
    // as it is.
    m_opened = true;
    return "";
}

std::string CameraTorch::release()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    record("release");
    // A failed release changes nothing: the camera stays open and a lit torch stays lit.
    if (m_failures.releaseFails)
        return "The camera cannot be released.";
    m_opened = false;
    m_lit = false;
    return "";
}

bool CameraTorch::torchSupported(const std::string& deviceId)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    record("isTorchSupported " + deviceId);
    return !m_failures.noTorch;
}

std::string CameraTorch::setMode(const std::string& mode)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    record("setZephylMode " + mode);
    // A missing torch is reported before a closed camera when both apply.
    if (m_failures.noTorch)
        return "This camera has no torch.";
    if (!m_opened)
        return "The camera is not open.";
    // The match is exact: "Torch" is answered with "Unknown light mode: Torch." and the light
    // keeps its state.
    if (mode == kTorchMode)
        m_lit = true;
    else if (mode == kOffMode)
        m_lit = false;
    else
        return "Unknown light mode: " + mode + ".";
    return "";
}

} // namespace vyr::camera
