// The script halves of TextBlock and of the names of its lines' states and
// creation results. The block never shares its justifier or tab stops with
// the script: it keeps copies and hands out copies, so that a later change
// to a script's object cannot move a break behind the block's back.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/EngineNames.h"
#include "api/text/engine/TextBlockObject.h"
#include "api/text/engine/TextLineObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::ObjectVectorObject;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Block = TextBlockObject;

// Calls the script-visible clone() by name, so a justifier's own class decides what its copy
// holds. A null justifier gives null without a call, and a clone() that returns something other
// than an object also gives null, because the atom is tested before it is unpacked.
VmObject* cloneOf(CompiledFrame& frame, VmObject* justifier)
{
    if (!justifier)
        return nullptr;
    const Atom copy = frame.callProperty(frame.publicName("clone"), justifier->toAtom());
    return razuvez::isObjectAtom(copy) ? razuvez::atomObject(copy) : nullptr;
}

// A new Vector.<TabStop> of new stops made from each entry's values, which
// are read as script reads them: a null entry raises 1009, undefined 1010.
ObjectVectorObject* copyOfTabStops(CompiledFrame& frame, ObjectVectorObject* stops)
{
    // Null stays null, while an empty vector goes on and gives a new empty vector, so the two
    // remain distinct for the block.
    if (!stops)
        return nullptr;
    PlayerToplevel* toplevel = PlayerToplevel::from(frame.toplevel());
    VmObject* stopClass = toplevel->apiClass(classes::zephyl_text_engine_TabStop);
    // The copy starts with length 0 and grows by one at each step, since every setByIndex below
    // writes at the index equal to the current length.
    auto* copy = static_cast<ObjectVectorObject*>(razuvez::VectorClass::of(frame.toplevel())
                                                      ->newVector(static_cast<razuvez::ClassClosure*>(stopClass), 0));
    // The length is read once, before the entries' properties are read, so the loop bound stays
    // fixed whatever those reads do to the source vector.
    const uint32_t count = stops->getLength();
    for (uint32_t i = 0; i < count; ++i) {
        const Atom entry = stops->getByIndex(i);
        const Atom alignment = frame.getProperty(frame.publicName("alignment"), entry);
        const Atom position = frame.getProperty(frame.publicName("position"), entry);
        const Atom token = frame.getProperty(frame.publicName("decimalAlignmentToken"), entry);
        // Constructing through the script class gives a plain TabStop even where the entry was of
        // a subclass. Only these three values are carried over.
        copy->setByIndex(i, frame.construct(stopClass->toAtom(), alignment, position, token));
    }
    return copy;
}

// Each read makes a fresh clone, so two reads of a set justifier give different objects. A script
// that changes what it got must assign it back for the block to take notice.
VmObject* textJustifierGetter(VmObject* object, MethodEnv* env)
{
    CompiledFrame frame(env);
    return cloneOf(frame, Block::getTextJustifier(static_cast<Block*>(object), env));
}

// The clone is finished before the native setter runs, so an error raised inside clone() leaves
// the block's present justifier in place. Null is passed on to the native setter as null.
Atom textJustifierSetter(VmObject* object, VmObject* value, MethodEnv* env)
{
    CompiledFrame frame(env);
    Block::setTextJustifier(static_cast<Block*>(object), cloneOf(frame, value), env);
    return razuvez::undefinedAtom;
}

// Both the vector and its stops are new on each read. Pushing a stop onto the result, or moving
// one in it, leaves the block's stored vector alone.
ObjectVectorObject* tabStopsGetter(VmObject* object, MethodEnv* env)
{
    CompiledFrame frame(env);
    return copyOfTabStops(frame, Block::getTabStops(static_cast<Block*>(object), env));
}

// The whole copy is made before anything is stored: if the third of five entries is null, the
// error leaves the block with the stops it had.
Atom tabStopsSetter(VmObject* object, ObjectVectorObject* value, MethodEnv* env)
{
    CompiledFrame frame(env);
    Block::setTabStops(static_cast<Block*>(object), copyOfTabStops(frame, value), env);
    return razuvez::undefinedAtom;
}

// Asks the script class for its justifier for "en" instead of naming a justifier class here, so
// the choice by locale stays in getJustifierForLocale. A result that is not an object becomes
// null.
VmObject* justifierForEnglish(CompiledFrame& frame)
{
    const Atom justifierClass =
        PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_text_engine_TextJustifier)->toAtom();
    const Atom made = frame.callProperty(frame.publicName("getJustifierForLocale"), justifierClass,
                                         frame.core()->internCString("en")->toAtom());
    return razuvez::isObjectAtom(made) ? razuvez::atomObject(made) : nullptr;
}

// The setters run in the order the properties are listed; a baseline font
// size counts only with a baseline font description.
Atom textBlockInstanceInit(VmObject* object, VmObject* content, ObjectVectorObject* tabStops,
                           VmObject* textJustifier, String* lineRotation, String* baselineZero, int32_t bidiLevel,
                           bool applyNonLinearFontScaling, VmObject* baselineFontDescription, double baselineFontSize,
                           MethodEnv* env)
{
    CompiledFrame frame(env);
    auto* self = static_cast<Block*>(object);
    Block::setUserData(self, razuvez::undefinedAtom, env);
    constructSuper(env, object->toAtom(), {});
    // Null content or tab stops skip their setters, so a block built without them does no setter
    // work for either and keeps its initial fields.
    if (content)
        Block::setContent(self, content, env);
    if (tabStops)
        tabStopsSetter(self, tabStops, env);
    // Going through the setter means that a caller's justifier is cloned here too. The English one
    // is made only when the argument is null, and it is cloned like any other.
    textJustifierSetter(self, textJustifier ? textJustifier : justifierForEnglish(frame), env);
    Block::setLineRotation(self, lineRotation, env);
    // Null or an empty text keeps the block's initial baselineZero. The line rotation above has no
    // such test and reaches its setter whatever it is.
    if (baselineZero && baselineZero->length() > 0)
        Block::setBaselineZero(self, baselineZero, env);
    Block::setBidiLevel(self, bidiLevel, env);
    Block::setApplyNonLinearFontScaling(self, applyNonLinearFontScaling, env);
    // Without a description the size argument is dropped: passing null and 20 leaves the block's
    // initial size unchanged.
    if (baselineFontDescription) {
        Block::setBaselineFontDescription(self, baselineFontDescription, env);
        Block::setBaselineFontSize(self, baselineFontSize, env);
    }
    return razuvez::undefinedAtom;
}

// An inclusive limit: a width of exactly 1000000 is accepted and 1000000.5 raises.
constexpr double kMaxLineWidth = 1000000;

// The checks both ways of making a line make before the line is made.
void checkPreviousLine(Block* self, VmObject* previousLine, VmObject* textLine, MethodEnv* env)
{
    // Null is a valid previous line and skips the tests. Otherwise the line must still be valid,
    // belong to this block and differ from the line being rebuilt, which cannot follow itself.
    // createTextLine passes a null textLine, so that last test never fails there.
    auto* previous = static_cast<TextLineObject*>(previousLine);
    if (previous
        && (previous->validity() != LineValidity::kValid || previous->textBlock() != self || previous == textLine))
        throwInvalidParameter(env);
}

// A negative width is refused only without fitSomething: -5 passes with it and raises without it.
// The upper limit holds in both cases.
void checkWidth(double width, bool fitSomething, MethodEnv* env)
{
    if ((width < 0 && !fitSomething) || width > kMaxLineWidth)
        throwInvalidParameter(env);
}

VmObject* createTextLine(VmObject* object, VmObject* previousLine, double width, double lineOffset,
                         bool fitSomething, MethodEnv* env)
{
    auto* self = static_cast<Block*>(object);
    // A block without content answers null before any argument is checked, so a bad previous line
    // or width raises nothing here.
    if (!self->content())
        return nullptr;
    checkPreviousLine(self, previousLine, nullptr, env);
    checkWidth(width, fitSomething, env);
    // This comes after the checks, so a width of 0 with an invalid previous line still raises
    // instead of giving null.
    if (width == 0 && !fitSomething)
        return nullptr;
    // The null line argument asks for a new line, where recreateTextLine passes the line to fill
    // again.
    return Block::doCreateTextLine(self, previousLine, width, lineOffset, fitSomething, nullptr, env);
}

// No content and width 0 reach line creation, which empties the line.
VmObject* recreateTextLine(VmObject* object, VmObject* textLine, VmObject* previousLine, double width,
                           double lineOffset, bool fitSomething, MethodEnv* env)
{
    auto* self = static_cast<Block*>(object);
    // This must come first, as the line is dereferenced further down and checkPreviousLine
    // compares against it.
    if (!textLine)
        throwInvalidParameter(env);
    checkPreviousLine(self, previousLine, textLine, env);
    checkWidth(width, fitSomething, env);
    // The old user data is dropped only once all the checks have passed, so a refused call leaves
    // the line as it was.
    static_cast<TextLineObject*>(textLine)->setUserData(razuvez::nullObjectAtom);
    return Block::doCreateTextLine(self, previousLine, width, lineOffset, fitSomething, textLine, env);
}

constexpr TypeConstant kLineValidities[] = {{"VALID"}, {"POSSIBLY_INVALID"}, {"INVALID"}, {"STATIC"}};
constexpr TypeConstant kCreationResults[] = {{"SUCCESS"}, {"EMERGENCY"}, {"COMPLETE"}, {"INSUFFICIENT_WIDTH"}};

// The C++ member and the script method are given separately because their names can differ:
// releaseLinesOf is bound to releaseLines, and getTextJustifier to the private native behind the
// public property.
#define BLOCK_NATIVE(member, index) native<&Block::member>(methods::zephyl_text_engine_TextBlock_##index)
// Gives one names class its three entries: script, class and instance initialisers. The table is a
// template argument, so it must be a constant with static storage, and its size is taken from the
// array itself.
#define NAME_CLASS(Name, table)                                                                                     \
    compiled<&classesScriptInit<classes::zephyl_text_engine_##Name>>(methods::Name##_as_init),                       \
        compiled<&constantsClassInit<table, std::size(table)>>(methods::zephyl_text_engine_##Name##_cinit),           \
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_engine_##Name##_iinit)

// The private natives for the justifier and tab stops are in the first list and the copying
// accessors in the second; binding a public property straight to its native would hand out the
// block's own object. For findBoundary, the first flag selects next over previous and the second
// words over atoms.
const ApiBindings kTextBlockBindings{
    {
        BLOCK_NATIVE(getUserData, userData_get),
        BLOCK_NATIVE(setUserData, userData_set),
        BLOCK_NATIVE(getApplyNonLinearFontScaling, applyNonLinearFontScaling_get),
        BLOCK_NATIVE(setApplyNonLinearFontScaling, applyNonLinearFontScaling_set),
        BLOCK_NATIVE(getBaselineFontDescription, baselineFontDescription_get),
        BLOCK_NATIVE(setBaselineFontDescription, baselineFontDescription_set),
        BLOCK_NATIVE(getBaselineFontSize, baselineFontSize_get),
        BLOCK_NATIVE(setBaselineFontSize, baselineFontSize_set),
        BLOCK_NATIVE(getBaselineZero, baselineZero_get),
        BLOCK_NATIVE(setBaselineZero, baselineZero_set),
        BLOCK_NATIVE(getContent, content_get),
        BLOCK_NATIVE(setContent, content_set),
        BLOCK_NATIVE(getBidiLevel, bidiLevel_get),
        BLOCK_NATIVE(setBidiLevel, bidiLevel_set),
        BLOCK_NATIVE(getLineRotation, lineRotation_get),
        BLOCK_NATIVE(setLineRotation, lineRotation_set),
        BLOCK_NATIVE(getTextLineCreationResult, textLineCreationResult_get),
        BLOCK_NATIVE(getTextJustifier, private_getTextJustifier),
        BLOCK_NATIVE(setTextJustifier, private_setTextJustifier),
        BLOCK_NATIVE(getTabStops, private_getTabStops),
        BLOCK_NATIVE(setTabStops, private_setTabStops),
        BLOCK_NATIVE(releaseLineCreationData, releaseLineCreationData),
        BLOCK_NATIVE(getFirstInvalidLine, firstInvalidLine_get),
        BLOCK_NATIVE(getFirstLine, firstLine_get),
        BLOCK_NATIVE(getLastLine, lastLine_get),
        native<&Block::findBoundary<true, false>>(methods::zephyl_text_engine_TextBlock_findNextAtomBoundary),
        native<&Block::findBoundary<false, false>>(methods::zephyl_text_engine_TextBlock_findPreviousAtomBoundary),
        native<&Block::findBoundary<true, true>>(methods::zephyl_text_engine_TextBlock_findNextWordBoundary),
        native<&Block::findBoundary<false, true>>(methods::zephyl_text_engine_TextBlock_findPreviousWordBoundary),
        BLOCK_NATIVE(getTextLineAtCharIndex, getTextLineAtCharIndex),
        BLOCK_NATIVE(releaseLinesOf, releaseLines),
        BLOCK_NATIVE(dump, dump),
        BLOCK_NATIVE(doCreateTextLine, private_DoCreateTextLine),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_engine_TextBlock>>(methods::TextBlock_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_engine_TextBlock_cinit),
        compiled<&textBlockInstanceInit>(methods::zephyl_text_engine_TextBlock_iinit),
        compiled<&textJustifierGetter>(methods::zephyl_text_engine_TextBlock_textJustifier_get),
        compiled<&textJustifierSetter>(methods::zephyl_text_engine_TextBlock_textJustifier_set),
        compiled<&tabStopsGetter>(methods::zephyl_text_engine_TextBlock_tabStops_get),
        compiled<&tabStopsSetter>(methods::zephyl_text_engine_TextBlock_tabStops_set),
        compiled<&createTextLine>(methods::zephyl_text_engine_TextBlock_createTextLine),
        compiled<&recreateTextLine>(methods::zephyl_text_engine_TextBlock_recreateTextLine),
        NAME_CLASS(TextLineValidity, kLineValidities),
        NAME_CLASS(TextLineCreationResult, kCreationResults),
    },
    {
        classBinding<&createClassWithInstances<&Block::createInstance>, razuvez::ClassClosure, Block>(
            classes::zephyl_text_engine_TextBlock),
    }};

#undef BLOCK_NATIVE
#undef NAME_CLASS

} // namespace

} // namespace coreplayer::api
