/*
 * Keeps the settings of the script justifiers and tab stops, and turns a justifier's settings into
 * the layout engine's rules when they are first asked for. The setters only check and store;
 * engineJustifier() then parses the locale and calls the virtual makeRules(), where the space and
 * East Asian classes each build their own kind of rules from their fields. The result is kept in
 * m_rules, owned by the justifier and destroyed with it. Named settings are stored as engine codes
 * and translated back to text when read.
 */
#include "api/text/engine/TextJustifierObject.h"

#include <cmath>

#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/EngineNames.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/text/FontEngineHost.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

// The engine takes spacing factors in 1/2048 steps, so 2048 stands for a factor of 1.
constexpr int32_t kUnitsPerFactor = 2048;

// Script-declared slots lie behind the native object, so the allocation is enlarged by the traits'
// total size less the native size. Passing the wrong Object type would make that sum wrong.
template <typename Object>
razuvez::VmObject* newInstanceOf(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        Object(table, classObject->prototype());
}

// Adding a half before the cut rounds to the nearest step: 1.3 gives 2662.4, then 2662. This works
// for values from 0 up, which is what the spacing setters keep to.
int32_t engineUnits(double factor) { return int32_t(factor * kUnitsPerFactor + 0.5); }

FontEngineHost* hostOf(razuvez::Toplevel* toplevel)
{
    return FontEngineHost::instance(*PlayerToplevel::from(toplevel)->playerCore()->player()->globals(), toplevel);
}

} // namespace

TextJustifierObject::TextJustifierObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

TextJustifierObject::~TextJustifierObject()
{
    TVgc::GC::clearRCSlot(&m_locale);
    // The rules belong to the engine and not to the collector, so they are freed by hand. They are
    // null if no one ever asked for them.
    if (m_rules)
        fontengine::destroyJustifierRules(m_rules);
}

razuvez::VmObject* TextJustifierObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newInstanceOf<TextJustifierObject>(classObject);
}

razuvez::VmObject* SpaceJustifierObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newInstanceOf<SpaceJustifierObject>(classObject);
}

razuvez::VmObject* EastAsianJustifierObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newInstanceOf<EastAsianJustifierObject>(classObject);
}

bool TextJustifierObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_locale);
    return false;
}

// The rules are built once, and the setters do not touch them: a setting changed after the first
// call alters the field but not the rules already made. Settings must therefore be complete before
// this is called.
fontengine::JustifierRules* TextJustifierObject::engineJustifier(razuvez::Toplevel* toplevel)
{
    if (m_rules)
        return m_rules;
    // A justifier without a locale is parsed as an empty tag, so the parser gets a real string
    // either way.
    razuvez::StringUtf8View locale(m_locale ? m_locale : toplevel->core()->emptyString());
    const fontengine::LanguageRecord* language =
        fontengine::parseLanguageTag(locale.c_str(), int32_t(locale.length()));
    int32_t status = 0;
    // The result goes into the member before the status is raised. An error leaves this method by
    // a jump, and rules held only in a local would then be lost to the destructor.
    m_rules = makeRules(language, &status, hostOf(toplevel));
    FontEngineHost::raiseEngineError(status, toplevel);
    return m_rules;
}

// The base class has no rules of its own. It leaves the status at 0 and gives null, and as null is
// not cached, the next call asks again.
fontengine::JustifierRules* TextJustifierObject::makeRules(const fontengine::LanguageRecord*, int32_t*,
                                                           FontEngineHost*)
{
    return nullptr;
}

fontengine::JustifierRules* SpaceJustifierObject::makeRules(const fontengine::LanguageRecord* language,
                                                            int32_t* status, FontEngineHost* host)
{
    fontengine::JustifierRules* rules = fontengine::createSpaceJustifierRules(host->lastingClient(), status, language);
    if (!rules)
        return nullptr;
    // Spacings of 0.5, 1 and 1.5 go in as 1024, 2048 and 3072.
    fontengine::setSpacingLimits(rules, fontengine::kSpaceRecord, engineUnits(m_minimumSpacing),
                                 engineUnits(m_optimumSpacing), engineUnits(m_maximumSpacing));
    // With letter spacing off, the call is skipped and the rules keep the limits they were created
    // with.
    if (m_letterSpacing)
        fontengine::setLetterSpacingLimits(rules, 0, 0, kUnitsPerFactor);
    fontengine::setLineJustification(rules, lineJustification());
    return rules;
}

fontengine::JustifierRules* EastAsianJustifierObject::makeRules(const fontengine::LanguageRecord* language,
                                                                int32_t* status, FontEngineHost* host)
{
    fontengine::JustifierRules* rules = fontengine::createEastAsianJustifierRules(host->lastingClient(), status, language);
    if (!rules)
        return nullptr;
    fontengine::setJustificationStyle(rules, m_justificationStyle);
    // A hanging trailing space is one left out of composition.
    fontengine::setIdeographicSpaceHangs(rules, !m_composeTrailingIdeographicSpaces);
    fontengine::setLineJustification(rules, lineJustification());
    return rules;
}

razuvez::String* TextJustifierObject::getLocale(TextJustifierObject* self, razuvez::MethodEnv*)
{
    return self->m_locale;
}

// Only the length is checked: "e" raises and "en" passes, while an unknown language is left to the
// tag parser. Both checks come before the write, so a refused value leaves the old locale.
void TextJustifierObject::setLocale(TextJustifierObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    requireArgument(value, "locale", env);
    if (value->length() < 2)
        throwInvalidParameter(env);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_locale, env->core()->internStringObject(value));
}

razuvez::String* TextJustifierObject::getLineJustification(TextJustifierObject* self, razuvez::MethodEnv* env)
{
    return engineNameOf(self->m_lineJustification, kLineJustification, env);
}

// The text is translated before the assignment, so an error in the lookup leaves the old code in
// place.
void TextJustifierObject::setLineJustification(TextJustifierObject* self, razuvez::String* value,
                                               razuvez::MethodEnv* env)
{
    self->m_lineJustification = engineCodeOf(value, kLineJustification, env);
}

bool SpaceJustifierObject::getLetterSpacing(SpaceJustifierObject* self, razuvez::MethodEnv*)
{
    return self->m_letterSpacing;
}

void SpaceJustifierObject::setLetterSpacing(SpaceJustifierObject* self, bool value, razuvez::MethodEnv*)
{
    self->m_letterSpacing = value;
}

// Plain comparisons, so that NaN passes every rule.
void SpaceJustifierObject::setMinimumSpacing(SpaceJustifierObject* self, double value, razuvez::MethodEnv* env)
{
    // The three setters together keep 0 <= minimum <= optimum <= maximum, equal values allowed. To
    // go from 0.5, 1, 1.5 to 2, 3, 4, a script must set the maximum first, then the optimum, then
    // the minimum; starting with 2 as the minimum raises, because the optimum is still 1.
    if (value < 0 || value > self->m_optimumSpacing)
        throwInvalidParameter(env);
    self->m_minimumSpacing = value;
}

void SpaceJustifierObject::setOptimumSpacing(SpaceJustifierObject* self, double value, razuvez::MethodEnv* env)
{
    if (value < self->m_minimumSpacing || value > self->m_maximumSpacing)
        throwInvalidParameter(env);
    self->m_optimumSpacing = value;
}

void SpaceJustifierObject::setMaximumSpacing(SpaceJustifierObject* self, double value, razuvez::MethodEnv* env)
{
    // Only the optimum bounds this value, from below; there is no upper limit.
    if (value < self->m_optimumSpacing)
        throwInvalidParameter(env);
    self->m_maximumSpacing = value;
}

// Copies the fields directly. The setters would compare each new value with the target's old ones
// and could refuse a valid set because of the order. Letter spacing is not part of this copy.
void SpaceJustifierObject::cloneSpacing(SpaceJustifierObject* self, SpaceJustifierObject* source,
                                        razuvez::MethodEnv* env)
{
    requireArgument(source, "justifier", env);
    self->m_minimumSpacing = source->m_minimumSpacing;
    self->m_optimumSpacing = source->m_optimumSpacing;
    self->m_maximumSpacing = source->m_maximumSpacing;
}

razuvez::String* EastAsianJustifierObject::getJustificationStyle(EastAsianJustifierObject* self,
                                                                 razuvez::MethodEnv* env)
{
    return engineNameOf(self->m_justificationStyle, kJustificationStyle, env);
}

void EastAsianJustifierObject::setJustificationStyle(EastAsianJustifierObject* self, razuvez::String* value,
                                                     razuvez::MethodEnv* env)
{
    self->m_justificationStyle = engineCodeOf(value, kJustificationStyle, env);
}

bool EastAsianJustifierObject::getComposeTrailingIdeographicSpaces(EastAsianJustifierObject* self,
                                                                   razuvez::MethodEnv*)
{
    return self->m_composeTrailingIdeographicSpaces;
}

void EastAsianJustifierObject::setComposeTrailingIdeographicSpaces(EastAsianJustifierObject* self, bool value,
                                                                   razuvez::MethodEnv*)
{
    self->m_composeTrailingIdeographicSpaces = value;
}

TabStopObject::TabStopObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

TabStopObject::~TabStopObject() { TVgc::GC::clearRCSlot(&m_decimalAlignmentToken); }

razuvez::VmObject* TabStopObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newInstanceOf<TabStopObject>(classObject);
}

// Only the token needs marking here; the alignment is a code and the position a number.
bool TabStopObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_decimalAlignmentToken);
    return false;
}

razuvez::String* TabStopObject::getAlignment(TabStopObject* self, razuvez::MethodEnv* env)
{
    return engineNameOf(self->m_alignment, kTabAlignment, env);
}

void TabStopObject::setAlignment(TabStopObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    self->m_alignment = engineCodeOf(value, kTabAlignment, env);
}

double TabStopObject::getPosition(TabStopObject* self, razuvez::MethodEnv*) { return self->m_position; }

void TabStopObject::setPosition(TabStopObject* self, double value, razuvez::MethodEnv* env)
{
    // Zero is a valid position.
    if (value < 0)
        throwInvalidParameter(env);
    self->m_position = value;
}

razuvez::String* TabStopObject::getDecimalAlignmentToken(TabStopObject* self, razuvez::MethodEnv*)
{
    return self->m_decimalAlignmentToken;
}

// Unlike setLocale there is no length test, so an empty token can be stored. The string is
// interned first, and the slot then takes the interned one through the barrier.
void TabStopObject::setDecimalAlignmentToken(TabStopObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    requireArgument(value, "decimalAlignmentToken", env);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_decimalAlignmentToken,
                             env->core()->internStringObject(value));
}

} // namespace coreplayer::api
