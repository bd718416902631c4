/*
 * Keeps the shown state of the soft keyboard and tells observers when it changes. Requests are
 * counted even when they change nothing, while notices go out only on a real change from down to
 * up or back. Observers are called from copies of the list.
 */
#include "host/ime/SoftKeyboardController.h"

#include <algorithm>

#include "host/uikit/DeviceProfile.h"

namespace host {

bool SoftKeyboardController::show()
{
    ++m_showRequests;
    const bool cameUp = supported() && m_showAnswer;
    const bool wasShown = m_shown;
    m_shown = m_shown || cameUp;
    // A show while the keyboard is already up still returns true but sends no second notice.
    if (cameUp && !wasShown) {
        // A copy: an observer may stop observing while it hears the notice.
        const std::vector<SoftKeyboardObserver*> observers = m_observers;
        for (SoftKeyboardObserver* observer : observers)
            observer->keyboardDidShow(endFrame());
    }
    return cameUp;
}

void SoftKeyboardController::hide()
{
    ++m_hideRequests;
    const bool wasShown = m_shown;
    // Cleared before the notices, so an observer that asks shown() gets false.
    m_shown = false;
    if (!wasShown)
        return;
    const std::vector<SoftKeyboardObserver*> observers = m_observers;
    for (SoftKeyboardObserver* observer : observers)
        observer->keyboardWillHide();
    for (SoftKeyboardObserver* observer : observers)
        observer->keyboardDidHide();
}

void SoftKeyboardController::setKeyboardType(int32_t type)
{
    m_keyboardType = type;
    ++m_typeUpdates;
}

void SoftKeyboardController::addObserver(SoftKeyboardObserver* observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void SoftKeyboardController::removeObserver(SoftKeyboardObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

// Works from the longer and shorter side, so the order in which the profile stores them does not
// matter. A 320 by 480 screen in portrait with a keyboard 216 high gives {0, 264, 320, 216}.
ViewRect SoftKeyboardController::endFrame()
{
    const DeviceProfile& device = DeviceProfile::current();
    const bool landscape = device.statusBarIsLandscape();
    const double width = landscape ? std::max(device.screenWidth, device.screenHeight)
                                   : std::min(device.screenWidth, device.screenHeight);
    const double height = landscape ? std::min(device.screenWidth, device.screenHeight)
                                    : std::max(device.screenWidth, device.screenHeight);
    const double keyboard = landscape ? device.keyboardHeightLandscape : device.keyboardHeightPortrait;
    return {0, height - keyboard, width, keyboard};
}

} // namespace host
