/*
 * Ties a new window to its view's display list and builds the single-edge moves on the virtual
 * bounds() and setBounds(), so a platform's overrides take effect here too.
 */
#include "player/view/Window.h"

#include "player/display/DisplayList.h"
#include "player/view/View.h"

namespace coreplayer {

Window::Window(CorePlayer* player, View* view, CloseCallback onClose)
    : m_player(player), m_view(view), m_closeCallback(onClose)
{
    // A null view, or one without a list, leaves the window unattached.
    DisplayList* list = view ? view->displayList() : nullptr;
    if (list)
        list->setWindow(this);
}

Window::~Window() = default;

void Window::setX(int32_t x)
{
    SRECT r = bounds();
    // Measured before xmin changes: 10 to 110 moved to 30 becomes 30 to 130.
    const int32_t width = r.xmax - r.xmin;
    r.xmin = x;
    r.xmax = x + width;
    setBounds(r);
}

void Window::setY(int32_t y)
{
    SRECT r = bounds();
    const int32_t height = r.ymax - r.ymin;
    r.ymin = y;
    r.ymax = y + height;
    setBounds(r);
}

void Window::setWidth(int32_t width)
{
    SRECT r = bounds();
    r.xmax = r.xmin + width;
    setBounds(r);
}

void Window::setHeight(int32_t height)
{
    SRECT r = bounds();
    r.ymax = r.ymin + height;
    setBounds(r);
}

bool Window::mayClose()
{
    return !m_scriptObject || !m_scriptObject->dispatchClosing();
}

} // namespace coreplayer
