#pragma once

// The view's keys and composed text reach the focused text field of its
// display list here: the field edits by the key, writes its variable back
// and tells its script of the change.

#include "player/view/TextEditController.h"

namespace coreplayer {

class DisplayList;
class RichEditField;

class FieldTextEditing final : public TextEditController {
public:
    // The list outlives the editing.
    explicit FieldTextEditing(DisplayList& list) : m_list(list) {}

    bool isTextField(SObject* object) override;
    std::optional<std::u16string> text(SObject* field) override;
    bool handleKeyPress(SObject* field, ZephylKey& key) override;
    std::u16string variableName(SObject* field) override;
    bool setVariableText(SObject* field, const std::u16string& text) override;
    bool callChangedHandler(SObject* field, const std::u16string& name) override;
    void notifyChange(SObject* field, bool changed) override;
    void insertComposition(SObject* field, const std::u16string& text) override;
    void markDirty(SObject* field) override;
    void keepCaretVisible() override;

private:
    static RichEditField* fieldOf(SObject* object);

    DisplayList& m_list;
};

} // namespace coreplayer
