#pragma once

// The debugger's side of tests that stop a player: a thread of its own
// keeps every frame and answers each stop.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "DebuggerTestClient.h"

namespace coreplayer::debugger_test {

// The debugger's side: it keeps every frame and answers each stop (its
// message 27) with the next scripted answer, continuing when none is left.
class StopAnswerer {
public:
    using Answer = std::function<void(DebuggerTestClient&)>;

    StopAnswerer(DebuggerTestClient& client, std::vector<Answer> answers)
        : m_client(client), m_answers(std::move(answers)), m_thread([this] { run(); })
    {
    }
    ~StopAnswerer() { finish(); }

    void finish()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::vector<Frame> framesOfType(uint32_t type)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<Frame> found;
        for (const Frame& frame : m_frames) {
            if (frame.type == type)
                found.push_back(frame);
        }
        return found;
    }

private:
    void run()
    {
        size_t answered = 0;
        for (;;) {
            // Once the test is done, what was sent last still comes in.
            const bool done = m_done;
            std::optional<Frame> frame = m_client.next(done ? 500 : 20);
            if (!frame && done)
                break;
            if (!frame)
                continue;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                m_frames.push_back(*frame);
            }
            if (frame->type != 27)
                continue;
            if (answered < m_answers.size())
                m_answers[answered++](m_client);
            else
                m_client.send(15);
        }
    }

    DebuggerTestClient& m_client;
    std::vector<Answer> m_answers;
    std::mutex m_lock;
    std::vector<Frame> m_frames;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace coreplayer::debugger_test
