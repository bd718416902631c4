/*
 * Connects the view's text editing to the text field behind a display object. Each call that needs
 * the field resolves it through fieldOf and does nothing, or answers empty or false, when the
 * object is not a live edit-text node. Strings leave the field as UTF-8 and are handed on as
 * UTF-16. The one piece of state is the display list, which supplies the focused node and the
 * player for keeping the caret in view.
 */
#include "player/text/field/FieldTextEditing.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/ZephylKey.h"
#include "player/core/util/TextEncodings.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/text/field/FieldScriptEvents.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

std::u16string unitsOf(const std::string& utf8)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    // Decoding runs twice: with no buffer it only counts the units, then it fills a string of
    // exactly that size.
    std::u16string units(size_t(decodeUtf8(bytes, length, nullptr, 0)), u'\0');
    decodeUtf8(bytes, length, units.data(), int32_t(units.size()));
    return units;
}

// Twips to whole pixels, each edge truncated toward zero.
SRECT pixelsOf(const SRECT& twips)
{
    // 399 twips give 19 pixels and -30 give -1.
    return SRECT{twips.xmin / 20, twips.xmax / 20, twips.ymin / 20, twips.ymax / 20};
}

} // namespace

// Every edit-text node of a list gets its field from the text engine.
RichEditField* FieldTextEditing::fieldOf(SObject* object)
{
    // The kind has to be checked before the cast below, which does no checking itself.
    if (!object || object->destroyed() || object->kind() != SCharacter::kEditText)
        return nullptr;
    return static_cast<RichEditField*>(object->aux().textField);
}

bool FieldTextEditing::isTextField(SObject* object) { return fieldOf(object) != nullptr; }

std::optional<std::u16string> FieldTextEditing::text(SObject* field)
{
    RichEditField* edited = fieldOf(field);
    // No field gives no value, while an empty field gives an empty string; callers can tell the
    // two apart.
    if (!edited)
        return std::nullopt;
    return unitsOf(edited->getHtmlOrPlainText());
}

bool FieldTextEditing::handleKeyPress(SObject* field, ZephylKey& key)
{
    RichEditField* edited = fieldOf(field);
    return edited && edited->handleKeyDown(key);
}

std::u16string FieldTextEditing::variableName(SObject* field)
{
    RichEditField* edited = fieldOf(field);
    return edited ? unitsOf(edited->variableName()) : std::u16string();
}

// The field keeps the text the key made: that is what its variable takes.
bool FieldTextEditing::setVariableText(SObject* field, const std::u16string&)
{
    RichEditField* edited = fieldOf(field);
    return edited && edited->writeVariable();
}

// Movies of the older engine are not played here: no frame or function of
// theirs exists to run.
bool FieldTextEditing::callChangedHandler(SObject*, const std::u16string&) { return false; }

void FieldTextEditing::notifyChange(SObject* field, bool)
{
    RichEditField* edited = fieldOf(field);
    if (FieldScriptEvents* events = edited ? edited->scriptEvents() : nullptr)
        events->dispatchEvent("change", true, false);
}

// The field's own composition, when it has one, is what the text replaces.
void FieldTextEditing::insertComposition(SObject* field, const std::u16string& text)
{
    RichEditField* edited = fieldOf(field);
    if (!edited || !edited->isEditable())
        return;
    int64_t start = 0;
    int64_t end = 0;
    // Equal ends mean that nothing is being composed, and the text then goes in through
    // insertText.
    edited->getComposition(start, end);
    if (start < end)
        edited->commitComposition(text);
    else
        edited->insertText(text, true);
}

void FieldTextEditing::markDirty(SObject* field)
{
    if (field && !field->destroyed())
        field->setDirty(SObject::kChanged);
}

void FieldTextEditing::keepCaretVisible()
{
    SObject* node = m_list.textFocusNode();
    RichEditField* field = fieldOf(node);
    CorePlayer* player = m_list.player();
    if (!field || !field->isEditable() || !player)
        return;
    SRECT bounds;
    player->getObjectBounds(node, bounds, 0);
    bounds = pixelsOf(bounds);
    SRECT caret;
    if (field->caretRect(field->caretIndex(), caret)) {
        // The caret is in the field's own space, so two opposite corners are mapped to the stage
        // and a rectangle is rebuilt from them. SRECT takes both x values before the y values.
        SPOINT topLeft{caret.xmin, caret.ymin};
        SPOINT bottomRight{caret.xmax, caret.ymax};
        player->localToGlobal(node, topLeft, 0);
        player->localToGlobal(node, bottomRight, 0);
        caret = SRECT{topLeft.x, bottomRight.x, topLeft.y, bottomRight.y};
    } else {
        // Without a caret rectangle, an empty one at the field's top left corner stands in: bounds
        // starting at 10, 20 give 10, 10, 20, 20.
        caret = SRECT{bounds.xmin, bounds.xmin, bounds.ymin, bounds.ymin};
    }
    player->showRectAboveKeyboard(bounds, caret);
}

} // namespace coreplayer
