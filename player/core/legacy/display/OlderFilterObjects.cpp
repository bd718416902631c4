/*
 * Converts between a native filter list and a script array of filter objects, cloning in both
 * directions so that the list and the objects never share a filter. On the way out, attach hands a
 * clone to a new object together with the destructor that deletes it. On the way in, filterOf uses
 * the object's kind to decide whether its native data is a filter at all.
 */
#include "player/core/legacy/display/OlderFilterObjects.h"

#include <cstring>

#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/legacy/display/OlderObjectFactories.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/filters/NodeList.h"
#include "player/swf/ScriptValueStack.h"

namespace coreplayer {

void OlderFilterObjects::makeFilterObject(const BitmapFilter& filter, CorePlayer& player, ScriptAtom& out)
{
    const char* name = filter.className();
    const size_t prefix = std::strlen(kClassPrefix);
    // A name of the form zephyl.filters.X is cut to X for the lookup under the package. A name
    // without the prefix is used whole, and a null name counts as a class not found.
    const char* shortName = name && std::strncmp(name, kClassPrefix, prefix) == 0 ? name + prefix : name;
    ScriptObject* classObject = nullptr;
    ScriptObject* prototype = nullptr;
    const bool found = shortName && OlderObjectFactories::findGlobalClass(player, "filters", shortName, classObject,
                                                                           prototype);
    out = ScriptAtom::newObject(player);
    ScriptObject* object = out.asObject();
    if (!object || !found)
        return;
    // The release passes the clone's ownership to the object, whose destructor deletes it later.
    attach(*object, filter.clone().release(), uint8_t(filter.scriptKind()));
    OlderObjectFactories::linkToClass(player, *object, *classObject, *prototype);
}

// The array waits on the value stack, where the collector sees it, while
// its objects are made.
ScriptAtom OlderFilterObjects::makeFilterArray(const NodeList& filters, CorePlayer& player)
{
    const ScriptAtom array = ScriptAtom::newArray(player);
    ScriptObject* holder = array.asObject();
    ScriptValueStack& stack = player.actionLists().contexts.values();
    stack.push(array);
    for (const BitmapFilter* filter = filters.head(); holder && filter; filter = filter->nextFilter()) {
        ScriptAtom object = ScriptAtom::undefined();
        makeFilterObject(*filter, player, object);
        holder->push(object, 0);
    }
    // The loop has no early exit, so this release pairs with the push above.
    stack.release(1);
    return array;
}

BitmapFilter* OlderFilterObjects::filterOf(ScriptAtom value)
{
    ScriptObject* object = value.asObject();
    // The kind check is what makes the cast below valid, so an object given a filter must carry a
    // kind from 28 to 36 or it will not be recognised here.
    if (!object || !isFilterKind(object->kind()))
        return nullptr;
    return static_cast<BitmapFilter*>(object->nativeData());
}

void OlderFilterObjects::fillFromScriptArray(ScriptAtom array, NodeList& filters)
{
    // Clearing first does not affect the array, because its objects hold clones of their own.
    filters.clear();
    ScriptObject* holder = array.asObject();
    if (!holder)
        return;
    const int32_t length = holder->getLength();
    for (int32_t i = 0; i < length; ++i) {
        // An object that appears twice in the array is cloned twice and gives two entries in the
        // list.
        if (const BitmapFilter* filter = filterOf(holder->getAt(i)))
            filters.append(filter->clone());
    }
}

void OlderFilterObjects::attach(ScriptObject& object, BitmapFilter* filter, uint8_t kind)
{
    object.setKind(kind);
    object.setNativeData(filter);
    object.setNativeDataDestructor(destroyNativeFilter);
}

void OlderFilterObjects::destroyNativeFilter(ScriptObject*, void* nativeData)
{
    delete static_cast<BitmapFilter*>(nativeData);
}

} // namespace coreplayer
