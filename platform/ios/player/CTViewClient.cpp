/*
 * Connects the core's view to the device's stage view: most calls pass straight through, while the
 * window host supplies the scale, the OpenGL ES kind and the content version. The constructor
 * already applies the descriptor's aspect ratio and automatic turning, so the host and the stage
 * view must be ready to answer by then. Display contexts are made here but owned by the caller;
 * the stage view just borrows the pointer until displayContextGoing() clears it.
 */
#include "platform/ios/player/CTViewClient.h"

#include "host/uikit/DeviceProfile.h"
#include "platform/ios/player/CTPlayerConfiguration.h"
#include "platform/ios/player/CTStageViewSide.h"
#include "platform/ios/player/CTWindowHost.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/core/player/DisplayContext.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/view/View.h"

namespace vyr {

namespace {

constexpr int32_t kAspectPortrait = 1;
constexpr int32_t kAspectLandscape = 2;
constexpr int32_t kAspectAny = 3;
constexpr int32_t kOrientationPortrait = 1;
constexpr int32_t kOrientationLandscapeRight = 3;
// Content of this SWF version or later keeps an orientation that already
// suits the aspect ratio asked for.
constexpr int32_t kKeepsSuitingOrientationVersion = 21;
// An entry of a text buffer: the character, then two units of its own.
constexpr int32_t kTextEntryUnits = 3;
// The player's OpenGL ES kinds that draw through a GL context.
constexpr int32_t kGlesVersion2 = 3;
constexpr int32_t kGlesVersion3 = 4;

// Orientation 0, unknown, is neither landscape nor portrait.
bool isLandscape(int32_t orientation)
{
    return orientation == 3 || orientation == 4;
}

bool isPortrait(int32_t orientation)
{
    return orientation == 1 || orientation == 2;
}

} // namespace

CTViewClient::CTViewClient(coreplayer::View* view, CTWindowHost& host, CTStageViewSide& stageView,
                           CTAppDescriptor& descriptor)
    : ViewClient(view), m_host(host), m_stageView(stageView)
{
    // Portrait wins if the descriptor asks for both. These calls reach the stage view at once and
    // may set its orientation as well.
    if (descriptor.wantsPortrait())
        setAspectRatioNamed("portrait");
    else if (descriptor.wantsLandscape())
        setAspectRatioNamed("landscape");
    else
        setAspectRatioNamed("any");
    setAutoOrients(descriptor.autoOrients());
}

void CTViewClient::onFocusEditText(bool focused)
{
    m_stageView.onFocusEditText(focused);
}

void CTViewClient::onEditTextGlobalBoundsChanged(coreplayer::RichEdit* field, const coreplayer::SRECT& bounds, bool)
{
    m_stageView.onEditTextGlobalBoundsChanged(field, bounds);
}

bool CTViewClient::editTextNeedsNewGlobalBounds(coreplayer::RichEdit* field)
{
    return m_stageView.editTextNeedsNewGlobalBounds(field);
}

void CTViewClient::onEditTextSelectionChanged(coreplayer::RichEdit* field)
{
    m_stageView.onEditTextSelectionChanged(field);
}

bool CTViewClient::isKeyboardActive()
{
    return m_stageView.isKeyboardActive();
}

bool CTViewClient::raiseSoftKeyboard()
{
    return m_stageView.showSoftKeyboard(true);
}

bool CTViewClient::lowerSoftKeyboard()
{
    m_stageView.showSoftKeyboard(false);
    m_stageView.endEditing();
    // The result of lowering is dropped: the answer is false whatever the stage view reports.
    return false;
}

void CTViewClient::maskPasswordChars(uint16_t* entries, int32_t count)
{
    // count is in entries, not units, so the buffer must hold 3 * count units. With count 2 the
    // mask goes to units 0 and 3, and the two units after each character keep their values.
    for (int32_t i = 0; i < count; ++i)
        entries[i * kTextEntryUnits] = kPasswordMask;
}

bool CTViewClient::isFullScreen()
{
    return m_stageView.isFullScreen();
}

void CTViewClient::setFullScreen(bool on, bool interactive)
{
    // Remembered even when the full-screen state does not change and the stage view is not called.
    m_interactiveFullScreen = interactive;
    if (on != isFullScreen())
        m_stageView.setFullScreen(on);
}

int32_t CTViewClient::getOrientation()
{
    return m_stageView.orientation();
}

void CTViewClient::setOrientation(int32_t orientation)
{
    m_stageView.setOrientation(orientation);
}

bool CTViewClient::turnsStage()
{
    return m_stageView.turnsStage();
}

void CTViewClient::setAspectRatio(int32_t aspectRatio)
{
    m_stageView.setAspectRatio(aspectRatio);
}

int32_t CTViewClient::getDeviceOrientation()
{
    return host::DeviceProfile::current().deviceOrientation;
}

bool CTViewClient::getAutoOrients()
{
    return m_stageView.autoOrients();
}

void CTViewClient::setAutoOrients(bool autoOrients)
{
    m_stageView.setAutoOrients(autoOrients);
}

std::vector<std::string> CTViewClient::getSupportedOrientations()
{
    return {"default", "rotatedLeft", "rotatedRight", "upsideDown"};
}

const char* CTViewClient::stageOrientationName(int32_t orientation)
{
    // Number 1 and anything outside 0 to 4 share the name "default".
    switch (orientation) {
    case 0: return "unknown";
    case 2: return "upsideDown";
    case 3: return "rotatedRight";
    case 4: return "rotatedLeft";
    default: return "default";
    }
}

const char* CTViewClient::deviceOrientationName(int32_t orientation)
{
    // The two landscape numbers are swapped against the stage's names, so device orientation 3 is
    // "rotatedLeft", which orientationNamed() turns into stage orientation 4.
    switch (orientation) {
    case 3: return "rotatedLeft";
    case 4: return "rotatedRight";
    default: return stageOrientationName(orientation);
    }
}

int32_t CTViewClient::orientationNamed(const std::string& name)
{
    if (name == "default")
        return 1;
    if (name == "rotatedLeft")
        return 4;
    if (name == "rotatedRight")
        return 3;
    if (name == "upsideDown")
        return 2;
    return 0;
}

void CTViewClient::setOrientationNamed(const std::string& name)
{
    // An unknown name is not filtered out: it reaches the stage view as orientation 0.
    setOrientation(orientationNamed(name));
}

void CTViewClient::setAspectRatioNamed(const std::string& name)
{
    // With a version limit of 20 the orientation is set every time; with 21 it is set only if the
    // stage is heading for the wrong side.
    const bool olderContent = m_host.swfVersionLimit() < kKeepsSuitingOrientationVersion;
    if (name == "portrait") {
        setAspectRatio(kAspectPortrait);
        // The pending orientation is asked, not the current one, so a rotation already under way
        // counts. For newer content, a pending 2 stays upside down, 4 becomes 1, and an unknown 0
        // is left alone.
        if (olderContent || isLandscape(m_stageView.pendingOrientation()))
            setOrientation(kOrientationPortrait);
    } else if (name == "landscape") {
        setAspectRatio(kAspectLandscape);
        // The mirror case: newer content heading for 4 keeps it, while 1 or 2 becomes 3.
        if (olderContent || isPortrait(m_stageView.pendingOrientation()))
            setOrientation(kOrientationLandscapeRight);
    } else {
        // Lifting the limit leaves the present orientation as it is.
        setAspectRatio(kAspectAny);
    }
}

bool CTViewClient::needsInitialPaint()
{
    if (m_firstPaintTaken)
        return false;
    // Marked when asked, not when painted, so a failed paintInitial() does not make this answer
    // true again.
    m_firstPaintTaken = true;
    return true;
}

bool CTViewClient::paintInitial()
{
    return view()->ensureDisplayContext(true);
}

void CTViewClient::getContentPixelSize(coreplayer::SRECT& out)
{
    out = coreplayer::SRECT{0, devicePixels(m_stageView.contentWidth()), 0, devicePixels(m_stageView.contentHeight())};
    // In full screen a source rectangle that is not empty replaces the view's size. Its position
    // is dropped: x from 10 to 330 gives a width of 320 starting at 0.
    if (!isFullScreen())
        return;
    const coreplayer::SRECT source = m_host.fullScreenSourceRect();
    if (source.isEmpty())
        return;
    out.xmax = source.xmax - source.xmin;
    out.ymax = source.ymax - source.ymin;
}

void CTViewClient::getStagePixelRect(coreplayer::SRECT& stage, coreplayer::SRECT& pixels)
{
    // The stage rectangle is handed out empty, and pixels is the view's own size even when a
    // full-screen source rectangle is set.
    stage = coreplayer::SRECT{0, 0, 0, 0};
    pixels = coreplayer::SRECT{0, devicePixels(m_stageView.contentWidth()), 0, devicePixels(m_stageView.contentHeight())};
}

int32_t CTViewClient::devicePixels(double points)
{
    // The fraction is cut off, not rounded: 187.5 points at scale 3 is 562.5, giving 562.
    return static_cast<int32_t>(points * m_host.scale());
}

void CTViewClient::invalidateRect(const coreplayer::SRECT&)
{
    // The rectangle is ignored and the stage view as a whole is marked for drawing.
    m_stageView.setNeedsDisplay();
}

std::unique_ptr<coreplayer::DisplayContext> CTViewClient::createDisplayContext(int32_t, uint32_t,
                                                                               const coreplayer::SRECT& size,
                                                                               const coreplayer::SRECT&)
{
    const int32_t width = size.xmax - size.xmin;
    const int32_t height = size.ymax - size.ymin;
    // The host's kind decides here: 3 or 4 gets a GL context, any other a software one.
    const int32_t glesKind = m_host.glesKind();
    std::unique_ptr<coreplayer::DisplayContext> context =
        glesKind == kGlesVersion2 || glesKind == kGlesVersion3
            ? m_stageView.newGLDisplayContext(glesKind, width, height)
            : m_stageView.newSoftwareDisplayContext(width, height, CTPlayerConfiguration::pixelFormat());
    // A context that cannot draw goes at once, before the stage view sees it.
    if (!context || !context->setUp())
        return nullptr;
    // Handed over before ownership returns to the caller, so the stage view's pointer is valid
    // only while the caller keeps the context.
    m_stageView.setDisplayContext(context.get());
    return context;
}

std::unique_ptr<coreplayer::PlatformBitmap> CTViewClient::createSurface(int32_t width, int32_t height,
                                                                        uint32_t format, uint32_t flags)
{
    return coreplayer::HeapBitmapSurface::makeDrawable(width, height, format, flags);
}

void CTViewClient::displayContextGoing(coreplayer::DisplayContext*)
{
    // The argument is not compared with the context in use; the stage view's pointer is cleared in
    // any case.
    m_stageView.setDisplayContext(nullptr);
}

} // namespace vyr
