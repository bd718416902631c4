/*
 * Ties a script display object to the node that shows it and answers the script properties that
 * rest on that pair. Each side points at the other, so binding and unbinding update both ends.
 * Numeric properties go to the node's transform in depth first and fall back to the player's
 * property table when it declines. Root, stage and parent are found by climbing node parents and
 * mapping the node reached back to its script object. The values kept on the object itself are
 * collected references, written through barriers and marked when the collector traces the object.
 */
#include "api/display/DisplayObjectObject.h"

#include <string>

#include "api/ApiIndices.h"
#include "api/display/LoaderInfoSource.h"
#include "api/events/InputEventRaising.h"
#include "api/geom/Matrix3DObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/Transform3D.h"
#include "player/net/security/SecurityContext.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ErrorIds.h"
#include "vm/exec/DispatchTable.h"
#include "vm/core/MethodEnv.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrNullParameter = 2007;
constexpr int32_t kErrSandboxViolation = 2047;
constexpr int32_t kErrTimelineName = 2078;

// The class is looked up in the object's own toplevel, so the test is against the class as that
// toplevel knows it. Subclasses match too. A class the lookup does not find counts as no match;
// the object itself must not be null.
bool isInstanceOfApiClass(const razuvez::VmObject* object, uint32_t classId)
{
    auto* classObject = static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(object->toplevel())->apiClass(classId));
    return classObject && object->traits()->isSubtypeOf(classObject->instanceTraits());
}

// The sandbox of the code that calls now; null for code of none.
SecurityContext* callingSecurityContext(PlayerVmCore* core)
{
    razuvez::CodeContext* code = core->findCodeContext();
    return code ? PlayerCodeContext::from(code)->securityContext() : nullptr;
}

// A movie's root, a loaded movie's root, or the stage: the nodes a root
// search stops at.
bool endsRootSearch(const SObject* node)
{
    return node->isMovieRoot() || node->kind() == SCharacter::kMovieRoot || node->kind() == SCharacter::kStagePlaceholder;
}

razuvez::String* urlString(razuvez::VmCore* core, const SecurityContext* context)
{
    // A missing context or a URL without text falls back to the literal, so the string maker is
    // not handed a null pointer.
    const char* text = context ? context->url().url().text() : nullptr;
    return core->newStringFromUtf8CString(text ? text : "");
}

// Indices of the player's constant strings.
constexpr int32_t kFocusInEvent = 25;
constexpr int32_t kFocusOutEvent = 26;
constexpr int32_t kKeyFocusChangeEvent = 37;
constexpr int32_t kMouseFocusChangeEvent = 43;

} // namespace

DisplayObjectObject::DisplayObjectObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
    // Taken while the constructing code is still the current one. getParent later weighs this
    // context against its caller's; it stays null when no code is running.
    setCreatorContext(callingSecurityContext(PlayerToplevel::from(toplevel())->playerCore()));
    // Starts at 1 | 2 = 3. An instance of MovieClip or of a subclass ends up with 3 | 4 = 7.
    m_displayFlags = kMouseEnabled | kMouseChildren;
    if (isInstanceOfApiClass(this, classes::zephyl_display_MovieClip))
        m_displayFlags |= kIsMovieClip;
}

// In a sweep the node either goes too or holds this object weakly, which
// the collector clears; outside one a node still bound must forget it.
DisplayObjectObject::~DisplayObjectObject()
{
    // The sweep test comes before the node is dereferenced, since in a sweep the node may already
    // be gone. The comparison with this matters when the node has since been bound to another
    // object, whose link must survive.
    if (m_node && !gc()->isSweeping() && m_node->getScriptObject() == this)
        m_node->setScriptObject(nullptr);
    m_node = nullptr;
    m_creatorContext = nullptr;
    // These four fields are counted, so they give up their reference through the collector; the
    // node and the context above are only traced, and a plain null is enough.
    TVgc::GC::clearRCSlot(&m_metaData);
    TVgc::GC::clearRCSlot(&m_accessibilityProperties);
    TVgc::GC::clearRCSlot(&m_blendShader);
    TVgc::GC::clearRCSlot(&m_rootLoaderInfo);
}

// Compares by identity, not by subtype: DisplayObjectContainer itself is refused, while a class
// that extends it passes.
void DisplayObjectObject::refuseAbstractClass(razuvez::ClassClosure* classObject)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(classObject->toplevel());
    for (uint32_t abstractClass : {classes::zephyl_display_DisplayObject, classes::zephyl_display_InteractiveObject,
                                   classes::zephyl_display_DisplayObjectContainer}) {
        if (toplevel->apiClass(abstractClass) == classObject)
            razuvez::ClassClosure::refuseInstanceFactory(classObject);
    }
}

razuvez::VmObject* DisplayObjectObject::createInstance(razuvez::ClassClosure* classObject)
{
    // Refusal comes before the allocation, so no half-made object is left behind.
    refuseAbstractClass(classObject);
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The native part is already counted in the C++ object's size, so only the rest is asked for
    // as extra room. With a total of 200 bytes and a native size of 120, the extra is 80.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        DisplayObjectObject(table, classObject->prototype());
}

// Marks plain and counted references alike. A new field that points at a collected object needs a
// line here as well, or the collector may free its target while this object still uses it.
bool DisplayObjectObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_node);
    gc->markReference(m_creatorContext);
    gc->markReference(m_metaData);
    gc->markReference(m_accessibilityProperties);
    gc->markReference(m_blendShader);
    gc->markReference(m_rootLoaderInfo);
    return false;
}

void DisplayObjectObject::bindDisplayNode(SObject* node)
{
    // The barrier tells the collector of the new reference even if it has already scanned this
    // object in the current marking; a plain store could lose the node. The node must not be null,
    // as the next step dereferences it.
    TVgc::GC::writeBarrier(TVgc::GC::collectorOf(this), this, &m_node, node);
    node->setScriptObject(this);
}

// Does nothing on an object without a node, so it can be called twice. The node's end is cleared
// first because m_node is still needed to reach it.
void DisplayObjectObject::unbindDisplayNode()
{
    if (!m_node)
        return;
    m_node->setScriptObject(nullptr);
    TVgc::GC::writeBarrier(TVgc::GC::collectorOf(this), this, &m_node, static_cast<SObject*>(nullptr));
}

void DisplayObjectObject::bindExistingNode(SObject* node)
{
    bindDisplayNode(node);
    // From here on setName refuses to rename the object.
    setDisplayFlag(kBoundToExistingNode, true);
    // Without placement metadata the field is left as it was, not reset to null.
    if (TVgc::RCObject* metadata = node->aux().placementMetadata)
        TVgc::GC::writeBarrierRC(gc(), this, &m_metaData, static_cast<razuvez::VmObject*>(metadata));
}

void DisplayObjectObject::setCreatorContext(SecurityContext* context)
{
    TVgc::GC::writeBarrier(gc(), this, &m_creatorContext, context);
}

DisplayList* DisplayObjectObject::broadcastDisplayList() const
{
    return m_node ? m_node->getTargetDisplayList() : nullptr;
}

bool DisplayObjectObject::dispatchPointerEvent(const PointerEvent& event)
{
    return InputEventRaising::dispatchPointerEvent(this, event);
}

// A node's script object need not be a display object, hence the class test before the downcast. A
// null node gives null, so callers can pass a link that may be unset.
DisplayObjectObject* DisplayObjectObject::displayObjectOf(const SObject* node)
{
    auto* object = static_cast<razuvez::VmObject*>(node ? node->getScriptObject() : nullptr);
    if (!object || !isInstanceOfApiClass(object, classes::zephyl_display_DisplayObject))
        return nullptr;
    return static_cast<DisplayObjectObject*>(object);
}

// ---- Geometry ---------------------------------------------------------------------

double DisplayObjectObject::numberProperty(int32_t index) const
{
    return m_node ? m_node->player()->getNumericProperty(m_node, index) : 0;
}

void DisplayObjectObject::setNumberProperty(int32_t index, double value)
{
    if (m_node)
        m_node->player()->setPropertyByIndex(m_node, index, value);
}

namespace {

// The axis of a property the transform in depth keeps, and whether it is
// a translation, a rotation or a scale.
enum class DepthKind { kNone, kTranslation, kRotation, kScale };

// Sets axis only when the result is not kNone. Width, height, alpha and visibility have no entry
// here, so reads of them take the flat path even in 3-D mode.
DepthKind depthKind(int32_t index, Transform3D::Axis& axis)
{
    switch (index) {
    case CorePlayer::kPropertyX:
        axis = Transform3D::kX;
        return DepthKind::kTranslation;
    case CorePlayer::kPropertyY:
        axis = Transform3D::kY;
        return DepthKind::kTranslation;
    case DisplayObjectObject::kPropertyZ:
        axis = Transform3D::kZ;
        return DepthKind::kTranslation;
    case DisplayObjectObject::kPropertyRotationX:
        axis = Transform3D::kX;
        return DepthKind::kRotation;
    case DisplayObjectObject::kPropertyRotationY:
        axis = Transform3D::kY;
        return DepthKind::kRotation;
    // Both numbers map to the z axis, so in 3-D mode rotation and rotationZ are one value.
    case CorePlayer::kPropertyRotation:
    case DisplayObjectObject::kPropertyRotationZ:
        axis = Transform3D::kZ;
        return DepthKind::kRotation;
    case CorePlayer::kPropertyXScale:
        axis = Transform3D::kX;
        return DepthKind::kScale;
    case CorePlayer::kPropertyYScale:
        axis = Transform3D::kY;
        return DepthKind::kScale;
    case DisplayObjectObject::kPropertyScaleZ:
        axis = Transform3D::kZ;
        return DepthKind::kScale;
    default:
        return DepthKind::kNone;
    }
}

bool entersDepth(int32_t index)
{
    // Relies on the five depth numbers being contiguous, 22 to 26. Writing x, y or the flat
    // rotation does not put a flat object into 3-D mode.
    return index >= DisplayObjectObject::kPropertyZ && index <= DisplayObjectObject::kPropertyScaleZ;
}

} // namespace

bool DisplayObjectObject::depthValue(int32_t index, double& value) const
{
    Transform3D* record = m_node ? m_node->transform3D() : nullptr;
    if (!record) {
        // scaleZ reads 1 on a flat object; the other depth values 0.
        if (index == kPropertyScaleZ)
            value = 1;
        // True for scaleZ alone, so getScale returns that 1 undivided, also for an object with no
        // node. For the others false sends the getter on to numberProperty.
        return index == kPropertyScaleZ;
    }
    Transform3D::Axis axis = Transform3D::kX;
    switch (depthKind(index, axis)) {
    case DepthKind::kTranslation:
        value = record->translation(axis);
        return true;
    case DepthKind::kRotation:
        value = record->rotation(axis);
        return true;
    case DepthKind::kScale:
        value = record->scale(axis);
        return true;
    case DepthKind::kNone:
        break;
    }
    return false;
}

bool DisplayObjectObject::setDepthValue(int32_t index, double value)
{
    // Without a node, a depth write is reported as handled and ends here; any other goes on to
    // setNumberProperty, which ignores it as well.
    if (!m_node)
        return entersDepth(index);
    // Has to come before the record is fetched. Writing z = 50 on a flat object creates the
    // transform, stores 50 as its z translation and returns true; writing x = 50 on the same flat
    // object finds no record and returns false, leaving it to the flat path.
    if (entersDepth(index))
        m_node->ensure3DTransform();
    Transform3D* record = m_node->transform3D();
    // Text fields size themselves on the flat path.
    if (record && (index == CorePlayer::kPropertyWidth || index == CorePlayer::kPropertyHeight)
        && !m_node->aux().textField) {
        // Only the write is taken over: width goes to the x axis and height to the y axis, in the
        // units the caller gave.
        m_node->set3DSize(index == CorePlayer::kPropertyWidth ? Transform3D::kX : Transform3D::kY, value);
        refreshLiveMatrix();
        return true;
    }
    Transform3D::Axis axis = Transform3D::kX;
    // Without a record the kind is kNone, so the cases below never touch a null record.
    const DepthKind kind = record ? depthKind(index, axis) : DepthKind::kNone;
    switch (kind) {
    case DepthKind::kTranslation:
        record->setTranslation(axis, value);
        break;
    case DepthKind::kRotation:
        record->setRotation(axis, value);
        break;
    case DepthKind::kScale:
        record->setScale(axis, value);
        break;
    case DepthKind::kNone:
        return false;
    }
    // The setters above wrote straight to the record, so the node has to be told separately, and
    // before the live Matrix3D pulls its values from the display object.
    m_node->transform3DChanged();
    refreshLiveMatrix();
    return true;
}

// Needs a node, which setDepthValue has checked by then. Does nothing when no Matrix3D is bound to
// the node.
void DisplayObjectObject::refreshLiveMatrix()
{
    if (auto* bound = static_cast<Matrix3DObject*>(static_cast<razuvez::VmObject*>(m_node->boundMatrix3D())))
        bound->pullFromDisplayObject();
}

bool DisplayObjectObject::getVisible(DisplayObjectObject* self, razuvez::MethodEnv*)
{
    return self->numberProperty(CorePlayer::kPropertyVisible) != 0;
}

void DisplayObjectObject::setVisible(DisplayObjectObject* self, bool visible, razuvez::MethodEnv*)
{
    self->setNumberProperty(CorePlayer::kPropertyVisible, visible ? 1 : 0);
}

// ---- Names and relations ----------------------------------------------------------------

razuvez::String* DisplayObjectObject::getName(DisplayObjectObject* self, razuvez::MethodEnv* env)
{
    std::string name;
    // Null stands both for an object without a node and for a node that reports no instance name.
    if (!self->m_node || !self->m_node->instanceName(name))
        return nullptr;
    return env->core()->newStringFromUtf8CString(name.c_str());
}

// A timeline names what it places, and finds it again by that name.
void DisplayObjectObject::setName(DisplayObjectObject* self, razuvez::String* name, razuvez::MethodEnv* env)
{
    // The order of the checks decides the outcome: a null name is an error even on an object
    // without a node, a valid name without a node is ignored, and only then is a timeline's object
    // refused.
    if (!name)
        env->toplevel()->throwTypeErrorName(kErrNullParameter, "name");
    if (!self->m_node)
        return;
    if (self->hasDisplayFlag(kBoundToExistingNode))
        env->toplevel()->throwIllegalOperationError(kErrTimelineName);
    self->m_node->setName(self->m_node->player()->names().internString(name));
}

razuvez::VmObject* DisplayObjectObject::getRoot(DisplayObjectObject* self, razuvez::MethodEnv*)
{
    // The climb starts at the object's own node, so a root is its own root. The nearest match
    // wins: an object inside a loaded movie gets that movie's root, not the main one. A detached
    // object runs out of parents and gets null.
    for (const SObject* node = self->m_node; node; node = node->parent()) {
        if (endsRootSearch(node))
            return displayObjectOf(node);
    }
    return nullptr;
}

razuvez::VmObject* DisplayObjectObject::getStage(DisplayObjectObject* self, razuvez::MethodEnv*)
{
    const DisplayList* list = self->m_node ? self->m_node->getTargetDisplayList() : nullptr;
    const SObject* stageNode = list ? list->rootNode() : nullptr;
    if (!stageNode)
        return nullptr;
    // Having a target display list is not taken as proof of being on it. The climb must really
    // reach the list's root node, otherwise the answer is null.
    for (const SObject* node = self->m_node; node; node = node->parent()) {
        if (node == stageNode)
            return displayObjectOf(stageNode);
    }
    return nullptr;
}

// The stage is everyone's parent; another container only for code of a
// sandbox that may script the one that made it.
razuvez::VmObject* DisplayObjectObject::getParent(DisplayObjectObject* self, razuvez::MethodEnv* env)
{
    SecurityContext* caller = callingSecurityContext(PlayerToplevel::from(env->toplevel())->playerCore());
    SObject* parentNode = self->m_node ? self->m_node->parent() : nullptr;
    // Without calling code there is no sandbox to judge by, so the answer is null, the same as for
    // an object without a parent.
    if (!caller || !parentNode)
        return nullptr;
    DisplayObjectObject* parent = displayObjectOf(parentNode);
    if (!parent || !isInstanceOfApiClass(parent, classes::zephyl_display_DisplayObjectContainer))
        return nullptr;
    const DisplayList* list = parentNode->getTargetDisplayList();
    // Has to precede the owner check, as the list's root node is handed out whatever sandbox made
    // it.
    if (list && list->rootNode() == parentNode)
        return parent;
    SecurityContext* owner = parent->m_creatorContext;
    if (!owner)
        return nullptr;
    // A shared context is let through without asking canAccess. A refused caller gets a
    // SecurityError, whereas a parent with no known owner gave plain null above.
    if (owner == caller || caller->canAccess(owner, false))
        return parent;
    throwParentAccessError(env, caller, owner);
}

// The message arguments are, in order, the property name, the caller's URL and the owner's URL.
// getParent has no return after this call, so it must always throw.
void DisplayObjectObject::throwParentAccessError(razuvez::MethodEnv* env, SecurityContext* caller, SecurityContext* owner)
{
    PlayerVmCore* core = PlayerToplevel::from(env->toplevel())->playerCore();
    core->throwFormattedError(env->toplevel()->builtinClass(PlayerToplevel::kSecurityErrorClass), kErrSandboxViolation,
                              {core->newStringFromUtf8CString("parent"), urlString(core, caller), urlString(core, owner)});
}

razuvez::VmObject* DisplayObjectObject::getMask(DisplayObjectObject* self, razuvez::MethodEnv*)
{
    // A node that itself serves as a mask reports none of its own, whatever its mask link holds.
    if (!self->m_node || self->m_node->hasFlags(SObject::kIsMask))
        return nullptr;
    return displayObjectOf(self->m_node->aux().mask);
}

void DisplayObjectObject::setMask(DisplayObjectObject* self, razuvez::VmObject* mask, razuvez::MethodEnv*)
{
    if (!self->m_node)
        return;
    // Null removes the mask, and so does a display object that has no node yet, since its null
    // node is what gets passed on.
    self->m_node->setMask(mask ? static_cast<DisplayObjectObject*>(mask)->m_node : nullptr);
}

// ---- Stored values ------------------------------------------------------------------

razuvez::Atom DisplayObjectObject::getMetaData(DisplayObjectObject* self, razuvez::MethodEnv*)
{
    return self->m_metaData ? self->m_metaData->toAtom() : razuvez::nullObjectAtom;
}

void DisplayObjectObject::setMetaData(DisplayObjectObject* self, razuvez::Atom value, razuvez::MethodEnv* env)
{
    // Null carries the object tag too, so it needs a test of its own. Primitives and null both
    // raise error 2004, which means a script can replace the metadata but not clear it through
    // this setter.
    if (!razuvez::isObjectAtom(value) || value == razuvez::nullObjectAtom)
        env->toplevel()->throwTypeError(kErrInvalidParameter);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_metaData, razuvez::atomObject(value));
}

razuvez::VmObject* DisplayObjectObject::getAccessibilityProperties(DisplayObjectObject* self, razuvez::MethodEnv*)
{
    return self->m_accessibilityProperties;
}

void DisplayObjectObject::setAccessibilityProperties(DisplayObjectObject* self, razuvez::VmObject* value, razuvez::MethodEnv*)
{
    // Null is accepted here, unlike for the metadata, and drops the value held before.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_accessibilityProperties, value);
}

razuvez::Atom DisplayObjectObject::getLoaderInfo(DisplayObjectObject* self, razuvez::MethodEnv*)
{
    razuvez::VmObject* info = self->findLoaderInfo();
    return info ? info->toAtom() : razuvez::nullObjectAtom;
}

razuvez::VmObject* DisplayObjectObject::findLoaderInfo()
{
    // getRoot does not use its environment, so null can be passed. Its result comes from
    // displayObjectOf, which makes the downcast valid.
    auto* root = static_cast<DisplayObjectObject*>(getRoot(this, nullptr));
    LoaderInfoSource* source = LoaderInfoSource::current();
    // Null for an object with no root and also while no LoaderInfoSource is installed.
    return root && source ? source->loaderInfoOfRoot(root) : nullptr;
}

void DisplayObjectObject::setRootLoaderInfo(razuvez::VmObject* info)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_rootLoaderInfo, info);
}

bool DisplayObjectObject::dispatchFocusChange(bool focusIn, ScriptEventReceiver* related, uint32_t keyCode)
{
    auto* core = static_cast<PlayerVmCore*>(this->core());
    // The type is fetched by index, so the constants at the top must agree with the order of the
    // player's constant strings.
    razuvez::String* type = core->constantString(focusIn ? kFocusInEvent : kFocusOutEvent);
    // The player's receivers of script objects are dispatchers, related ones too.
    return InputEventRaising::dispatchFocusEvent(this, type, true, false, static_cast<EventDispatcherObject*>(related),
                                                 keyCode, nullptr);
}

// Carries no key code, so 0 is passed. A null related receiver stays null through the cast.
bool DisplayObjectObject::dispatchMouseFocusChange(ScriptEventReceiver* related)
{
    auto* core = static_cast<PlayerVmCore*>(this->core());
    return InputEventRaising::dispatchFocusEvent(this, core->constantString(kMouseFocusChangeEvent), true, true,
                                                 static_cast<EventDispatcherObject*>(related), 0, nullptr);
}

// Differs from the mouse version only in the event type; which key moved the focus is not passed
// on.
bool DisplayObjectObject::dispatchKeyFocusChange(ScriptEventReceiver* related)
{
    auto* core = static_cast<PlayerVmCore*>(this->core());
    return InputEventRaising::dispatchFocusEvent(this, core->constantString(kKeyFocusChangeEvent), true, true,
                                                 static_cast<EventDispatcherObject*>(related), 0, nullptr);
}

} // namespace coreplayer::api
