/*
 * Turns XML text from a script call into numbered entries of a list object the script supplies.
 * The dispatcher checks the call's shape, converts the arguments and then loops over the scanner;
 * each token becomes a script object stored under its index. The call's result is set after the
 * loop from the status that ended it, so tokens read before a scan error stay in the list.
 */
#include "player/net/older/XMLTokenListNatives.h"

#include <string>
#include <vector>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerVersions.h"
#include "player/core/util/XmlScanner.h"
#include "player/core/util/XmlToken.h"
#include "player/net/older/OlderLoadSupport.h"

namespace coreplayer {

namespace {

ScriptAtom textValue(CorePlayer& player, const std::string& text, int32_t version)
{
    return ScriptAtom::fromUtf8(player, text.c_str(), version);
}

// One token as script reads it; the attributes in the scanner's order.
ScriptAtom tokenObject(CorePlayer& player, const XmlToken& token, int32_t version)
{
    ScriptAtom made = ScriptAtom::newObject(player);
    ScriptObject* object = made.asObject();
    object->setVariable(player.internAtom("type"), ScriptAtom::fromInt(int32_t(token.kind)), 0);
    object->setVariable(player.internAtom("value"), textValue(player, token.text, version), 0);
    object->setVariable(player.internAtom("empty"), ScriptAtom::fromBool(token.selfClosing), 0);
    ScriptAtom attributes = ScriptAtom::newObject(player);
    object->setVariable(player.internAtom("attrs"), attributes, 0);
    for (const XmlAttribute& attribute : token.attributes)
        attributes.asObject()->setVariable(player.internAtom(attribute.name.c_str()),
                                           textValue(player, attribute.value, version), 0);
    return made;
}

} // namespace

bool XMLTokenListNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void XMLTokenListNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    // Exactly three arguments count: the text, the list to fill and the ignore-white flag. Another
    // count, another method index or a second argument that gives no object leaves call->result
    // untouched.
    ScriptObject* list = call->argc == 3 ? call->args[1].toObject() : nullptr;
    if (call->methodIndex != 0 || !list)
        return;
    const std::string text = OlderLoadSupport::textOf(player, call->args[0]);
    const bool ignoreWhite = LegacyConversions::valueToBoolean(player, call->args[2]);
    ScriptObject* self = call->thisValue.toObject();
    // The scope lasts until the function returns, so the list is filled inside it. A call without
    // a receiving object opens it with a null context.
    ActiveMovieScope scope(player, self ? self->securityContext() : nullptr);
    const int32_t version = player.currentSwfVersion();
    XmlScanner scanner;
    scanner.start(text.c_str(), version, player.versions().useCodePage, ignoreWhite);
    XmlToken token;
    XmlScanner::Result status = XmlScanner::kToken;
    // The condition stores the status before comparing it, so the value that stops the loop is
    // still there for the result. Three tokens fill the keys "0", "1" and "2".
    for (int32_t index = 0; (status = scanner.nextToken(token, playerEntityTable())) == XmlScanner::kToken; ++index)
        list->setVariable(player.internAtom(std::to_string(index).c_str()), tokenObject(player, token, version), 0);
    call->result = ScriptAtom::fromInt(status == XmlScanner::kEnd ? 0 : int32_t(status));
}

} // namespace coreplayer
