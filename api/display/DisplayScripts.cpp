// The script halves of Graphics and of the display object classes, as far
// as the player reaches them today: the classes, their constructors' base
// calls, the binding of display objects to their nodes (the node the player
// made, or for a sprite or shape made with new one of its own), and the
// drawing objects of shapes and sprites.

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectContainerObject.h"
#include "api/display/DisplayObjectObject.h"
#include "api/display/GraphicsObject.h"
#include "api/display/MovieClipObject.h"
#include "api/display/ShapeObject.h"
#include "api/display/SpriteObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;

// Does nothing and, unlike the other constructors here, makes no base call. The state a drawing
// object needs is its owner, which GraphicsObject::ofOwner writes only after construction has
// returned. Until then ownerNode() answers null, so clear and copyFrom leave everything as it is.
razuvez::Atom graphicsInstanceInit(razuvez::VmObject*, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

// A shape script makes with new gets a node of its own, showing its movie's
// empty script shape; one the player made must show a shape.
razuvez::Atom shapeInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    // The base constructors run first, with no arguments, and displayObjectInstanceInit is among
    // them. A node the player has waiting is therefore already bound when bindShapeNode runs. In
    // the other order the shape would be given a node before the player's own had been taken up.
    constructSuper(env, self->toAtom(), {});
    // The cast is unchecked. It holds because the third list of kDisplayBindings makes Shape
    // instances with ShapeObject::createInstance, so that entry and this line must change
    // together.
    static_cast<ShapeObject*>(self)->bindShapeNode(env);
    return razuvez::undefinedAtom;
}

// A display object the player makes for a node it placed (a stage, a
// timeline's object) binds to that node.
razuvez::Atom displayObjectInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    // The node is asked for only once the base calls have returned, so nothing a base constructor
    // does can see this object bound.
    constructSuper(env, self->toAtom(), {});
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    // The node comes through the player core and not as an argument, since the constructor chain
    // passes empty argument lists. It is fetched once and kept in a local, so that the test and
    // the binding below use the same node.
    SObject* node = toplevel->playerCore()->takeConstructingObject();
    // Null means that no placed node was waiting, as when script uses new. The object then leaves
    // this constructor without a node, and the constructor further down the chain supplies one.
    // For a new sprite, spriteInstanceInit calls its base, this test finds null, control returns
    // there, and bindSpriteNode makes the node. A plain display object has no such second step
    // here.
    if (node)
        static_cast<DisplayObjectObject*>(self)->bindExistingNode(node);
    return razuvez::undefinedAtom;
}

// A sprite script makes with new gets a node of its own, showing the sprite
// or loaded movie root its class is bound to, or its movie's script sprite;
// its named timeline children are its properties before a subclass's
// constructor goes on.
razuvez::Atom spriteInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    // The chain passes through DisplayObjectContainer, whose constructor only calls its own base,
    // and on to displayObjectInstanceInit. MovieClip's constructor also only calls its base, so
    // clips get their node and children from this function too, and whatever changes here changes
    // them as well.
    constructSuper(env, self->toAtom(), {});
    // One cast serves sprites and clips alike, which requires MovieClipObject to stay derived from
    // SpriteObject.
    auto* sprite = static_cast<SpriteObject*>(self);
    // This has to come before constructChildren, because the timeline children hang from the node
    // bound here.
    sprite->bindSpriteNode(env);
    // A subclass's constructor resumes as soon as this function returns to its base call. Its next
    // statement may already read a child by name, so the children cannot be left to a later frame.
    // For a subclass with a timeline child named "door", the property is set by the time the line
    // after super() runs.
    SpriteObject::constructChildren(sprite, env);
    return razuvez::undefinedAtom;
}

// The labels of the current scene; a clip without one raises the null
// reference error, as reading a property of null does.
razuvez::Atom movieClipCurrentLabels(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The scene is read by its public name and not by calling MovieClipObject::getCurrentScene
    // directly, so a subclass that overrides the getter has its own answer used.
    const razuvez::Atom scene = frame.getProperty(frame.publicName("currentScene"), self->toAtom());
    // On a Scene this lookup ends in the sceneField getter for kSceneLabels, which answers the
    // object the Scene was constructed with. No copy is made here, so the caller gets that same
    // object. The scene is not tested first, because the lookup itself has to raise the error for
    // null.
    return frame.getProperty(frame.publicName("labels"), scene);
}

// The first list binds methods to static functions of the native object classes, the second binds
// them to the functions above and to shared initialisers, and the third says which factory makes a
// class's instances. In a class binding the factory and the native type must name the same C++
// class, since the constructors and natives cast to it unchecked. The DisplayObjects script
// creates its classes in the order given, and a base has to stand before what derives from it:
// DisplayObjectContainer before Sprite, Sprite before MovieClip.
const ApiBindings kDisplayBindings{
    {
        razuvez::builtin::native<&ShapeObject::getGraphics>(methods::zephyl_display_Shape_graphics_get),
        razuvez::builtin::native<&SpriteObject::getGraphics>(methods::zephyl_display_Sprite_graphics_get),
        razuvez::builtin::native<&DisplayObjectContainerObject::addChild>(
            methods::zephyl_display_DisplayObjectContainer_addChild),
        razuvez::builtin::native<&DisplayObjectContainerObject::addChildAt>(
            methods::zephyl_display_DisplayObjectContainer_addChildAt),
        razuvez::builtin::native<&DisplayObjectContainerObject::removeChild>(
            methods::zephyl_display_DisplayObjectContainer_removeChild),
        razuvez::builtin::native<&DisplayObjectContainerObject::removeChildAt>(
            methods::zephyl_display_DisplayObjectContainer_removeChildAt),
        razuvez::builtin::native<&DisplayObjectContainerObject::removeChildren>(
            methods::zephyl_display_DisplayObjectContainer_removeChildren),
        razuvez::builtin::native<&DisplayObjectContainerObject::getChildAt>(
            methods::zephyl_display_DisplayObjectContainer_getChildAt),
        razuvez::builtin::native<&DisplayObjectContainerObject::getChildIndex>(
            methods::zephyl_display_DisplayObjectContainer_getChildIndex),
        razuvez::builtin::native<&DisplayObjectContainerObject::setChildIndex>(
            methods::zephyl_display_DisplayObjectContainer_setChildIndex),
        razuvez::builtin::native<&DisplayObjectContainerObject::getChildByName>(
            methods::zephyl_display_DisplayObjectContainer_getChildByName),
        razuvez::builtin::native<&DisplayObjectContainerObject::numChildren>(
            methods::zephyl_display_DisplayObjectContainer_numChildren_get),
        razuvez::builtin::native<&DisplayObjectContainerObject::contains>(
            methods::zephyl_display_DisplayObjectContainer_contains),
        razuvez::builtin::native<&DisplayObjectContainerObject::swapChildrenAt>(
            methods::zephyl_display_DisplayObjectContainer_swapChildrenAt),
        razuvez::builtin::native<&DisplayObjectContainerObject::swapChildren>(
            methods::zephyl_display_DisplayObjectContainer_swapChildren),
        razuvez::builtin::native<&DisplayObjectContainerObject::stopAllMovieClips>(
            methods::zephyl_display_DisplayObjectContainer_stopAllMovieClips),
        razuvez::builtin::native<&DisplayObjectContainerObject::getMouseChildren>(
            methods::zephyl_display_DisplayObjectContainer_mouseChildren_get),
        razuvez::builtin::native<&DisplayObjectContainerObject::setMouseChildren>(
            methods::zephyl_display_DisplayObjectContainer_mouseChildren_set),
        razuvez::builtin::native<&DisplayObjectContainerObject::getTabChildren>(
            methods::zephyl_display_DisplayObjectContainer_tabChildren_get),
        razuvez::builtin::native<&DisplayObjectContainerObject::setTabChildren>(
            methods::zephyl_display_DisplayObjectContainer_tabChildren_set),
        razuvez::builtin::native<&DisplayObjectContainerObject::getObjectsUnderPoint>(
            methods::zephyl_display_DisplayObjectContainer_getObjectsUnderPoint),
        razuvez::builtin::native<&DisplayObjectContainerObject::areInaccessibleObjectsUnderPoint>(
            methods::zephyl_display_DisplayObjectContainer_areInaccessibleObjectsUnderPoint),
        razuvez::builtin::native<&MovieClipObject::getCurrentFrame>(methods::zephyl_display_MovieClip_currentFrame_get),
        razuvez::builtin::native<&MovieClipObject::getFramesLoaded>(methods::zephyl_display_MovieClip_framesLoaded_get),
        razuvez::builtin::native<&MovieClipObject::getTotalFrames>(methods::zephyl_display_MovieClip_totalFrames_get),
        razuvez::builtin::native<&MovieClipObject::getTrackAsMenu>(methods::zephyl_display_MovieClip_trackAsMenu_get),
        razuvez::builtin::native<&MovieClipObject::setTrackAsMenu>(methods::zephyl_display_MovieClip_trackAsMenu_set),
        razuvez::builtin::native<&MovieClipObject::getEnabled>(methods::zephyl_display_MovieClip_enabled_get),
        razuvez::builtin::native<&MovieClipObject::setEnabled>(methods::zephyl_display_MovieClip_enabled_set),
        razuvez::builtin::native<&MovieClipObject::getIsPlaying>(methods::zephyl_display_MovieClip_isPlaying_get),
        razuvez::builtin::native<&MovieClipObject::play>(methods::zephyl_display_MovieClip_play),
        razuvez::builtin::native<&MovieClipObject::stop>(methods::zephyl_display_MovieClip_stop),
        razuvez::builtin::native<&MovieClipObject::nextFrame>(methods::zephyl_display_MovieClip_nextFrame),
        razuvez::builtin::native<&MovieClipObject::prevFrame>(methods::zephyl_display_MovieClip_prevFrame),
        razuvez::builtin::native<&MovieClipObject::gotoAndPlay>(methods::zephyl_display_MovieClip_gotoAndPlay),
        razuvez::builtin::native<&MovieClipObject::gotoAndStop>(methods::zephyl_display_MovieClip_gotoAndStop),
        razuvez::builtin::native<&MovieClipObject::nextScene>(methods::zephyl_display_MovieClip_nextScene),
        razuvez::builtin::native<&MovieClipObject::prevScene>(methods::zephyl_display_MovieClip_prevScene),
        razuvez::builtin::native<&MovieClipObject::getCurrentLabel>(methods::zephyl_display_MovieClip_currentLabel_get),
        razuvez::builtin::native<&MovieClipObject::getCurrentFrameLabel>(
            methods::zephyl_display_MovieClip_currentFrameLabel_get),
        razuvez::builtin::native<&MovieClipObject::getScenes>(methods::zephyl_display_MovieClip_scenes_get),
        razuvez::builtin::native<&MovieClipObject::getCurrentScene>(methods::zephyl_display_MovieClip_currentScene_get),
        razuvez::builtin::native<&MovieClipObject::addFrameScript>(methods::zephyl_display_MovieClip_addFrameScript),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_display_Graphics>>(methods::Graphics_as_init),
        compiled<&classesScriptInit<classes::zephyl_display_DisplayObject, classes::zephyl_display_InteractiveObject,
                                    classes::zephyl_display_Shape, classes::zephyl_display_DisplayObjectContainer,
                                    classes::zephyl_display_Sprite, classes::zephyl_display_Stage,
                                    classes::zephyl_display_MovieClip>>(methods::DisplayObjects_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_Graphics_cinit),
        compiled<&graphicsInstanceInit>(methods::zephyl_display_Graphics_iinit),
        compiled<&emptyClassInit>(methods::zephyl_display_DisplayObject_cinit),
        compiled<&emptyClassInit>(methods::zephyl_display_InteractiveObject_cinit),
        compiled<&emptyClassInit>(methods::zephyl_display_Shape_cinit),
        compiled<&emptyClassInit>(methods::zephyl_display_DisplayObjectContainer_cinit),
        compiled<&emptyClassInit>(methods::zephyl_display_Sprite_cinit),
        compiled<&emptyClassInit>(methods::zephyl_display_MovieClip_cinit),
        compiled<&displayObjectInstanceInit>(methods::zephyl_display_DisplayObject_iinit),
        compiled<&shapeInstanceInit>(methods::zephyl_display_Shape_iinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_DisplayObjectContainer_iinit),
        compiled<&spriteInstanceInit>(methods::zephyl_display_Sprite_iinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_MovieClip_iinit),
        compiled<&movieClipCurrentLabels>(methods::zephyl_display_MovieClip_currentLabels_get),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&DisplayObjectObject::createInstance>,
                                       razuvez::ClassClosure, DisplayObjectObject>(
            classes::zephyl_display_DisplayObject),
        razuvez::builtin::classBinding<&createClassWithInstances<&GraphicsObject::createInstance>,
                                       razuvez::ClassClosure, GraphicsObject>(classes::zephyl_display_Graphics),
        razuvez::builtin::classBinding<&createClassWithInstances<&ShapeObject::createInstance>, razuvez::ClassClosure,
                                       ShapeObject>(classes::zephyl_display_Shape),
        razuvez::builtin::classBinding<&createClassWithInstances<&SpriteObject::createInstance>, razuvez::ClassClosure,
                                       SpriteObject>(classes::zephyl_display_Sprite),
        razuvez::builtin::classBinding<&createClassWithInstances<&MovieClipObject::createInstance>,
                                       razuvez::ClassClosure, MovieClipObject>(classes::zephyl_display_MovieClip),
        razuvez::builtin::classBinding<&createClassWithInstances<&DisplayObjectContainerObject::createInstance>,
                                       razuvez::ClassClosure, DisplayObjectContainerObject>(
            classes::zephyl_display_DisplayObjectContainer),
    }};

} // namespace

} // namespace coreplayer::api
