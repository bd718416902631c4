/*
 * Carries touches, mouse, gestures and keys from m_input to the player, dropping them while the
 * player's view has no display list. m_input calls back into this object for geometry, to turn
 * view points into stage points, and as its sink, with the events it made of the input. Keys part
 * ways here: back, menu and search are dispatched straight to the display list, the rest go
 * through the player. With a touch script, the player's before-tick hook feeds due touches into
 * the same m_input.
 */
#include "platform/ios/ShellStageInput.h"

#include "api/events/InputEventRaising.h"

#include "host/view/HeadlessView.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/stage/CTUtilities.h"
#include "platform/ios/webview/PlatformWebViewIOS.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/util/PlatformTimer.h"
#include "player/display/DisplayList.h"
#include "player/view/View.h"

namespace vyr {

ShellStageInput::ShellStageInput(CTPlayer& player, host::HeadlessView& window, host::RunLoop& loop,
                                 std::unique_ptr<TouchScript> script)
    : m_player(player)
    , m_window(window)
    , m_input(*this, loop)
    , m_script(std::move(script))
    , m_startMs(coreplayer::platformGetTimerMs())
{
    // The sink interfaces are private bases, so this object can be handed out as a sink from
    // inside the class alone.
    m_input.setSink(this);
    m_input.setKeySink(this);
    if (m_script)
        m_player.setBeforeTick(&ShellStageInput::beforeTick, this);
}

ShellStageInput::~ShellStageInput()
{
    // The player outlives this object, so a hook left in place would call beforeTick with a dead
    // pointer.
    if (m_script)
        m_player.setBeforeTick(nullptr, nullptr);
}

bool ShellStageInput::viewShowsList() const
{
    return m_player.view() && m_player.view()->displayList();
}

void ShellStageInput::HitTestedInput::touchesBegan(const host::UITouchList& touches, size_t touchesOnView)
{
    for (const auto& touch : touches)
        PlatformWebViewIOS::touchBegan(touch->x, touch->y);
    CTStageInput::touchesBegan(touches, touchesOnView);
}

void ShellStageInput::postMouseEvent(int32_t kind, double x, double y)
{
    if (viewShowsList())
        m_player.postMouseEvent(kind, x, y);
}

void ShellStageInput::postDoubleClick(double x, double y)
{
    if (viewShowsList())
        m_player.postDoubleClick(x, y);
}

void ShellStageInput::postTouchEvent(coreplayer::TouchEventData& data)
{
    if (viewShowsList())
        m_player.postTouchEvent(data);
}

void ShellStageInput::postGestureEvent(coreplayer::GestureEventData& data)
{
    if (viewShowsList())
        m_player.postGestureEvent(data);
}

// The phone has no Escape key: the desktop's, like SDL's "AC Back", is the
// device's back key.
bool ShellStageInput::isBackKey(const ZephylKey& key)
{
    // The numbers mean these keys only with kSpecial set; an unflagged 19 or 81 is an ordinary
    // key.
    return key.flag(ZephylKey::kSpecial) && (key.code == kEscapeKey || key.code == kBackKey);
}

// The script key code of the device's back, menu and search keys, 0 for
// any other key.
uint32_t ShellStageInput::deviceKeyCode(ZephylKey& key)
{
    if (isBackKey(key)) {
        // Escape (19) is rebuilt as a fresh back key (81), so both convert to the same script code
        // and nothing else of the original record counts.
        ZephylKey back(kBackKey, true, false, false, false, false, false, false, true, 0);
        return uint32_t(coreplayer::keyEventToKeyCode(back));
    }
    if (!key.flag(ZephylKey::kSpecial) || (key.code != kMenuKey && key.code != kSearchKey))
        return 0;
    return uint32_t(coreplayer::keyEventToKeyCode(key));
}

// The view carries no key to script yet, so the device's keys take this way
// alone; nothing follows them, as the desktop has no default action for them.
void ShellStageInput::postDeviceKey(bool down, uint32_t keyCode)
{
    // Relies on the callers' viewShowsList check for a view; the list is looked up again inside
    // the guarded run.
    auto body = [&] {
        if (coreplayer::DisplayList* list = m_player.view()->displayList())
            coreplayer::api::InputEventRaising::dispatchDeviceKey(*list, down, keyCode);
    };
    coreplayer::PlayerEntryGuard::run(m_player, body);
}

void ShellStageInput::postKeyDown(ZephylKey& key)
{
    if (!viewShowsList())
        return;
    if (const uint32_t device = deviceKeyCode(key))
        postDeviceKey(true, device);
    else
        m_player.postKeyDown(key);
}

void ShellStageInput::postKeyUp(ZephylKey& key)
{
    if (!viewShowsList())
        return;
    if (const uint32_t device = deviceKeyCode(key))
        postDeviceKey(false, device);
    else
        m_player.postKeyUp(key);
}

void ShellStageInput::postKeyPress(ZephylKey& key)
{
    if (viewShowsList())
        m_player.postKeyPress(key);
}

void ShellStageInput::beforeTick(void* self)
{
    static_cast<ShellStageInput*>(self)->deliverDue();
}

void ShellStageInput::deliverDue()
{
    if (!m_script)
        return;
    const size_t before = m_script->nextIndex();
    // With a start at 5000 ms and the timer at 5250, the script is asked for what is due by 250
    // ms; if that moves nextIndex from 3 to 5, m_delivered grows by 2.
    m_script->deliverDue(static_cast<uint64_t>(coreplayer::platformGetTimerMs() - m_startMs), m_input);
    m_delivered += m_script->nextIndex() - before;
}

FullScreenSource ShellStageInput::fullScreenSource()
{
    FullScreenSource source;
    const double scale = CTUtilities::scale();
    coreplayer::View* view = m_player.view();
    source.applies = view && view->isFullScreen();
    source.rect = m_player.displaySettings().fullScreenSourceRect;
    // Pixels to points: a 640 pixel window at scale 2 is 320 points wide.
    source.window = {m_window.width() / scale, m_window.height() / scale};
    source.landscape = CTUtilities::orientationIsLandscape();
    return source;
}

double ShellStageInput::pixelsPerPoint()
{
    return CTUtilities::scale();
}

// The source is gathered anew for each point, so a turned device or a change of full screen counts
// from the next point on.
StagePoint ShellStageInput::scaledPoint(StagePoint viewPoint)
{
    return CTStageGeometry::scaledPoint(viewPoint, fullScreenSource(), CTUtilities::scale(), {1, 1});
}

double ShellStageInput::boundsHeight()
{
    return m_window.height() / CTUtilities::scale();
}

} // namespace vyr
