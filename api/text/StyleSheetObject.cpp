/*
 * Holds a script object that maps style names to text formats, finds formats in it for text
 * fields, and turns CSS text into plain script objects. Setting the styles only stores the object;
 * the fields are gone over again when update is called, so a change made without it is not pushed
 * to them. Lookups read the stored object anew each time and keep no cache. The three parsing
 * natives use no state of the instance and hand their results back to the caller, leaving the
 * stored styles alone.
 */
#include "api/text/StyleSheetObject.h"

#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/TextFormatObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "player/display/RichEdit.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/text/CssTextParser.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrWrongType = 2005;

razuvez::String* utf8String(razuvez::VmCore* core, const std::string& text)
{
    return core->internUtf8(text.data(), int32_t(text.size()));
}

} // namespace

StyleSheetObject::StyleSheetObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

razuvez::VmObject* StyleSheetObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // Script slots lie behind the C++ object in the same block, so the extra size is the class's
    // total less the C++ part: a total of 120 with a C++ size of 96 would ask for 24 more bytes.
    // The total must not be the smaller one, as the unsigned difference would wrap.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - sizeof(StyleSheetObject))
        StyleSheetObject(table, classObject->prototype());
}

bool StyleSheetObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    // The styles object may be held by nothing but this field, so it has to be marked here to
    // outlive a collection.
    gc->markReference(m_styles);
    return false;
}

// ---- Styles of the text fields ------------------------------------------------------

const TextFormatRecord* StyleSheetObject::lookupStyleFormat(const char* name)
{
    const TextFormatRecord* found = nullptr;
    // The result starts as null and is set only when formatOfStyle returns, so an error thrown on
    // the way leaves no half-made answer.
    EventRaising::reported(this, [&] { found = formatOfStyle(name); });
    return found;
}

const TextFormatRecord* StyleSheetObject::formatOfStyle(const char* name)
{
    if (!m_styles)
        return nullptr;
    std::string key(name);
    // Only ASCII capitals are folded, so ".Heading" is looked up as ".heading" and the bytes of
    // other UTF-8 characters stay as they are. A style stored under a name with capitals is not
    // found.
    for (char& c : key)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    razuvez::Toplevel* toplevel = this->toplevel();
    const razuvez::Atom style = toplevel->getPublicProperty(m_styles->toAtom(), utf8String(core(), key));
    if (razuvez::isNullOrUndefined(style))
        return nullptr;
    // The throw does not return, so the cast below is reached only with a real TextFormat. The
    // pointer returned is into that object, not to a copy, and holds only while the object lives.
    if (!isApiInstance(style, classes::zephyl_text_TextFormat, toplevel))
        toplevel->throwArgumentErrorArgs(kErrWrongType, core()->internCString("0"), core()->internCString("TextFormat"));
    return &static_cast<TextFormatObject*>(razuvez::atomObject(style))->record();
}

// ---- The refresh walk ------------------------------------------------------------------

void StyleSheetObject::refreshTextFields(SObject* root)
{
    RichEdit::reapplyStyleSheetIn(root, static_cast<razuvez::VmObject*>(this));
}

void StyleSheetObject::refreshAllTextFields(CorePlayer* player)
{
    RichEdit::reapplyStyleSheetEverywhere(*player, static_cast<razuvez::VmObject*>(this));
}

// ---- Natives ---------------------------------------------------------------------------

razuvez::Atom StyleSheetObject::getStyles(StyleSheetObject* self, razuvez::MethodEnv*)
{
    return self->m_styles ? self->m_styles->toAtom() : razuvez::nullObjectAtom;
}

void StyleSheetObject::setStyles(StyleSheetObject* self, razuvez::Atom styles, razuvez::MethodEnv* env)
{
    // A null can carry the object tag, so the tag test alone would let it through. Both cases
    // throw 2005, which means that styles once set can be replaced but not cleared.
    if (!razuvez::isObjectAtom(styles) || !razuvez::atomObject(styles)) {
        razuvez::VmCore* core = env->core();
        env->toplevel()->throwArgumentErrorArgs(kErrWrongType, core->internCString("0"), core->internCString("Object"));
    }
    // The barrier keeps the collector's reference counts and marking right; a plain assignment
    // would bypass both.
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(self), self, &self->m_styles, razuvez::atomObject(styles));
}

void StyleSheetObject::update(StyleSheetObject* self, razuvez::MethodEnv* env)
{
    self->refreshAllTextFields(PlayerToplevel::from(env->toplevel())->playerCore()->player());
}

razuvez::Atom StyleSheetObject::parseCssInternal(StyleSheetObject*, razuvez::String* cssText, razuvez::MethodEnv* env)
{
    if (!cssText)
        return razuvez::nullObjectAtom;
    const razuvez::StringUtf8View text(cssText);
    const auto rules = CssTextParser::parse(std::string_view(text.c_str(), size_t(text.length())));
    // Text that can't be parsed gives null, while text that parses to no rules gives an empty
    // object, so the caller can tell them apart.
    if (!rules)
        return razuvez::nullObjectAtom;
    razuvez::CompiledFrame frame(env);
    razuvez::Toplevel* toplevel = frame.toplevel();
    const razuvez::Atom result = frame.newObject({});
    for (const CssTextParser::Rule& rule : *rules) {
        std::vector<razuvez::Atom> styles;
        for (const std::string& selector : rule.selectors) {
            // Each selector gets an object of its own, so for "h1, h2" a later change to one style
            // does not show in the other. If two rules name the same selector, the later object
            // replaces the earlier one whole; their properties are not merged.
            styles.push_back(frame.newObject({}));
            toplevel->setPublicProperty(result, utf8String(frame.core(), selector), styles.back());
        }
        for (const auto& [name, value] : rule.declarations) {
            razuvez::String* property = utf8String(frame.core(), name);
            const razuvez::Atom written = frame.core()->newStringFromUtf8(value.data(), int32_t(value.size()))->toAtom();
            for (const razuvez::Atom style : styles)
                toplevel->setPublicProperty(style, property, written);
        }
    }
    return result;
}

razuvez::String* StyleSheetObject::parseCssFontFamily(StyleSheetObject*, razuvez::String* fontFamily,
                                                      razuvez::MethodEnv* env)
{
    if (!fontFamily)
        return nullptr;
    const razuvez::StringUtf8View text(fontFamily);
    const auto names = CssTextParser::parseFontFamily(std::string_view(text.c_str(), size_t(text.length())));
    if (!names)
        return nullptr;
    return env->core()->newStringFromUtf8(names->data(), int32_t(names->size()));
}

// Null gives 0, the same number as black, so the result alone does not show that a colour was
// missing.
uint32_t StyleSheetObject::parseColor(StyleSheetObject*, razuvez::String* color, razuvez::MethodEnv*)
{
    if (!color)
        return 0;
    const razuvez::StringUtf8View text(color);
    return CssTextParser::parseColor(std::string_view(text.c_str(), size_t(text.length())));
}

} // namespace coreplayer::api
