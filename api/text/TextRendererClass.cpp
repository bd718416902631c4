/*
 * Gives script control of text rendering through options kept for a movie. The anti-alias override
 * and the maximum level belong to the player's root movie, and their getters fall back to defaults
 * when there is none. Advanced tables go to the root movie or to the calling one, depending on the
 * current SWF version. Changing the level or a table also flags display roots as changed.
 */
#include "api/text/TextRendererClass.h"

#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/glyph/Glyphfield.h"
#include "player/text/glyph/TextRendererOptions.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::MethodEnv;
using razuvez::String;

constexpr int32_t kErrWrongParameterType = 2005;
// Below this version a table goes to the root movie, from it on to the movie whose code is
// calling: 9 picks the root, 10 the caller.
constexpr int32_t kFirstCallerTableVersion = 10;
constexpr uint32_t kChangedFlag = 1;

PlayerToplevel* toplevelOf(MethodEnv* env) { return PlayerToplevel::from(env->toplevel()); }

CorePlayer* playerOf(MethodEnv* env) { return toplevelOf(env)->playerCore()->player(); }

ScriptPlayer* mainMovie(MethodEnv* env) { return playerOf(env)->rootScriptMovie(); }

// The movie of the code that calls; none outside any movie's code.
ScriptPlayer* callingMovie(MethodEnv* env)
{
    razuvez::CodeContext* context = env->core()->findCodeContext();
    PlayerMovie* movie = context ? PlayerCodeContext::from(context)->movie() : nullptr;
    return movie ? movie->loadedMovie() : nullptr;
}

// Does nothing when the player has no main list or the list has no root yet.
void markMainRootChanged(CorePlayer* player)
{
    DisplayList* list = player->mainDisplayList();
    if (SObject* root = list ? list->rootNode() : nullptr)
        root->setDirty(kChangedFlag);
}

// The main list and the player's others, such as preloaded movies'.
void markEveryRootChanged(CorePlayer* player)
{
    markMainRootChanged(player);
    DisplayListIterator lists(player->displayLists(), true);
    while (DisplayList* list = lists.next()) {
        // The main root is already marked above, so the iterator's copy of that list is passed
        // over.
        SObject* root = list != player->mainDisplayList() ? list->rootNode() : nullptr;
        if (root)
            root->setDirty(kChangedFlag);
    }
}

// Looks the property up by its public name, converts it as script would, then narrows it to float.
float numberProperty(razuvez::CompiledFrame& frame, razuvez::Atom object, const char* name)
{
    return float(frame.toNumber(frame.getProperty(frame.publicName(name), object)));
}

} // namespace

String* TextRendererClass::getAntiAliasType(razuvez::VmObject*, MethodEnv* env)
{
    ScriptPlayer* movie = mainMovie(env);
    const int32_t value = movie ? TextRendererOptions::of(*movie).antiAliasOverride() : TextRendererOptions::kNoOverride;
    return env->core()->internCString(TextRendererOptions::overrideName(value));
}

void TextRendererClass::setAntiAliasType(razuvez::VmObject*, String* value, MethodEnv* env)
{
    // Null raises before the text is viewed. With no root movie, a valid value is dropped without
    // an error.
    requireArgument(value, "antialiasType", env);
    if (ScriptPlayer* movie = mainMovie(env))
        TextRendererOptions::of(*movie).setAntiAliasOverride(
            TextRendererOptions::overrideFromName(razuvez::StringUtf8View(value).c_str()));
}

int32_t TextRendererClass::getMaxLevel(razuvez::VmObject*, MethodEnv* env)
{
    ScriptPlayer* movie = mainMovie(env);
    return movie ? TextRendererOptions::of(*movie).maxLevel() : TextRendererOptions::kDefaultMaxLevel;
}

void TextRendererClass::setMaxLevel(razuvez::VmObject*, int32_t value, MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    ScriptPlayer* movie = mainMovie(env);
    // The level takes effect in the process's renderer, which must exist.
    Glyphfield::instance(movie ? movie->swfVersion() : 0);
    // Roots are marked only when the options report that the level was taken as a change.
    if (movie && TextRendererOptions::of(*movie).setMaxLevel(value))
        markMainRootChanged(player);
}

String* TextRendererClass::getDisplayMode(razuvez::VmObject*, MethodEnv* env)
{
    return env->core()->internCString(TextRendererOptions::displayModeName());
}

// Taken and forgotten: no display here changes its sub-pixel order.
void TextRendererClass::setDisplayMode(razuvez::VmObject*, String* value, MethodEnv* env)
{
    if (value)
        env->core()->internStringObject(value);
}

void TextRendererClass::setAdvancedAntiAliasingTable(razuvez::VmObject*, String* fontName, String* fontStyle,
                                                     String* colorType, razuvez::VmObject* table, MethodEnv* env)
{
    requireArgument(fontName, "fontName", env);
    requireArgument(fontStyle, "fontStyle", env);
    requireArgument(colorType, "colorType", env);
    // Every check before anything is held that a raised error would skip.
    const uint32_t count = table ? table->getLengthProperty() : 0;
    // A wrong element raises before any option is touched, so a bad table never replaces part of a
    // good one. The "4" in the error is the table's position among the parameters.
    for (uint32_t i = 0; i < count; ++i) {
        if (!isApiInstance(table->getByIndex(i), classes::zephyl_text_CSMSettings, env->toplevel()))
            env->toplevel()->throwTypeErrorArgs(kErrWrongParameterType, env->core()->internCString("4"),
                                                env->core()->internCString("CSMSettings"));
    }
    // Copied into a std::string because the view is a temporary that ends with this statement.
    const std::string name = razuvez::StringUtf8View(fontName).c_str();
    const int32_t style = TextRendererOptions::styleFromName(razuvez::StringUtf8View(fontStyle).c_str());
    // Only the exact text "light" selects the light table; any other text counts as not light.
    const bool light = std::string(razuvez::StringUtf8View(colorType).c_str()) == "light";
    CorePlayer* player = playerOf(env);
    ScriptPlayer* movie = player->currentSwfVersion() < kFirstCallerTableVersion ? player->rootScriptMovie()
                                                                                : callingMovie(env);
    // Code outside any movie has nowhere to keep a table, so nothing is stored or marked.
    if (!movie)
        return;
    // A null table stores nothing, yet the roots are still marked. An empty one does reach
    // setTable, with no rows.
    if (table) {
        razuvez::CompiledFrame frame(env);
        std::vector<CSMSettingsValues> rows;
        for (uint32_t i = 0; i < count; ++i) {
            const razuvez::Atom element = table->getByIndex(i);
            // The order of the three numbers must follow the fields of CSMSettingsValues, as they
            // are filled by position.
            rows.push_back({numberProperty(frame, element, "fontSize"), numberProperty(frame, element, "insideCutoff"),
                            numberProperty(frame, element, "outsideCutoff")});
        }
        TextRendererOptions::of(*movie).setTable(name, style, light, rows);
    }
    // All lists are marked, since the movie that received the table need not be on the main one.
    markEveryRootChanged(player);
}

} // namespace coreplayer::api
