/*
 * Turns a field's rectangle into a target transform for the stage and animates towards it. The
 * target is first stored as pending; if no move is running it starts at once, otherwise the stop
 * callback picks it up. That callback runs the same animation step again, and the chain ends when
 * the stage already has the pending transform.
 */
#include "platform/ios/app/CTStageViewController.h"

#include <algorithm>

#include "host/uikit/ViewAnimations.h"
#include "platform/ios/app/CTAppStageView.h"

namespace vyr {

CTStageViewController::CTStageViewController(CTAppStageView& stageView) : m_stageView(stageView) {}

CTStageViewController::~CTStageViewController()
{
    // The animations hold this controller as a bare pointer, so it must be withdrawn before the
    // object goes, or a late stop callback would reach freed memory.
    host::ViewAnimations::shared().forgetDelegate(this);
}

host::UIView* CTStageViewController::view()
{
    return &m_stageView;
}

void CTStageViewController::loadView(const host::ViewRect& keyWindowBounds)
{
    m_textFieldIsTransforming = false;
    m_stageWebViewScrolled = false;
    m_pendingTransform = {};
    m_videoView = nullptr;
    m_stageView.setFrame(keyWindowBounds);
}

double CTStageViewController::scrollOffset(const host::ViewRect& field, const host::ViewRect& visible,
                                           double stageHeight)
{
    if (field.y >= visible.y && field.y + field.height <= visible.y + visible.height)
        return 0;
    // With a field at y 500, 40 high, and a visible area at y 0, 300 high, this is 500 - 0 - 130 =
    // 370. On a stage 600 high the limit below cuts it to 300.
    const double centred = field.y - visible.y - (visible.height - field.height) / 2;
    // The upper limit first: a visible rectangle taller than the stage
    // leaves the stage where it is.
    return std::max(0.0, std::min(centred, stageHeight - visible.height));
}

void CTStageViewController::scrollRectIntoView(const host::ViewRect& field, const host::ViewRect& visible)
{
    if (m_stageWebViewScrolled)
        return;
    const double offset = scrollOffset(field, visible, m_stageView.bounds().height);
    // Up by the offset from the stage's untranslated place.
    const host::AffineTransform current = m_stageView.transform();
    // Takes back the present shift before adding the new one, so offsets don't pile up. With ty
    // -100 and an offset of 250, dy is -150 and an unscaled stage ends at -250.
    const double dy = -current.ty - offset;
    host::AffineTransform moved = current;
    moved.tx += current.c * dy;
    moved.ty += current.d * dy;
    // Stored even during a move; a later request replaces an earlier one that is still waiting.
    m_pendingTransform = moved;
    if (!m_textFieldIsTransforming)
        animateTransform(moved);
}

void CTStageViewController::animateTransform(const host::AffineTransform& transform)
{
    // Ends the chain from the stop callback and leaves the transforming flag false.
    if (transform == m_stageView.transform())
        return;
    m_textFieldIsTransforming = true;
    host::ViewAnimations& animations = host::ViewAnimations::shared();
    animations.beginAnimations(kScrollAnimation, nullptr);
    animations.setAnimationDelegate(this, &CTStageViewController::onTransformStopped);
    animations.setAnimationDuration(kScrollSeconds);
    animations.setAnimationCurve(host::ViewAnimations::kEaseInOut);
    m_stageView.setTransform(transform);
    if (m_videoView)
        m_videoView->setTransform(transform);
    animations.commitAnimations();
}

void CTStageViewController::onTransformStopped(void* self, const char*, bool, void*)
{
    auto* controller = static_cast<CTStageViewController*>(self);
    // Cleared first; the next call sets it again only if another move is due.
    controller->m_textFieldIsTransforming = false;
    controller->animateTransform(controller->m_pendingTransform);
}

} // namespace vyr
