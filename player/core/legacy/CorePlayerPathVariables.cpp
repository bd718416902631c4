// Variables named by paths: the scope chain a clip's code reads through,
// and reads and writes of "clip:variable" and "clip.variable" paths along it.

#include <cmath>
#include <string>

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/PropertyEntry.h"
#include "player/core/legacy/ScopeLink.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ActionContext.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Prototype steps a set takes looking for an inherited setter.
constexpr int32_t kMaxSetterSteps = 255;

// The clip part of a variable path (empty: none) and the variable's name.
struct SplitPath {
    std::string clipPart;
    std::string name;
};

SplitPath splitPath(CorePlayer& player, const char* text)
{
    const size_t start = player.splitPathVariable(text);
    return {std::string(text, start ? start - 1 : 0), std::string(text + start)};
}

// Empty for a value that is no text.
std::string textOf(ScriptAtom name)
{
    const ScriptAtom seen = name.seen();
    if (seen.kind() != ScriptAtom::kName && seen.kind() != ScriptAtom::kString)
        return {};
    return LegacyConversions::utf8Text(seen);
}

// The object the clip part names from a scope object; the scope object
// itself for none.
ScriptObject* holderFrom(CorePlayer& player, ScriptObject* scope, const SplitPath& path)
{
    return path.clipPart.empty() ? scope : player.resolveTargetPath(scope, path.clipPart.c_str(), 0);
}

// A getter and setter property of the name whose setter is defined, on the
// object's prototypes.
bool inheritsSetter(CorePlayer& player, ScriptObject* object, ScriptAtom name)
{
    int32_t steps = 0;
    for (ScriptObject* p = object->proto(); p; p = p->proto()) {
        if (++steps > kMaxSetterSteps) {
            LegacyCalls::abortWithWarning(player, LegacyCalls::kPrototypeChainWarning);
            return false;
        }
        if (!(p->flags() & ScriptObject::kHasAccessors))
            continue;
        PropertyEntry* entry = p->findPropertyEntry(name);
        if (entry && !entry->setter.isUndefined())
            return true;
    }
    return false;
}

// A clip's display property by its "_" name ("_x" is 0); -1 for none.
int32_t propertyIndexOfName(CorePlayer& player, const std::string& text, ScriptAtom name)
{
    return !text.empty() && text[0] == '_' ? player.names().propertyNumber(name) - 1 : -1;
}

} // namespace

// Code with a scope list of its own resolves along it; other code along
// the clip's object and the global object, or the clip's object alone under
// the legacy rules.
int32_t CorePlayer::scopeChain(ScriptThread* clip, ScriptObject* (&out)[kScopeChainSize])
{
    int32_t count = 0;
    ScriptObject* clipObject = clip ? ScriptClipObject::forThread(*this, *clip) : nullptr;
    ActionContext* context = m_actionLists.contexts.current();
    ScopeLink* scope = context ? context->scope() : nullptr;
    if (LegacyCalls::legacyRulesRun(*this)) {
        if (clipObject)
            out[count++] = clipObject;
    } else if (scope) {
        for (ScopeLink* link = scope; link && count < ScopeLink::kMaxLinks; link = link->next()) {
            ScriptObject* holder = link->holder();
            out[count++] = holder && !holder->isFinalized() ? holder : legacy().scopePlaceholder(*this);
        }
        // Another clip's code reads that clip where the scope's own target
        // clip stands, before the global at the end.
        if (count > 2 && clipObject && clip != context->target() && clip->level() != LegacyGlobalObject::kHolderLevel)
            out[count - 2] = clipObject;
    } else {
        if (clipObject)
            out[count++] = clipObject;
        if (ScriptObject* global = LegacyGlobalObject::current(*this))
            out[count++] = global;
    }
    out[count] = nullptr;
    return count;
}

bool CorePlayer::getPathVariable(ScriptThread* clip, ScriptAtom name, ScriptAtom& out, ScriptObject** thisOut,
                                 uint32_t lookupFlags)
{
    const std::string path = textOf(name);
    if (path.empty())
        return false;
    if (!LegacyCalls::legacyRulesRun(*this) && path.find('/') != std::string::npos
        && path.find_first_of(".:") == std::string::npos) {
        ScriptThread* named = findTarget(clip ? clip->displayNode() : nullptr, path.c_str());
        if (!named)
            return false;
        out = ScriptAtom::fromScriptThread(*this, *named);
        if (thisOut)
            *thisOut = nullptr;
        return true;
    }
    const SplitPath parts = splitPath(*this, path.c_str());
    if (parts.name.empty())
        return false;
    const ScriptAtom variable = internAtom(parts.name.c_str());
    ScriptObject* chain[kScopeChainSize];
    scopeChain(clip, chain);
    const ScriptObject* placeholder = legacy().existingScopePlaceholder();
    for (ScriptObject** scope = chain; *scope; ++scope) {
        if (*scope == placeholder)
            continue;
        ScriptObject* holder = holderFrom(*this, *scope, parts);
        ScriptAtom value = ScriptAtom::undefined();
        if (!holder || !LegacyCalls::getVariable(*this, holder, variable, value, lookupFlags))
            continue;
        if (holder->isFinalized() || (*scope)->isFinalized())
            return false;
        out = value;
        if (thisOut)
            *thisOut = holder;
        return true;
    }
    return false;
}

std::optional<std::string> CorePlayer::getPathVariableText(ScriptThread* clip, const char* path)
{
    ScriptAtom value = ScriptAtom::undefined();
    if (!path || !getPathVariable(clip, internAtom(path), value))
        return std::nullopt;
    char* text = LegacyConversions::valueToCString(*this, value);
    if (!text)
        return std::nullopt;
    std::string out(text);
    TVgc::systemFree(text);
    return out;
}

bool CorePlayer::setPathVariable(ScriptThread* clip, ScriptAtom name, ScriptAtom value)
{
    const std::string text = textOf(name);
    const SplitPath parts = splitPath(*this, text.c_str());
    if (parts.name.empty())
        return false;
    const ScriptAtom variable = internAtom(parts.name.c_str());
    ScriptObject* chain[kScopeChainSize];
    const int32_t count = scopeChain(clip, chain);
    const bool legacy = LegacyCalls::legacyRulesRun(*this);
    // A variable no scope object holds is made on the first one the path
    // reaches: the clip's own object for a plain name, never the global
    // object behind it, and never nowhere when the global is last.
    ScriptObject* first = nullptr;
    const ScriptObject* placeholder = this->legacy().existingScopePlaceholder();
    for (int32_t i = 0; i < count; ++i) {
        if (chain[i] == placeholder)
            continue;
        ScriptObject* holder = holderFrom(*this, chain[i], parts);
        if (!holder || !LegacyCalls::canAccessObject(*this, holder, 0))
            continue;
        // Outside the legacy rules a clip's "_" property names its display
        // property, not a variable.
        ScriptThread* thread = legacy ? nullptr : holder->scriptThread();
        const int32_t property = thread ? propertyIndexOfName(*this, parts.name, variable) : -1;
        if (property >= 0 && setClipProperty(*thread, property, value))
            return true;
        if (holder->findVariableByMovie(variable) || inheritsSetter(*this, holder, variable))
            return holder->setVariable(variable, value, 0) != nullptr;
        if (m_life.aborting)
            return false;
        if (!first)
            first = holder;
    }
    return first && first->setVariable(variable, value, 0) != nullptr;
}

bool CorePlayer::setPathVariableText(ScriptThread* clip, const char* path, const char* text)
{
    if (!path || !text)
        return false;
    const int32_t version = clip && clip->movie() ? clip->movie()->swfVersion() : currentSwfVersion();
    return setPathVariable(clip, internAtom(path), ScriptAtom::fromUtf8(*this, text, version));
}

bool CorePlayer::setClipProperty(ScriptThread& clip, int32_t index, ScriptAtom value)
{
    if (index == kPropertyName || index == kPropertyFocusRect)
        return false;
    ScriptPlayer* movie = clip.movie();
    const SecurityContext* owner = movie ? movie->securityContext() : nullptr;
    const SecurityContext* active = security().activeContext;
    if (owner && owner->isTrustedDomain() && active && active != owner)
        return true;
    const ScriptAtom seen = value.seen();
    if (index == kPropertyTarget || index == kPropertyDropTarget || index == kPropertyUrl || seen.asObject())
        return true;
    if (index == kPropertyQuality) {
        setQualityByName(LegacyConversions::utf8Text(seen).c_str());
        return true;
    }
    const double number = LegacyConversions::valueToNumber(*this, seen);
    if (!std::isnan(number) && movie && clip.displayNode())
        setPropertyByIndex(clip.displayNode(), index, number);
    return true;
}

} // namespace coreplayer
