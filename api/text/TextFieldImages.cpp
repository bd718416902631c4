// The display objects of a field's inline images in a script VM movie:
// children of the field's node made in the code of the field's movie. An
// image's class is checked against DisplayObject before anything of it
// runs, so that the HTML cannot make any class's constructor run.

#include <string>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/text/TextFieldObject.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SObject.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

// Makes, adds and removes the display objects that stand for a text field's inline images. Each of
// the three create methods runs its work through inImageContext, builds its object by the script
// API, puts it under the field's node with addImageChild and returns its display node. Script
// errors on the way are caught by EventRaising::reported, so a create method answers null when no
// object came about. The object may be an instance of a named class, a Loader that fetches a URL,
// or a Sprite with a plain rectangle.
constexpr int32_t kErrNullArgument = 2007;
constexpr int32_t kErrNotADisplayObject = 2022;
constexpr int32_t kErrChildOfItself = 2024;
constexpr int32_t kErrNotAChild = 2025;
constexpr int32_t kErrChildOfDescendant = 2150;
constexpr double kHolderColor = 0xffffff;
constexpr double kHolderAlpha = 100;

} // namespace

// Runs the work in a code context, which the script API needs to tell whose code is acting. False
// means the work was not run at all; the create methods then return the null they began with.
bool TextFieldObject::inImageContext(const std::function<void(PlayerCodeContext*)>& work)
{
    // Script that is already running keeps its own context. The movie's context is entered only
    // when the engine calls with no script on the stack.
    if (razuvez::CodeContext* running = core()->findCodeContext()) {
        work(PlayerCodeContext::from(running));
        return true;
    }
    RichEditField* shown = field();
    ScriptPlayer* movie = shown ? shown->ownerMovie() : nullptr;
    MovieScriptEnv* env = movie ? PlayerToplevel::from(toplevel())->playerCore()->movieScriptEnv(&movie->scriptSide()) : nullptr;
    if (!env || !env->codeContext())
        return false;
    // The scope must stay alive across the call to work, since it is what makes the movie's
    // context the current one.
    CodeContextScope scope(core(), env->codeContext());
    work(env->codeContext());
    return true;
}

razuvez::VmObject* TextFieldObject::constructApiObject(uint32_t classId, std::initializer_list<razuvez::Atom> arguments)
{
    razuvez::VmObject* classObject = PlayerToplevel::from(toplevel())->apiClass(classId);
    // Slot 0 holds the class and argc counts only the arguments after it, so there is room for
    // three. LoaderContext passes two: argc is 2 and slots 0 to 2 are filled.
    razuvez::Atom argv[4] = {classObject->toAtom()};
    int32_t argc = 0;
    for (razuvez::Atom argument : arguments)
        argv[++argc] = argument;
    return razuvez::atomObject(classObject->construct(argc, argv));
}

razuvez::Atom TextFieldObject::callMethod(razuvez::VmObject* target, const char* name,
                                          std::initializer_list<razuvez::Atom> arguments)
{
    // Slot 0 is the receiver, which leaves room for seven arguments; the longest call here,
    // drawRect, passes four.
    razuvez::Atom argv[8] = {target->toAtom()};
    int32_t argc = 0;
    for (razuvez::Atom argument : arguments)
        argv[++argc] = argument;
    const razuvez::Atom method = toplevel()->getPublicProperty(target->toAtom(), core()->internCString(name));
    return razuvez::atomObject(method)->call(argc, argv);
}

void TextFieldObject::nameImageObject(razuvez::VmObject* object, const std::string& id)
{
    // Without an id the object keeps the name it already has.
    if (!id.empty())
        toplevel()->setPublicProperty(object->toAtom(), core()->internCString("name"),
                                      core()->newStringFromUtf8CString(id.c_str())->toAtom());
}

// Errors are the field's uncaught ones, never the engine's.
void TextFieldObject::addImageChild(razuvez::VmObject* child)
{
    // An error raised inside ends at this call, so a caller's next steps still run after a refused
    // child. The checks all come before the display tree is touched.
    EventRaising::reported(this, [&] {
        SObject* node = displayNode();
        SObject* childNode = child ? static_cast<DisplayObjectObject*>(child)->displayNode() : nullptr;
        if (!child || !childNode)
            toplevel()->throwTypeErrorArg(kErrNullArgument, core()->newStringLatin1CString("child"));
        if (child == this)
            toplevel()->throwArgumentError(kErrChildOfItself);
        // A child that already contains the field would close the tree into a loop, so it is
        // refused.
        if (node->hasAncestor(childNode))
            toplevel()->throwArgumentError(kErrChildOfDescendant);
        // The child goes in at index 0, behind images added earlier.
        ChildRemoval::addChildAt(childNode, node, 0, true);
    });
}

void TextFieldObject::removeImageChild(SObject* child)
{
    EventRaising::reported(this, [&] {
        if (!child)
            toplevel()->throwTypeErrorArg(kErrNullArgument, core()->newStringLatin1CString("child"));
        // A child that has since moved to another parent, or has none, is reported with error 2025
        // and left where it is.
        if (child->parent() != displayNode())
            toplevel()->throwArgumentError(kErrNotAChild);
        ChildRemoval::removeDisplayObject(child, true);
    });
}

// The class is resolved and checked first: a class that is no display
// object is never constructed, and its source is loaded as a file.
SObject* TextFieldObject::createImageFromClass(const std::string& className, const std::string& id, int32_t, int32_t)
{
    SObject* made = nullptr;
    inImageContext([&](PlayerCodeContext* context) {
        EventRaising::reported(
            this,
            [&] {
                PlayerToplevel* top = PlayerToplevel::from(toplevel());
                razuvez::ClassClosure* imageClass =
                    top->getClassOrThrow(context, core()->newStringFromUtf8CString(className.c_str()));
                auto* displayObjectClass =
                    static_cast<razuvez::ClassClosure*>(top->apiClass(classes::zephyl_display_DisplayObject));
                // Besides keeping other constructors from running, this test is what makes the
                // cast to DisplayObjectObject below valid.
                if (!imageClass->instanceTraits()->isSubtypeOf(displayObjectClass->instanceTraits()))
                    top->throwTypeErrorArg(kErrNotADisplayObject, core()->formatTraitsName(imageClass->instanceTraits()));
                razuvez::Atom argv[1] = {imageClass->toAtom()};
                auto* image = static_cast<DisplayObjectObject*>(razuvez::atomObject(imageClass->construct(0, argv)));
                addImageChild(image);
                nameImageObject(image, id);
                // This is set only once construction has succeeded, so an unknown class, a wrong
                // class or a throwing constructor all return null.
                made = image->displayNode();
            },
            false);
    });
    return made;
}

SObject* TextFieldObject::createImageLoader(const std::string& url, const std::string& id, bool checkPolicyFile)
{
    SObject* made = nullptr;
    inImageContext([&](PlayerCodeContext*) {
        razuvez::VmObject* loader = nullptr;
        razuvez::VmObject* context = nullptr;
        razuvez::VmObject* request = nullptr;
        EventRaising::reported(this, [&] {
            request = constructApiObject(classes::zephyl_net_URLRequest,
                                         {core()->newStringFromUtf8CString(url.c_str())->toAtom()});
            loader = constructApiObject(classes::zephyl_display_Loader, {});
            nameImageObject(loader, id);
            razuvez::VmObject* domainClass = PlayerToplevel::from(toplevel())->apiClass(classes::zephyl_system_ApplicationDomain);
            // The current domain depends on the running code context, which is one reason this
            // work runs inside inImageContext. The new domain takes it as parent, so the loaded
            // file's classes are defined in a domain of their own.
            const razuvez::Atom current = toplevel()->getPublicProperty(domainClass->toAtom(), core()->internCString("currentDomain"));
            razuvez::VmObject* domain = constructApiObject(classes::zephyl_system_ApplicationDomain, {current});
            context = constructApiObject(classes::zephyl_system_LoaderContext,
                                         {checkPolicyFile ? razuvez::trueAtom : razuvez::falseAtom, domain->toAtom()});
            addImageChild(loader);
        });
        // The context is made after the request and the loader, so once it is there the request is
        // too and needs no test.
        if (!loader || !context)
            return;
        made = static_cast<DisplayObjectObject*>(loader)->displayNode();
        // Loading is reported separately, after the node is taken: if load throws, the loader is
        // still returned and stays a child of the field.
        EventRaising::reported(this, [&] { callMethod(loader, "load", {request->toAtom(), context->toAtom()}); }, false);
    });
    return made;
}

SObject* TextFieldObject::createImageHolder(int32_t width, int32_t height)
{
    SObject* made = nullptr;
    inImageContext([&](PlayerCodeContext*) {
        EventRaising::reported(this, [&] {
            razuvez::VmObject* holder = constructApiObject(classes::zephyl_display_Sprite, {});
            razuvez::VmObject* graphics =
                razuvez::atomObject(toplevel()->getPublicProperty(holder->toAtom(), core()->internCString("graphics")));
            razuvez::VmCore* vm = core();
            // The fill has to begin before drawRect and end after it for the rectangle to be
            // filled.
            callMethod(graphics, "beginFill", {vm->atomFromDouble(kHolderColor), vm->atomFromDouble(kHolderAlpha)});
            callMethod(graphics, "lineStyle",
                       {razuvez::intAtom(0), vm->atomFromDouble(kHolderColor), vm->atomFromDouble(kHolderAlpha)});
            // The size arrives in twips, twenty to a pixel. Dividing by 20.0 keeps fractions: 2000
            // gives 100 and 30 gives 1.5.
            callMethod(graphics, "drawRect",
                       {razuvez::intAtom(0), razuvez::intAtom(0), vm->atomFromDouble(width / 20.0),
                        vm->atomFromDouble(height / 20.0)});
            callMethod(graphics, "endFill", {});
            addImageChild(holder);
            made = static_cast<DisplayObjectObject*>(holder)->displayNode();
        });
    });
    return made;
}

} // namespace coreplayer::api
