/*
 * Stands between a script's text object and the controller that owns the native text view. Setters
 * for the font, colour and keyboard codes store the script's value for the getters and hand the
 * controller a converted form. The font and the frame both depend on the stage's scale, so
 * setViewPort places the frame and also renews the font when that scale has changed. Reports from
 * the controller go the other way through enter, which calls the client only inside the player's
 * entry guard.
 */
#include "platform/ios/stagetext/CTStageText.h"

#include <cairo.h>

#include <cmath>
#include <utility>

#include "host/coregraphics/BitmapDrawingContext.h"
#include "host/ime/SoftKeyboardController.h"
#include "host/uikit/TextControlRenderer.h"
#include "host/uikit/UIFont.h"
#include "host/uikit/UIView.h"
#include "platform/ios/stage/CTUtilities.h"
#include "platform/ios/stagetext/StageTextCodes.h"
#include "platform/ios/stagetext/StageTextFont.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/geom/Matrix.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/view/View.h"

namespace vyr {

namespace {

constexpr uint32_t kReturnKey = 13;

// Splits 0xAARRGGBB into fractions in the order red, green, blue, alpha: 0xff000000 gives {0, 0,
// 0, 1}.
host::UIView::Color colourOf(uint32_t argb)
{
    return {((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0,
            (argb >> 24) / 255.0};
}

// The stage's matrix maps twips; the viewport is in stage pixels.
coreplayer::MATRIX pixelsToDeviceOf(const coreplayer::DisplayList& list)
{
    coreplayer::MATRIX m;
    list.deviceMatrixFromStage(m);
    using coreplayer::MATRIX;
    // A pixel is 20 twips, so the four linear terms grow by 20, while the translation is already
    // in device units and stays. A term of 0.1 device pixels per twip becomes 2 per stage pixel.
    MATRIX::setA(m, MATRIX::getA(m) * 20);
    MATRIX::setB(m, MATRIX::getB(m) * 20);
    MATRIX::setC(m, MATRIX::getC(m) * 20);
    MATRIX::setD(m, MATRIX::getD(m) * 20);
    return m;
}

} // namespace

CTStageText::CTStageText(coreplayer::CorePlayer& player, coreplayer::StageTextClient* client, bool multiline,
                         StageViewSource stageView, host::SoftKeyboardController* keyboard, bool panningEnabled)
    : m_player(player), m_client(client), m_stageView(std::move(stageView)), m_keyboard(keyboard),
      m_controller(*this, multiline, keyboard, panningEnabled)
{
    // Whether the control shows is the platform view's own until script sets it.
    setFlag(kVisible, compatibilitySwitch(kInitiallyVisible));
}

// The controller is a member and is destroyed after this body. With the client cleared first, a
// report it still makes stops at the first test in enter.
CTStageText::~CTStageText() { m_client = nullptr; }

template <typename F>
bool CTStageText::enter(F&& body)
{
    if (!m_client)
        return false;
    bool ran = false;
    auto guarded = [&] {
        // Tested again because entering the guard lies between the first test and this one. ran
        // stays false when the guard does not call the body.
        if (m_client) {
            body(*m_client);
            ran = true;
        }
    };
    coreplayer::PlayerEntryGuard::run(m_player, guarded);
    return ran;
}

void CTStageText::setFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }

// ---- Properties ---------------------------------------------------------------------

void CTStageText::setFontFamily(std::optional<std::string> family)
{
    m_fontFamily = std::move(family);
    updateFont();
}

void CTStageText::setFontSize(int32_t size)
{
    m_fontSize = size;
    updateFont();
}

void CTStageText::setColor(uint32_t color)
{
    m_color = color;
    updateFont();
}

void CTStageText::setBold(bool bold)
{
    setFlag(kBold, bold);
    updateFont();
}

void CTStageText::setItalic(bool italic)
{
    setFlag(kItalic, italic);
    updateFont();
}

void CTStageText::setRestrict(std::optional<std::u16string> restrict)
{
    m_restrict = std::move(restrict);
    // An unset restriction and an empty one both pass an empty string, so the second argument
    // tells them apart.
    m_controller.setRestrictMap(
        std::make_unique<RestrictMap>(m_restrict ? *m_restrict : std::u16string(), m_restrict.has_value()));
}

void CTStageText::setReturnKeyLabel(int32_t code)
{
    m_returnKeyLabel = code;
    // The script's own code is kept for the getter, and only the controller sees the native value.
    // The setters for alignment, keyboard type and capitals work the same way.
    m_controller.setReturnKeyType(StageTextCodes::returnKeyType(code));
}

void CTStageText::setTextAlign(int32_t code)
{
    m_textAlign = code;
    m_controller.setTextAlignment(StageTextCodes::textAlignment(code));
}

void CTStageText::setSoftKeyboardType(int32_t code)
{
    m_softKeyboardType = code;
    m_controller.setKeyboardType(StageTextCodes::keyboardType(code));
}

void CTStageText::setAutoCapitalize(int32_t code)
{
    m_autoCapitalize = code;
    m_controller.setAutocapitalizationType(StageTextCodes::autocapitalizationType(code));
}

void CTStageText::setAutoCorrect(bool on)
{
    setFlag(kAutoCorrect, on);
    m_controller.setAutoCorrect(on);
}

void CTStageText::setVisible(bool visible)
{
    setFlag(kVisible, visible);
    m_controller.setVisible(visible);
}

// Rebuilds face, size and colour together from the stored properties, whichever of them changed.
// An unset family is looked up as an empty name.
void CTStageText::updateFont()
{
    const std::string family = m_fontFamily.value_or(std::string());
    const std::string face =
        StageTextFont::faceName(AppFontMap::shared(), family, m_flags & kBold, m_flags & kItalic);
    m_controller.setFont(StageTextFont::font(face, StageTextFont::pointSize(m_fontSize, screenScale(), m_scale)));
    m_controller.setTextColor(colourOf(m_color));
}

// ---- The stage and the viewport -------------------------------------------------------

void CTStageText::setStage(coreplayer::DisplayList& list)
{
    m_controller.setStage(m_stageView ? m_stageView() : nullptr);
    // The viewport may have been set before there was a stage, so the stored one is applied again
    // with this stage's matrix.
    setViewPort(&list, nullptr);
}

bool CTStageText::removeFromStage(coreplayer::DisplayList* list)
{
    // Asked before the view leaves the stage, so that the answer describes the control as it was
    // until now.
    const bool clearKeyboard = list && compatibilitySwitch(kClearKeyboardOnRemoval)
                               && m_controller.willDispatchSoftKeyboardDeactivateEvent();
    m_controller.setStage(nullptr);
    return clearKeyboard;
}

void CTStageText::setViewPort(coreplayer::DisplayList* list, const coreplayer::SRECT* viewPort)
{
    if (viewPort)
        m_viewPort = *viewPort;
    // Without a list the rectangle has still been stored, and setStage places it later. An xmin of
    // kEmpty means there is nothing to place.
    if (!list || m_viewPort.xmin == coreplayer::SRECT::kEmpty)
        return;
    coreplayer::SRECT device;
    coreplayer::MATRIX::transformRect(pixelsToDeviceOf(*list), m_viewPort, device);
    // From device pixels to points: at screen scale 2, a device rectangle from 20 to 220 across
    // becomes x 10 and width 100.
    const double s = screenScale();
    m_controller.updateViewPort(
        {device.xmin / s, device.ymin / s, (device.xmax - device.xmin) / s, (device.ymax - device.ymin) / s});
    double deviceScale[2] = {1, 1};
    list->deviceScale(deviceScale);
    if (deviceScale[1] != m_scale) {
        m_scale = deviceScale[1];
        updateFont();
    }
    enter([](coreplayer::StageTextClient& client) { client.onComplete(); });
}

bool CTStageText::drawViewPortToBitmapData(coreplayer::BitmapDataCore& bitmap)
{
    if (!bitmap.hasValidSurface() || !bitmap.pixelWords())
        return false;
    const int32_t width = bitmap.getWidth(), height = bitmap.getHeight();
    std::unique_ptr<host::BitmapDrawingContext> context = host::BitmapDrawingContext::create(
        reinterpret_cast<uint8_t*>(bitmap.pixelWords()), width, height, bitmap.stride() * 4,
        host::BitmapDrawingContext::PixelKind::kPremultiplied32);
    if (!context)
        return false;
    // Points times the screen scale are device pixels, and these divided by the stage's scale are
    // stage pixels. Screen 2 and stage 4 give 0.5, so 100 points cover 50 bitmap pixels. A stage
    // scale of 0 skips the division.
    const double k = m_scale == 0 ? screenScale() : screenScale() / m_scale;
    context->save();
    cairo_scale(context->cairo(), k, k);
    const bool drawn = host::TextControlRenderer::render(m_controller.textView(), *context);
    context->restore();
    context.reset();
    bitmap.invalidateRect(coreplayer::SRECT{0, width, 0, height}, true);
    return drawn;
}

// ---- What the controller asks and tells ---------------------------------------------

bool CTStageText::compatibilitySwitch(int32_t bit)
{
    return coreplayer::PlayerCompatibilityFlags::currentSwitch(m_player.vmCore(), bit);
}

// Having no keyboard object counts as the keyboard being up, so shouldBeginEditing does not ask
// script about one coming.
bool CTStageText::keyboardActive() { return !m_keyboard || m_keyboard->shown(); }

bool CTStageText::fullScreenWithoutInteraction()
{
    coreplayer::DisplayList* list = m_player.mainDisplayList();
    coreplayer::View* view = list ? m_player.windowView(list) : nullptr;
    return view && view->isFullScreen() && !view->isFullScreenInteractive();
}

bool CTStageText::softKeyboardActivating()
{
    // Stays false when enter does not reach the client, so editing then goes ahead.
    bool prevented = false;
    enter([&](coreplayer::StageTextClient& client) { prevented = client.onSoftKeyboardActivating(); });
    return prevented;
}

void CTStageText::didBeginEditing()
{
    enter([](coreplayer::StageTextClient& client) { client.onFocusIn(true); });
}

void CTStageText::didEndEditing()
{
    enter([](coreplayer::StageTextClient& client) { client.onFocusIn(false); });
}

void CTStageText::textDidChange()
{
    enter([](coreplayer::StageTextClient& client) { client.onChange(); });
}

bool CTStageText::returnKeyPressed()
{
    bool prevented = false;
    enter([&](coreplayer::StageTextClient& client) {
        // Both events are sent before the answers are joined; joining the calls themselves with ||
        // would drop the key up after a prevented key down.
        const bool downPrevented = client.onKeyEvent(kReturnKey, true);
        const bool upPrevented = client.onKeyEvent(kReturnKey, false);
        prevented = downPrevented || upPrevented;
    });
    return prevented;
}

void CTStageText::softKeyboardDidShow(const coreplayer::SRECT& keyboard)
{
    enter([&](coreplayer::StageTextClient& client) { client.onSoftKeyboardActivate(keyboard); });
}

void CTStageText::softKeyboardDidHide(int32_t triggerType)
{
    enter([&](coreplayer::StageTextClient& client) {
        // The controller sets 1 when the return key ends the editing, and goes back to 0 after a
        // reported hide.
        client.onSoftKeyboardDeactivate(triggerType == 1 ? "userTriggered" : "contentTriggered");
    });
}

double CTStageText::screenScale() { return CTUtilities::scale(); }

} // namespace vyr
