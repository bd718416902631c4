#pragma once

// The native part of a script StyleSheet: the formats its styles make, by
// lower-case style name, which the text fields it is attached to look up;
// the CSS, colour and font family readers of its script half; and the walk
// that formats again every text field using the sheet once its styles
// change: each display list's tree, children before their parent, in
// sibling order.

#include <cstddef>
#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer {
class CorePlayer;
class SObject;
class TextFormatRecord;
}

namespace coreplayer::api {

class StyleSheetObject final : public EventDispatcherObject {
public:
    // `_css`, the one slot the class declares, follows the native part, so
    // the binding's size covers it.
    static constexpr size_t kSlotAreaSize = 8;

    StyleSheetObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    // The instance factory of StyleSheet.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The format of the style of the name, whose letters need not be
    // lowered; null for none. What script raises on the way is reported as
    // this sheet's uncaught error, never passed on to the text engine. The
    // record stays the sheet's.
    const TextFormatRecord* lookupStyleFormat(const char* name);

    // Every text field of the subtree attached to this sheet applies it
    // again and is marked changed; other nodes are left alone.
    void refreshTextFields(SObject* root);
    // The same for the tree of each of the player's display lists.
    void refreshAllTextFields(CorePlayer* player);

    // ---- Natives -------------------------------------------------------------------

    // ArgumentError 2005 for anything but an object.
    static razuvez::Atom getStyles(StyleSheetObject* self, razuvez::MethodEnv* env);
    static void setStyles(StyleSheetObject* self, razuvez::Atom styles, razuvez::MethodEnv* env);
    // The sheet's styles changed: the text fields of every display list follow.
    static void update(StyleSheetObject* self, razuvez::MethodEnv* env);
    // Selector name to a style object of the declarations as written; null
    // for a text that breaks the grammar.
    static razuvez::Atom parseCssInternal(StyleSheetObject* self, razuvez::String* cssText, razuvez::MethodEnv* env);
    // The names joined by "," without blanks; null when none was found.
    static razuvez::String* parseCssFontFamily(StyleSheetObject* self, razuvez::String* fontFamily,
                                               razuvez::MethodEnv* env);
    // "#" and up to six hexadecimal digits; 0 for anything else.
    static uint32_t parseColor(StyleSheetObject* self, razuvez::String* color, razuvez::MethodEnv* env);

private:
    const TextFormatRecord* formatOfStyle(const char* name);

    razuvez::VmObject* m_styles = nullptr;
};

} // namespace coreplayer::api
