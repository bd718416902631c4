// The script halves of TextLine and TextLineMirrorRegion. Scripts make
// neither: lines come from text blocks and regions from lines, so the
// constructors below run only for a subclass the verifier let through.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/TextLineMirrorRegionObject.h"
#include "api/text/engine/TextLineObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Line = TextLineObject;
using Region = TextLineMirrorRegionObject;

// Thrown by hand as a TypeError, because mirrorRegionOf walks the regions in native code, where a
// null has to be tested for explicitly.
constexpr int32_t kErrNullObject = 1009;
constexpr int32_t kErrNotImplemented = 2181;

// Runs with the class object itself as self, so the constant lands on TextLine and not on its
// instances: a script reading TextLine.MAX_LINE_WIDTH gets the integer 1000000.
Atom textLineClassInit(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // initProperty and not an ordinary set, since the VM lets a constant be written only by
    // initialisation.
    frame.initProperty(frame.publicName("MAX_LINE_WIDTH"), self->toAtom(), razuvez::intAtom(Line::kMaxLineWidth));
    return razuvez::undefinedAtom;
}

// The cast to Line is unchecked. It relies on this body being bound to TextLine alone, whose
// instances all come from Line's own factory or the block.
Atom textLineInstanceInit(VmObject* object, MethodEnv* env)
{
    // The field starts as null in the native object, so a line that never went through this
    // constructor reads null, while a constructed one reads undefined. It is set before the super
    // constructor, so anything that runs there already sees undefined.
    static_cast<Line*>(object)->setUserData(razuvez::undefinedAtom);
    constructSuper(env, object->toAtom(), {});
    return razuvez::undefinedAtom;
}

// Searches the line's regions in order and compares mirrors by identity, so the first match wins:
// with the mirrors A, B, B, asking for B gives the region at index 1. A null mirror is compared
// like any other value and finds a region whose own mirror is null.
Atom mirrorRegionOf(VmObject* object, VmObject* mirror, MethodEnv* env)
{
    razuvez::ObjectVectorObject* regions = static_cast<Line*>(object)->mirrorRegions();
    // An unset vector is an error and not an empty result: the caller gets TypeError 1009 here,
    // whereas a vector of length 0 falls through the loop and gives null.
    if (!regions)
        env->toplevel()->throwTypeError(kErrNullObject);
    for (uint32_t i = 0; i < regions->getLength(); ++i) {
        auto* region = static_cast<Region*>(razuvez::atomObject(regions->getByIndex(i)));
        // Tested before the region is used, and only for the entries reached. With the entries A,
        // null, B, a search for A's mirror returns at index 0, but a search for B's throws at
        // index 1.
        if (!region)
            env->toplevel()->throwTypeError(kErrNullObject);
        if (region->mirror() == mirror)
            return region->toAtom();
    }
    // No match is an ordinary outcome, reported as null without an error.
    return razuvez::nullObjectAtom;
}

// Does nothing and leaves the line's atom cache as it stands; the method stays bound so that
// scripts calling it get undefined back.
Atom flushAtomData(VmObject*, MethodEnv*) { return razuvez::undefinedAtom; }

// The container's members a line does not have.
template <typename Value>
Atom notImplemented(VmObject*, Value, MethodEnv* env)
{
    // No return follows because the throw leaves the function. The value is never looked at; it is
    // a template parameter only so that each setter below gets a body with the argument type it is
    // called with, such as bool for tabEnabled or int32_t for tabIndex.
    env->toplevel()->throwIllegalOperationError(kErrNotImplemented);
}

// Pastes the second argument onto the class's method prefix: LINE_NATIVE(getUserData,
// userData_get) becomes native<&Line::getUserData> at
// methods::zephyl_text_engine_TextLine_userData_get. A misspelt index therefore fails to compile.
#define LINE_NATIVE(member, index) native<&Line::member>(methods::zephyl_text_engine_TextLine_##index)
#define REGION_NATIVE(member, index) native<&Region::member>(methods::zephyl_text_engine_TextLineMirrorRegion_##index)

// Three lists: native methods, bodies standing in for script functions, and the two classes with
// their C++ instance types. A new native needs its entry in the first, a script body in the
// second. The userData setter goes to setUserDataNative because the plain setUserData takes no
// MethodEnv.
const ApiBindings kTextLineBindings{
    {
        LINE_NATIVE(getUserData, userData_get),
        LINE_NATIVE(setUserDataNative, userData_set),
        LINE_NATIVE(getTextBlock, textBlock_get),
        LINE_NATIVE(getNextLine, nextLine_get),
        LINE_NATIVE(getPreviousLine, previousLine_get),
        LINE_NATIVE(getValidity, validity_get),
        LINE_NATIVE(setValidity, validity_set),
        LINE_NATIVE(getMirrorRegions, mirrorRegions_get),
        LINE_NATIVE(getHasGraphicElement, hasGraphicElement_get),
        LINE_NATIVE(getHasTabs, hasTabs_get),
        LINE_NATIVE(getTextBlockBeginIndex, textBlockBeginIndex_get),
        LINE_NATIVE(getRawTextLength, rawTextLength_get),
        LINE_NATIVE(getSpecifiedWidth, specifiedWidth_get),
        LINE_NATIVE(getUnjustifiedTextWidth, unjustifiedTextWidth_get),
        LINE_NATIVE(getTextWidth, textWidth_get),
        LINE_NATIVE(getAtomCount, atomCount_get),
        LINE_NATIVE(getAscent, ascent_get),
        LINE_NATIVE(getDescent, descent_get),
        LINE_NATIVE(getTextHeight, textHeight_get),
        LINE_NATIVE(getTotalAscent, totalAscent_get),
        LINE_NATIVE(getTotalDescent, totalDescent_get),
        LINE_NATIVE(getTotalHeight, totalHeight_get),
        LINE_NATIVE(getAtomIndexAtPoint, getAtomIndexAtPoint),
        LINE_NATIVE(getAtomIndexAtCharIndex, getAtomIndexAtCharIndex),
        LINE_NATIVE(getAtomBounds, getAtomBounds),
        LINE_NATIVE(getAtomBidiLevel, getAtomBidiLevel),
        LINE_NATIVE(getAtomTextBlockBeginIndex, getAtomTextBlockBeginIndex),
        LINE_NATIVE(getAtomTextBlockEndIndex, getAtomTextBlockEndIndex),
        LINE_NATIVE(getAtomTextRotation, getAtomTextRotation),
        LINE_NATIVE(getAtomCenter, getAtomCenter),
        LINE_NATIVE(getAtomWordBoundaryOnLeft, getAtomWordBoundaryOnLeft),
        LINE_NATIVE(getAtomGraphic, getAtomGraphic),
        LINE_NATIVE(getBaselinePosition, getBaselinePosition),
        LINE_NATIVE(dump, dump),
        REGION_NATIVE(getTextLine, textLine_get),
        REGION_NATIVE(getNextRegion, nextRegion_get),
        REGION_NATIVE(getPreviousRegion, previousRegion_get),
        REGION_NATIVE(getMirror, mirror_get),
        REGION_NATIVE(getElement, element_get),
        REGION_NATIVE(getBounds, bounds_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_engine_TextLine>>(methods::TextLine_as_init),
        compiled<&textLineClassInit>(methods::zephyl_text_engine_TextLine_cinit),
        compiled<&textLineInstanceInit>(methods::zephyl_text_engine_TextLine_iinit),
        compiled<&mirrorRegionOf>(methods::zephyl_text_engine_TextLine_getMirrorRegion),
        compiled<&flushAtomData>(methods::zephyl_text_engine_TextLine_flushAtomData),
        compiled<&notImplemented<Atom>>(methods::zephyl_text_engine_TextLine_focusRect_set),
        compiled<&notImplemented<bool>>(methods::zephyl_text_engine_TextLine_tabChildren_set),
        compiled<&notImplemented<bool>>(methods::zephyl_text_engine_TextLine_tabEnabled_set),
        compiled<&notImplemented<int32_t>>(methods::zephyl_text_engine_TextLine_tabIndex_set),
        compiled<&notImplemented<Atom>>(methods::zephyl_text_engine_TextLine_contextMenu_set),
        compiled<&classesScriptInit<classes::zephyl_text_engine_TextLineMirrorRegion>>(
            methods::TextLineMirrorRegion_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_engine_TextLineMirrorRegion_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_engine_TextLineMirrorRegion_iinit),
    },
    {
        classBinding<&createClassWithInstances<&Line::createInstance>, razuvez::ClassClosure, Line>(
            classes::zephyl_text_engine_TextLine),
        classBinding<&createClassWithInstances<&Region::createInstance>, razuvez::ClassClosure, Region>(
            classes::zephyl_text_engine_TextLineMirrorRegion),
    }};

#undef LINE_NATIVE
#undef REGION_NATIVE

} // namespace

} // namespace coreplayer::api
