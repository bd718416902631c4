// The script objects of the display objects a timeline placed: made by the
// frame's queued actions, bound to their nodes through the core's
// constructing object, and named on their parents' script objects.

#include <csetjmp>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PinnedApiClasses.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/DisplayScriptSide.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"

namespace coreplayer {

namespace {

constexpr int32_t kErrNotADisplayObject = 2022;
constexpr uint32_t kTypeErrorClass = 24;

// The API class of a kind; 0 for a kind whose class the library does not have.
uint32_t apiClassOfKind(int32_t kind)
{
    switch (kind) {
    case SCharacter::kShape:
        return pinnedApi::zephyl_display_Shape;
    case SCharacter::kStaticText:
        return pinnedApi::zephyl_text_StaticText;
    case SCharacter::kMorphShape:
        return pinnedApi::zephyl_display_MorphShape;
    case SCharacter::kEditText:
        return pinnedApi::zephyl_text_TextField;
    case SCharacter::kBitmapWrapper:
        return pinnedApi::zephyl_display_Bitmap;
    case SCharacter::kButton:
        return pinnedApi::zephyl_display_SimpleButton;
    case SCharacter::kVideo:
        return pinnedApi::zephyl_media_Video;
    case SCharacter::kSprite:
    case SCharacter::kMovieRoot:
    case SCharacter::kStagePlaceholder:
        return pinnedApi::zephyl_display_MovieClip;
    default:
        return 0;
    }
}

// The movie whose code makes the node's object: that of the nearest node
// from it upwards that runs a timeline.
ScriptPlayer* codeMovieOf(const SObject* node)
{
    for (; node; node = node->parent()) {
        if (node->thread() && node->thread()->movie())
            return node->thread()->movie();
    }
    return nullptr;
}

bool isSubclassOf(razuvez::Traits* traits, PlayerToplevel* toplevel, uint32_t classId)
{
    auto* classObject = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classId));
    return traits->isSubtypeOf(classObject->instanceTraits());
}

bool ownsTimeline(const SObject* node) { return node->thread() && node->thread()->displayNode() == node; }

} // namespace

razuvez::ClassClosure* PlayerVmCore::classBoundTo(const SCharacter* character) const
{
    if (!character || !character->movie)
        return nullptr;
    const MovieScriptEnv* env = findMovieScriptEnv(&character->movie->scriptSide());
    return env ? static_cast<razuvez::ClassClosure*>(env->classOfCharacter(character)) : nullptr;
}

razuvez::ClassClosure* PlayerVmCore::timelineObjectClass(const SObject* node, PlayerToplevel* toplevel)
{
    const SCharacter* character = node->character();
    if (!character)
        return nullptr;
    if (razuvez::ClassClosure* bound = classBoundTo(character))
        return bound;
    const uint32_t classId = apiClassOfKind(node->kind());
    return classId ? static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classId)) : nullptr;
}

bool PlayerVmCore::constructTimelineObject(SObject* node, DisplayScriptSide* events)
{
    if (m_player->life().aborting || node->getScriptObject())
        return false;
    ScriptPlayer* movie = codeMovieOf(node);
    if (!movie)
        return false;
    MovieScriptEnv* env = movieScriptEnv(&movie->scriptSide());
    PlayerToplevel* toplevel = PlayerToplevel::from(env->domainEnv()->toplevel());
    razuvez::ClassClosure* classObject = timelineObjectClass(node, toplevel);
    if (!classObject)
        return false;
    CodeContextScope scope(this, env->codeContext());
    razuvez::VmObject* object = constructBinding(node, classObject);
    razuvez::Traits* traits = object ? object->traits() : classObject->instanceTraits();
    if (!object || !isSubclassOf(traits, toplevel, pinnedApi::zephyl_display_DisplayObject))
        throwFormattedError(toplevel->builtinClass(kTypeErrorClass), kErrNotADisplayObject,
                            {formatTraitsName(classObject->instanceTraits())});
    if (m_player->life().aborting || !node->getScriptObject())
        return false;
    // A worker told to end while the constructor ran ends here.
    if (interruptReason() == kTermination)
        terminateScript(toplevel);
    if (events) {
        events->dispatchDisplayEvent(node, DisplayScriptSide::kAdded);
        if (node->isOnStage())
            events->dispatchDisplayEvent(node, DisplayScriptSide::kAddedToStage);
    }
    const bool spriteLike = node->kind() == SCharacter::kSprite || node->kind() == SCharacter::kMovieRoot;
    if (spriteLike && ownsTimeline(node) && !isSubclassOf(traits, toplevel, pinnedApi::zephyl_display_MovieClip))
        node->thread()->stop();
    return true;
}

// The display object constructor binds the new object to the node; a
// constructor that raises leaves no constructing object behind.
razuvez::VmObject* PlayerVmCore::constructBinding(SObject* node, razuvez::ClassClosure* classObject)
{
    SObject* outer = m_constructingObject;
    m_constructingObject = node;
    razuvez::VmObject* object = nullptr;
    razuvez::TryFrame frame;
    frame.enter(this);
    if (setjmp(frame.jmpbuf()) == 0) {
        razuvez::Atom argv[1] = {razuvez::nullObjectAtom};
        const razuvez::Atom result = classObject->construct(0, argv);
        object = razuvez::isObjectAtom(result) ? razuvez::atomObject(result) : nullptr;
        frame.leave();
        m_constructingObject = outer;
        return object;
    }
    razuvez::ExceptionRecord* record = currentException();
    frame.resumeInCatch();
    frame.leave();
    m_constructingObject = outer;
    raiseException(record);
}

// The name's bytes go before the property calls, which may raise and leave
// by a long jump that no destructor follows.
razuvez::String* PlayerVmCore::instanceNameKey(const SObject* node)
{
    std::string name;
    if (!node->instanceName(name))
        return nullptr;
    return internStringObject(newStringFromUtf8CString(name.c_str()));
}

void PlayerVmCore::bindToParentProperty(SObject* node)
{
    SObject* parent = node->parent();
    auto* value = static_cast<razuvez::VmObject*>(node->getScriptObject());
    auto* owner = static_cast<razuvez::VmObject*>(parent ? parent->getScriptObject() : nullptr);
    if (!value || !owner)
        return;
    if (razuvez::String* key = instanceNameKey(node))
        owner->toplevel()->setPublicProperty(owner->toAtom(), key, value->toAtom());
}

void PlayerVmCore::unbindFromParentProperty(SObject* node)
{
    SObject* parent = node->parent();
    auto* value = static_cast<razuvez::VmObject*>(node->getScriptObject());
    auto* owner = static_cast<razuvez::VmObject*>(parent ? parent->getScriptObject() : nullptr);
    if (!value || !owner || node->instanceNameGenerated())
        return;
    razuvez::String* key = instanceNameKey(node);
    razuvez::Toplevel* toplevel = owner->toplevel();
    if (key && toplevel->getPublicProperty(owner->toAtom(), key) == value->toAtom())
        toplevel->setPublicProperty(owner->toAtom(), key, razuvez::nullObjectAtom);
}

} // namespace coreplayer
