// The script halves of the content elements: each constructor runs the
// ContentElement constructor with its last three values, which refuses to
// make a ContentElement itself, then assigns its own properties through
// their setters.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/ContentElementObject.h"
#include "api/text/engine/EngineNames.h"
#include "api/text/engine/GraphicElementObject.h"
#include "api/text/engine/GroupElementObject.h"
#include "api/text/engine/TextElementObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Element = ContentElementObject;

Atom objectAtom(VmObject* value) { return value ? value->toAtom() : razuvez::nullObjectAtom; }
Atom textAtom(String* value) { return value ? value->toAtom() : razuvez::nullStringAtom; }

Atom contentElementClassInit(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.initProperty(frame.publicName("GRAPHIC_ELEMENT"), self->toAtom(),
                       razuvez::intAtom(Element::kGraphicCharacter));
    return razuvez::undefinedAtom;
}

Atom contentElementInstanceInit(VmObject* object, VmObject* elementFormat, VmObject* eventMirror,
                                String* textRotation, MethodEnv* env)
{
    Element::setUserData(static_cast<Element*>(object), razuvez::undefinedAtom, env);
    constructSuper(env, object->toAtom(), {});
    auto* elementClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_text_engine_ContentElement));
    if (object->traits() == elementClass->instanceTraits())
        throwCannotInstantiate("ContentElement", env);
    auto* self = static_cast<Element*>(object);
    Element::setElementFormat(self, elementFormat, env);
    Element::setEventMirror(self, eventMirror, env);
    Element::setTextRotation(self, textRotation, env);
    return razuvez::undefinedAtom;
}

Atom textElementInstanceInit(VmObject* object, String* text, VmObject* elementFormat, VmObject* eventMirror,
                             String* textRotation, MethodEnv* env)
{
    constructSuper(env, object->toAtom(), {objectAtom(elementFormat), objectAtom(eventMirror), textAtom(textRotation)});
    TextElementObject::setText(static_cast<TextElementObject*>(object), text, env);
    return razuvez::undefinedAtom;
}

Atom graphicElementInstanceInit(VmObject* object, VmObject* graphic, double elementWidth, double elementHeight,
                                VmObject* elementFormat, VmObject* eventMirror, String* textRotation, MethodEnv* env)
{
    auto* self = static_cast<GraphicElementObject*>(object);
    self->makeHolder(env);
    constructSuper(env, object->toAtom(), {objectAtom(elementFormat), objectAtom(eventMirror), textAtom(textRotation)});
    GraphicElementObject::setElementWidth(self, elementWidth, env);
    GraphicElementObject::setElementHeight(self, elementHeight, env);
    GraphicElementObject::setGraphic(self, graphic, env);
    return razuvez::undefinedAtom;
}

Atom groupElementInstanceInit(VmObject* object, razuvez::ObjectVectorObject* elements, VmObject* elementFormat,
                              VmObject* eventMirror, String* textRotation, MethodEnv* env)
{
    constructSuper(env, object->toAtom(), {objectAtom(elementFormat), objectAtom(eventMirror), textAtom(textRotation)});
    GroupElementObject::setElements(static_cast<GroupElementObject*>(object), elements, env);
    return razuvez::undefinedAtom;
}

int32_t groupElementIndex(VmObject* object, VmObject* element, MethodEnv*)
{
    auto* self = static_cast<GroupElementObject*>(object);
    for (int32_t i = 0; i < self->count(); ++i) {
        if (self->at(i) == element)
            return i;
    }
    return -1;
}

#define ELEMENT_NATIVE(Object, Class, member, index) native<&Object::member>(methods::zephyl_text_engine_##Class##_##index)

const ApiBindings kContentElementBindings{
    {
        ELEMENT_NATIVE(Element, ContentElement, getTextBlock, textBlock_get),
        ELEMENT_NATIVE(Element, ContentElement, getTextBlockBeginIndex, textBlockBeginIndex_get),
        ELEMENT_NATIVE(Element, ContentElement, getGroupElement, groupElement_get),
        ELEMENT_NATIVE(Element, ContentElement, getRawText, rawText_get),
        ELEMENT_NATIVE(Element, ContentElement, getText, text_get),
        ELEMENT_NATIVE(Element, ContentElement, getElementFormat, elementFormat_get),
        ELEMENT_NATIVE(Element, ContentElement, setElementFormat, elementFormat_set),
        ELEMENT_NATIVE(Element, ContentElement, getEventMirror, eventMirror_get),
        ELEMENT_NATIVE(Element, ContentElement, setEventMirror, eventMirror_set),
        ELEMENT_NATIVE(Element, ContentElement, getTextRotation, textRotation_get),
        ELEMENT_NATIVE(Element, ContentElement, setTextRotation, textRotation_set),
        ELEMENT_NATIVE(Element, ContentElement, getUserData, userData_get),
        ELEMENT_NATIVE(Element, ContentElement, setUserData, userData_set),
        ELEMENT_NATIVE(TextElementObject, TextElement, setText, text_set),
        ELEMENT_NATIVE(TextElementObject, TextElement, replaceText, replaceText),
        ELEMENT_NATIVE(GraphicElementObject, GraphicElement, getGraphic, graphic_get),
        ELEMENT_NATIVE(GraphicElementObject, GraphicElement, setGraphic, graphic_set),
        ELEMENT_NATIVE(GraphicElementObject, GraphicElement, getElementHeight, elementHeight_get),
        ELEMENT_NATIVE(GraphicElementObject, GraphicElement, setElementHeight, elementHeight_set),
        ELEMENT_NATIVE(GraphicElementObject, GraphicElement, getElementWidth, elementWidth_get),
        ELEMENT_NATIVE(GraphicElementObject, GraphicElement, setElementWidth, elementWidth_set),
        ELEMENT_NATIVE(GroupElementObject, GroupElement, getElementCount, elementCount_get),
        ELEMENT_NATIVE(GroupElementObject, GroupElement, getElementAt, getElementAt),
        ELEMENT_NATIVE(GroupElementObject, GroupElement, setElements, setElements),
        ELEMENT_NATIVE(GroupElementObject, GroupElement, groupElements, groupElements),
        ELEMENT_NATIVE(GroupElementObject, GroupElement, ungroupElements, ungroupElements),
        ELEMENT_NATIVE(GroupElementObject, GroupElement, mergeTextElements, mergeTextElements),
        ELEMENT_NATIVE(GroupElementObject, GroupElement, splitTextElement, splitTextElement),
        ELEMENT_NATIVE(GroupElementObject, GroupElement, replaceElements, replaceElements),
        ELEMENT_NATIVE(GroupElementObject, GroupElement, getElementAtCharIndex, getElementAtCharIndex),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_engine_ContentElement>>(methods::ContentElement_as_init),
        compiled<&contentElementClassInit>(methods::zephyl_text_engine_ContentElement_cinit),
        compiled<&contentElementInstanceInit>(methods::zephyl_text_engine_ContentElement_iinit),
        compiled<&classesScriptInit<classes::zephyl_text_engine_TextElement>>(methods::TextElement_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_engine_TextElement_cinit),
        compiled<&textElementInstanceInit>(methods::zephyl_text_engine_TextElement_iinit),
        compiled<&classesScriptInit<classes::zephyl_text_engine_GraphicElement>>(methods::GraphicElement_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_engine_GraphicElement_cinit),
        compiled<&graphicElementInstanceInit>(methods::zephyl_text_engine_GraphicElement_iinit),
        compiled<&classesScriptInit<classes::zephyl_text_engine_GroupElement>>(methods::GroupElement_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_engine_GroupElement_cinit),
        compiled<&groupElementInstanceInit>(methods::zephyl_text_engine_GroupElement_iinit),
        compiled<&groupElementIndex>(methods::zephyl_text_engine_GroupElement_getElementIndex),
    },
    {
        classBinding<&createClassWithInstances<&Element::createInstance>, razuvez::ClassClosure, Element>(
            classes::zephyl_text_engine_ContentElement),
        classBinding<&createClassWithInstances<&TextElementObject::createInstance>, razuvez::ClassClosure,
                     TextElementObject>(classes::zephyl_text_engine_TextElement),
        classBinding<&createClassWithInstances<&GraphicElementObject::createInstance>, razuvez::ClassClosure,
                     GraphicElementObject>(classes::zephyl_text_engine_GraphicElement),
        classBinding<&createClassWithInstances<&GroupElementObject::createInstance>, razuvez::ClassClosure,
                     GroupElementObject>(classes::zephyl_text_engine_GroupElement),
    }};

#undef ELEMENT_NATIVE

} // namespace

} // namespace coreplayer::api
