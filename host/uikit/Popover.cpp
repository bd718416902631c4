/*
 * Shows an image picker over a view and records which popover was presented last in the process.
 * The view pointer doubles as the visible flag, so presenting twice or dismissing twice does
 * nothing.
 */
#include "host/uikit/Popover.h"

#include "host/uikit/ImagePicker.h"

namespace host {

namespace {

Popover* shownPopover = nullptr;

} // namespace

Popover::Popover(ImagePicker& content, Delegate* delegate) : m_content(content), m_delegate(delegate) {}

Popover::~Popover()
{
    dismiss();
}

void Popover::setContentSize(double width, double height)
{
    m_contentSizeSet = true;
    m_contentWidth = width;
    m_contentHeight = height;
}

void Popover::presentFromRect(const ViewRect& rect, UIView* view)
{
    if (visible() || !view)
        return;
    m_from = rect;
    m_view = view;
    shownPopover = this;
    m_content.present(view);
}

void Popover::dismiss()
{
    if (!visible())
        return;
    // Cleared before the picker is dismissed, so a nested dismiss returns at once.
    m_view = nullptr;
    // A popover presented later may hold the pointer by now.
    if (shownPopover == this)
        shownPopover = nullptr;
    m_content.dismiss();
}

Popover* Popover::visiblePopover()
{
    return shownPopover;
}

void Popover::touchOutside()
{
    if (!visible())
        return;
    dismiss();
    // Dismissal by code or by the destructor does not reach the delegate.
    if (m_delegate)
        m_delegate->popoverDidDismiss(*this);
}

} // namespace host

