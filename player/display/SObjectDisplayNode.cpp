// The node as pointer input, target paths and the frame's queued actions
// reach it. The script work of a node goes to the host of its movie, which
// hands it to the script core.

#include <cmath>

#include "player/core/util/StringRep16.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/gc/GC.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// An affine map in doubles: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Affine {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    static Affine of(const MATRIX& m)
    {
        return {MATRIX::getA(m), MATRIX::getB(m), MATRIX::getC(m), MATRIX::getD(m), double(m.tx), double(m.ty)};
    }
    // This map first, then outer.
    Affine then(const Affine& outer) const
    {
        return {a * outer.a + b * outer.c,   a * outer.b + b * outer.d,
                c * outer.a + d * outer.c,   c * outer.b + d * outer.d,
                tx * outer.a + ty * outer.c + outer.tx, tx * outer.b + ty * outer.d + outer.ty};
    }
    void apply(double& x, double& y) const
    {
        const double nx = a * x + c * y + tx;
        y = b * x + d * y + ty;
        x = nx;
    }
    // False for a map that flattens the plane.
    bool applyInverse(double& x, double& y) const
    {
        const double det = a * d - b * c;
        if (det == 0 || !std::isfinite(det))
            return false;
        const double px = x - tx;
        const double py = y - ty;
        x = (d * px - c * py) / det;
        y = (a * py - b * px) / det;
        return true;
    }
};

// From the node's own space to the space of its display list's root (the
// stage's twips); a detached chain ends at its topmost node.
Affine toStage(const SObject* node)
{
    Affine map;
    for (const SObject* at = node; at && at->parent(); at = at->parent())
        map = map.then(Affine::of(at->matrix()));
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
    return map.then(Affine::of(stage));
}

TagDispatchHost* hostOf(const SObject* node)
{
    return TagDispatchHost::of(node);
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
    const TagDispatchHost* host = hostOf(this);
    return host && getScriptObject() ? host->eventReceiver(this) : nullptr;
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
    toPointer(m_parent, getTargetDisplayList()).applyInverse(x, y);
}

void SObject::stageFromParent(double& x, double& y) const
{
    toPointer(m_parent, getTargetDisplayList()).apply(x, y);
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
