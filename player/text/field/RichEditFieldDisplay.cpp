#include "player/text/field/RichEditField.h"

#include "player/display/RenderTarget.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"

namespace coreplayer {

// A placed field shows its record's text at once; there is no variable
// binding to pull a value from instead.
RichEdit* RichEditField::createFor(SObject* owner)
{
    auto* field = new RichEditField(owner);
    field->bindVariable();
    field->updateFromVariable();
    return field;
}

void RichEditField::setBox(const SRECT& box)
{
    setFieldBounds(box);
    m_autoSizeValid = false;
}

// A field without a display object has no transform to follow: its box
// alone gives the layout.
void RichEditField::requestLayout()
{
    if (!updateDeviceMatrix())
        setLayoutRect(layoutRectOfBounds());
}

bool RichEditField::hasLinks() const
{
    if (!(m_flags & kHtml))
        return false;
    for (const std::unique_ptr<ECharFormat>& format : m_charFormats)
        if (!format->url().empty())
            return true;
    return false;
}

SRECT RichEditField::recordBounds() const
{
    const SCharacter* record = m_owner ? m_owner->character() : nullptr;
    return record ? record->bounds : SRECT();
}

DisplayList* RichEditField::displayList() const
{
    return m_owner && m_owner->renderTarget() ? m_owner->renderTarget()->displayList() : nullptr;
}

bool RichEditField::ownerIsClipLayer() const { return m_owner && m_owner->aux().clipDepth != 0; }

} // namespace coreplayer
