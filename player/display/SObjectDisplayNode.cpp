// The node as pointer input, target paths and the frame's queued actions
// reach it. The script work of a node goes to the host of its movie, which
// hands it to the script core.

#include <cmath>

#include "player/core/player/ScriptEventReceiver.h"
#include "player/core/util/StringRep16.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/geom/AffineMatrix.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/gc/GC.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using Affine = AffineMatrix<double>;

constexpr Affine kIdentity{1, 0, 0, 1, 0, 0};

void apply(const Affine& m, double& x, double& y)
{
    const double nx = m.a * x + m.c * y + m.tx;
    y = m.b * x + m.d * y + m.ty;
    x = nx;
}

// A map that flattens the plane leaves the point where it is.
void applyInverse(const Affine& m, double& x, double& y)
{
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0 || !std::isfinite(det))
        return;
    const double px = x - m.tx;
    const double py = y - m.ty;
    x = (m.d * px - m.c * py) / det;
    y = (m.a * py - m.b * px) / det;
}

// From the node's own space to the space of its display list's root (the
// stage's twips); a detached chain ends at its topmost node.
Affine toStage(const SObject* node)
{
    Affine map = kIdentity;
    for (const SObject* at = node; at && at->parent(); at = at->parent())
        map = Affine::concat(map, Affine::of(at->matrix()));
    return map;
}

// From the node's own space to where the pointer's positions lie: the
// stage's twips through the list's scale mode, alignment and device scale
// to the view's pixels. A node on no list has no stage transform.
Affine toPointer(const SObject* node, const DisplayList* list)
{
    Affine map = toStage(node);
    if (!list)
        return map;
    MATRIX stage;
    list->deviceMatrixFromStage(stage);
    return Affine::concat(map, Affine::of(stage));
}

TagDispatchHost* hostOf(const SObject* node)
{
    return TagDispatchHost::of(node);
}

// A display list's root, the stage, belongs to no movie of its own: the
// host of the list's root movie hands its events to its script object.
TagDispatchHost* eventHostOf(const SObject* node)
{
    if (TagDispatchHost* host = hostOf(node))
        return host;
    const DisplayList* list = node->getTargetDisplayList();
    return list && list->rootNode() == node && list->rootMovie() ? list->rootMovie()->tagHost() : nullptr;
}

} // namespace

bool SObject::collectedNow() const
{
    return collector()->isSweeping() && !(*TVgc::GC::bitsOf(this) & TVgc::ObjectBits::Mark);
}

bool SObject::isMovieRoot() const
{
    return m_thread && m_thread->isMainTimeline() && m_thread->displayNode() == this;
}

PointerDisplayList* SObject::pointerList() const
{
    return getTargetDisplayList();
}

ScriptEventReceiver* SObject::scriptObject() const
{
    const TagDispatchHost* host = eventHostOf(this);
    return host && getScriptObject() ? host->eventReceiver(this) : nullptr;
}

bool SObject::doubleClickEnabled() const
{
    const ScriptEventReceiver* receiver = scriptObject();
    return receiver && receiver->doubleClickEnabled();
}

const AccessContext* SObject::accessContext() const
{
    const TagDispatchHost* host = hostOf(this);
    return host ? host->accessContext(this) : nullptr;
}

bool SObject::instanceName(std::string& out) const
{
    out.clear();
    const ScriptAtom::Kind kind = m_name.kind();
    if (kind != ScriptAtom::kString && kind != ScriptAtom::kName)
        return false;
    char* text = m_name.asText()->toUtf8Copy();
    if (text) {
        out = text;
        TVgc::systemFree(text);
    }
    return true;
}

// The older engine's lock-root mark arrives with that engine's object model.
bool SObject::excludedFromPaths() const
{
    return false;
}

void SObject::translation(int32_t& x, int32_t& y) const
{
    x = m_matrix.tx;
    y = m_matrix.ty;
}

void SObject::setTranslation(int32_t x, int32_t y)
{
    if (m_matrix.tx == x && m_matrix.ty == y)
        return;
    m_matrix.tx = x;
    m_matrix.ty = y;
    m_flags |= kScriptControlled;
    setDirty(kChanged);
}

void SObject::parentFromStage(double& x, double& y) const
{
    applyInverse(toPointer(m_parent, getTargetDisplayList()), x, y);
}

void SObject::stageFromParent(double& x, double& y) const
{
    apply(toPointer(m_parent, getTargetDisplayList()), x, y);
}

void SObject::localFromPointer(double& x, double& y) const
{
    applyInverse(toPointer(this, getTargetDisplayList()), x, y);
}

void SObject::stageFromLocal(double& x, double& y) const
{
    apply(toStage(this), x, y);
}

// The children in the list's order: the kept child list, rebuilt when stale.
int32_t SObject::childCount() const
{
    if (!childListValid()) {
        uint64_t count = 0;
        const_cast<SObject*>(this)->getChildList(count);
    }
    return static_cast<int32_t>(m_childListCount);
}

DisplayNode* SObject::childAt(int32_t index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return childListEntry(static_cast<uint64_t>(index));
}

// A loaded movie's content keeps its queued work in its own order.
bool SObject::sortRoot() const
{
    return (m_flags & kLoadedMovieRoot) != 0;
}

bool SObject::instanceNameGenerated() const
{
    return (m_flags & kGeneratedName) != 0;
}

bool SObject::constructScriptObject()
{
    TagDispatchHost* host = hostOf(this);
    const bool made = host && !getScriptObject() && host->constructScriptObject(this);
    m_flags &= ~kKeptByScriptGlue;
    return made && getScriptObject();
}

void SObject::bindToParentProperty()
{
    if (TagDispatchHost* host = hostOf(this))
        host->bindToParentProperty(this);
}

void SObject::contentConstructed()
{
    if (TagDispatchHost* host = hostOf(this))
        host->contentConstructed(this);
}

void SObject::announceInitialised()
{
    if (TagDispatchHost* host = hostOf(this))
        host->announceInitialised(this);
}

bool SObject::hasFrameScriptForCurrentFrame() const
{
    const TagDispatchHost* host = hostOf(this);
    return host && host->hasFrameScriptForCurrentFrame(this);
}

void SObject::runFrameScript()
{
    if (TagDispatchHost* host = hostOf(this))
        host->runFrameScript(this);
}

void SObject::completePendingGoto()
{
    if (TagDispatchHost* host = hostOf(this))
        host->completePendingGoto(this);
}

} // namespace coreplayer
