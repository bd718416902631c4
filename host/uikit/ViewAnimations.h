#pragma once

// The animations of views as UIKit runs them: a block of property changes
// begun with a name and a context, given a duration, a curve and a delegate
// with its stop callback, and committed. The new values are set at once,
// as UIKit's model values are; the animation only takes its time on the
// main run loop, after which the delegate hears that it stopped. While
// animations are switched off a committed block stops at the loop's next
// turn. Main thread only.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace host {

class ViewAnimations {
public:
    using StopCallback = void (*)(void* delegate, const char* name, bool finished, void* context);
    enum Curve : int32_t { kEaseInOut = 0, kEaseIn = 1, kEaseOut = 2, kLinear = 3 };
    // A block as it was committed.
    struct Committed {
        std::string name;
        double duration = 0;
        int32_t curve = kEaseInOut;
        bool animated = true;
    };

    ViewAnimations() = default;
    ~ViewAnimations();
    ViewAnimations(const ViewAnimations&) = delete;
    ViewAnimations& operator=(const ViewAnimations&) = delete;

    void beginAnimations(const char* name, void* context);
    void setAnimationDelegate(void* delegate, StopCallback stop);
    void setAnimationDuration(double seconds);
    void setAnimationCurve(int32_t curve);
    // A commit without a begun block does nothing.
    void commitAnimations();

    bool animationsEnabled() const { return m_enabled; }
    void setAnimationsEnabled(bool enabled) { m_enabled = enabled; }

    // A delegate that goes hears nothing more: its running blocks are
    // dropped without their stop.
    void forgetDelegate(void* delegate);
    int32_t runningCount() const { return static_cast<int32_t>(m_running.size()); }
    const std::vector<Committed>& committed() const { return m_committed; }

    static ViewAnimations& shared();
    // Animations that outlive their use; null brings the process's own back.
    static void install(ViewAnimations* animations);

private:
    struct Block {
        std::string name;
        void* context = nullptr;
        void* delegate = nullptr;
        StopCallback stop = nullptr;
        double duration = 0.2;
        int32_t curve = kEaseInOut;
        int32_t timer = 0;
        ViewAnimations* owner = nullptr;
    };

    static void onStopped(void* block);
    void stopped(Block* block);

    bool m_enabled = true;
    bool m_begun = false;
    Block m_pending;
    std::list<Block> m_running;
    std::vector<Committed> m_committed;
};

} // namespace host
