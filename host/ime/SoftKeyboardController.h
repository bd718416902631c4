#pragma once

#include <cstdint>
#include <vector>

#include "host/uikit/ViewRect.h"

namespace host {

// The keyboard's notices, as the system posts them to every observer: the
// end frame of a keyboard that came up, in screen points, then the two of
// its going down.
class SoftKeyboardObserver {
public:
    virtual ~SoftKeyboardObserver() = default;
    virtual void keyboardDidShow(const ViewRect& endFrame) = 0;
    virtual void keyboardWillHide() = 0;
    virtual void keyboardDidHide() = 0;
};

// The device's soft keyboard as the input-method state drives it: whether
// the device has one, bringing it up, and the kind of keys it shows. A
// headless run has no keyboard to show, so the answers are set by whoever
// installs it, and every request is recorded.
class SoftKeyboardController {
public:
    explicit SoftKeyboardController(bool supported) : m_supported(supported) {}
    virtual ~SoftKeyboardController() = default;
    SoftKeyboardController(const SoftKeyboardController&) = delete;
    SoftKeyboardController& operator=(const SoftKeyboardController&) = delete;

    virtual bool supported() const { return m_supported; }
    void setSupported(bool on) { m_supported = on; }

    // Whether the keyboard came up; never without support. A keyboard that
    // comes up tells its observers, with its frame along the bottom of the
    // device's screen.
    virtual bool show();
    void setShowAnswer(bool shown) { m_showAnswer = shown; }
    int32_t showRequests() const { return m_showRequests; }
    // The keyboard goes down, telling its observers when it was up.
    virtual void hide();
    int32_t hideRequests() const { return m_hideRequests; }
    // Up since a show that brought it up, until a hide.
    bool shown() const { return m_shown; }

    // The code of the keys shown: 0 default, 1 punctuation, 2 URL, 3 number,
    // 4 contact, 5 e-mail.
    virtual void setKeyboardType(int32_t type);
    int32_t keyboardType() const { return m_keyboardType; }
    int32_t typeUpdates() const { return m_typeUpdates; }

    // Observers are not owned; one that goes removes itself first.
    void addObserver(SoftKeyboardObserver* observer);
    void removeObserver(SoftKeyboardObserver* observer);
    // The frame the keyboard shows in, in screen points.
    static ViewRect endFrame();

private:
    bool m_supported;
    bool m_showAnswer = true;
    int32_t m_showRequests = 0;
    int32_t m_hideRequests = 0;
    bool m_shown = false;
    int32_t m_keyboardType = 0;
    int32_t m_typeUpdates = 0;
    std::vector<SoftKeyboardObserver*> m_observers;
};

} // namespace host
