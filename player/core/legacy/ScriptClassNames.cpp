/*
 * Works out the label of an object: the kind table first, then the function test, then the path of
 * the constructor stored under "__constructor__", with "Object" left when none applies. The path
 * is built by climbing from the constructor through parentObject, asking each parent under which
 * name it holds the step below.
 */
#include "player/core/legacy/ScriptClassNames.h"

#include <string>

#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/HashTable.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int32_t kVisitedBuckets = 127;

struct KindName {
    int32_t kind;
    const char* name;
};
// Kinds may share a name, as 1 and 40 do. Gaps such as 21 or 42 to 44 are allowed, and nameOfKind
// answers "Object" for them.
constexpr KindName kKindNames[] = {
    {1, "XMLSocket"},         {2, "TextField"},           {3, "Button"},
    {4, "Number"},            {5, "Boolean"},             {6, "String"},
    {7, "Array"},             {8, "Date"},                {9, "Sound"},
    {10, "XML"},              {11, "XMLNode"},            {12, "Camera"},
    {13, "Microphone"},       {14, "Communication"},      {15, "Connection"},
    {16, "Stream"},           {17, "Video"},              {18, "TextFormat"},
    {19, "SharedObject"},     {20, "SharedObjectData"},   {22, "MovieClipLoader"},
    {23, "StyleSheet"},       {24, "ZapPacket"},          {25, "LoadVars"},
    {26, "TextSnapshot"},     {27, "BitmapData"},         {28, "DropShadowFilter"},
    {29, "BlurFilter"},       {30, "GlowFilter"},         {31, "BevelFilter"},
    {32, "GradientGlowFilter"}, {33, "GradientBevelFilter"}, {34, "ConvolutionFilter"},
    {35, "ColorMatrixFilter"}, {36, "DisplacementMapFilter"}, {37, "ColorTransform"},
    {38, "Transform"},        {39, "Object"},             {40, "XMLSocket"},
    {41, "NetGroup"},         {45, "FileReference"},      {46, "LocalConnection"},
};

std::string utf8Of(ScriptAtom name)
{
    // The converted text belongs to this function, so it is copied before being freed.
    char* text = name.toUtf8CopyWide();
    std::string copy(text);
    TVgc::systemFree(text);
    return copy;
}

// The constructor's dotted path through the parents that hold each step.
std::string constructorPath(ScriptObject* object, ScriptObject* constructor)
{
    HashTable visited(kVisitedBuckets);
    // The object itself counts as visited, so a climb that reaches it ends there and keeps the
    // names found so far.
    visited.insert(object, nullptr);
    std::string path;
    void* seen = nullptr;
    for (ScriptObject* step = constructor; step && !visited.lookup(step, &seen);) {
        // The topmost object adds no name, since names come only from a parent.
        ScriptObject* parent = step->parentObject();
        if (!parent)
            break;
        const ScriptAtom name = parent->nameOfMember(step);
        // Names go in front because the climb runs from the inside out: "Widget" first, then its
        // holder "ui" makes "ui.Widget". A step without a usable name is skipped and the climb
        // goes on.
        if (name.isNonEmptyName())
            path = path.empty() ? utf8Of(name) : utf8Of(name) + "." + path;
        visited.insert(step, nullptr);
        step = parent;
    }
    return path;
}

} // namespace

const char* ScriptClassNames::nameOfKind(int32_t kind)
{
    // Null, unlike "Object" for an unlisted kind, tells classNameOf to look at the object itself.
    if (kind == 0)
        return nullptr;
    for (const KindName& entry : kKindNames)
        if (entry.kind == kind)
            return entry.name;
    return "Object";
}

ScriptAtom ScriptClassNames::classNameOf(CorePlayer& player, ScriptObject* object)
{
    std::string name = "Object";
    if (const char* fixed = nameOfKind(object->kind())) {
        name = fixed;
    } else if (object->isFunction()) {
        name = "Function";
    } else if (ScriptVariable* record = object->getVariableByName("__constructor__")) {
        // A record that holds no object, or an empty path, leaves the name at "Object".
        if (ScriptObject* constructor = record->value.asObject()) {
            const std::string path = constructorPath(object, constructor);
            if (!path.empty())
                name = path;
        }
    }
    return ScriptAtom::fromUtf8(player, name.c_str(), player.swfVersion());
}

} // namespace coreplayer
