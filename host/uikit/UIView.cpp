/*
 * Links views into a tree by unowned pointers, changing the superview's list and the view's back
 * pointer together so that a view stands in at most one list.
 */
#include "host/uikit/UIView.h"

#include <algorithm>

namespace host {

UIView::UIView(const Rect& frame, std::string className)
    : m_className(std::move(className)), m_frame(frame), m_bounds{0, 0, frame.width, frame.height}
{
}

UIView::~UIView()
{
    removeFromSuperview();
    for (UIView* view : m_subviews)
        view->m_superview = nullptr;
}

void UIView::setFrame(const Rect& frame)
{
    m_frame = frame;
    m_bounds.width = frame.width;
    m_bounds.height = frame.height;
}

void UIView::setBounds(const Rect& bounds)
{
    m_bounds = bounds;
    m_frame.width = bounds.width;
    m_frame.height = bounds.height;
}

void UIView::addSubview(UIView* view)
{
    insertSubview(view, m_subviews.size());
}

void UIView::insertSubview(UIView* view, size_t index)
{
    if (!view || view == this)
        return;
    view->removeFromSuperview();
    // The index counts after the removal above: in A, B, C, moving A to 3 finds two views left, is
    // clamped to 2 and puts A last.
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), view);
    view->m_superview = this;
}

void UIView::removeFromSuperview()
{
    if (m_superview)
        m_superview->detach(this);
}

void UIView::detach(UIView* view)
{
    std::erase(m_subviews, view);
    view->m_superview = nullptr;
}

} // namespace host
