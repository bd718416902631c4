#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/swf/ScriptValueStack.h"

namespace coreplayer {

ScriptObject* CorePlayer::registeredClasses(bool create)
{
    SecurityContext* context = security().currentContext;
    SecurityDomainRecord* record = context ? context->effectiveRecord() : nullptr;
    if (!record)
        return nullptr;
    if (!record->registeredClasses() && create) {
        const ScriptAtom table = ScriptAtom::newObject(*this);
        record->setRegisteredClasses(table.asObject());
    }
    return record->registeredClasses();
}

bool CorePlayer::registerClass(const char* symbol, ScriptObject* classObject)
{
    ScriptObject* table = symbol ? registeredClasses(true) : nullptr;
    if (!table)
        return false;
    const ScriptAtom name = internAtom(symbol);
    table->deleteVariable(name);
    if (!classObject)
        return true;
    table->setVariable(name, classObject->toAtom(), 0);
    classObject->setRegisteredClassName(symbol);
    return true;
}

ScriptObject* CorePlayer::registeredClass(const char* symbol)
{
    ScriptObject* table = symbol ? registeredClasses() : nullptr;
    ScriptVariable* record = table ? table->getVariableByName(symbol) : nullptr;
    return record ? record->value.asObject() : nullptr;
}

ScriptAtom CorePlayer::makeArguments(ScriptObject* callee, ScriptObject* caller, int32_t count)
{
    const ScriptAtom array = ScriptAtom::newArray(*this);
    ScriptObject* arguments = array.asObject();
    arguments->setVariable(internAtom("callee"), callee ? callee->toAtom() : ScriptAtom::undefined(), 0);
    arguments->setVariable(internAtom("caller"), caller ? caller->toAtom() : ScriptAtom::null(), 0);
    ScriptValueStack& stack = actionLists().contexts.values();
    const int32_t available = std::min<int32_t>(std::max(count, 0), stack.used());
    for (int32_t i = 0; i < available; ++i)
        arguments->push(stack.fromTop(i), 0);
    return array;
}

bool CorePlayer::broadcastMessage(ScriptObject* object, const char* message, const ScriptAtom* arguments, int32_t count,
                                  bool trusted)
{
    // Pushed last first, so that the message lies on top, then the first argument.
    ScriptValueStack& stack = actionLists().contexts.values();
    const int32_t before = stack.used();
    for (int32_t i = count - 1; i >= 0; --i) {
        ScriptObject* argument = arguments[i].asObject();
        const bool hidden = argument && !trusted && !LegacyCalls::canAccessObject(*this, argument, 0);
        stack.push(hidden ? ScriptAtom::null() : arguments[i]);
    }
    stack.push(internAtom(message));
    LegacyCalls::callMethodByName(*this, object, "broadcastMessage", count + 1);
    debuggerSafePoint(kSafePointAfterOlderEngineCall);
    const ScriptAtom answer = stack.used() > before ? stack.pop() : ScriptAtom::undefined();
    return answer.seen() == ScriptAtom::fromBool(true);
}

namespace {

// The object a class name names from the global: each dotted step a
// variable holding an object.
ScriptObject* classObjectOf(ScriptObject* global, const char* className)
{
    ScriptObject* step = global;
    const std::string_view name(className);
    size_t start = 0;
    while (step && start <= name.size()) {
        const size_t end = std::min(name.find('.', start), name.size());
        const std::string segment(name.substr(start, end - start));
        ScriptVariable* record = step->getVariableByName(segment.c_str());
        step = record ? record->value.seen().asObject() : nullptr;
        start = end + 1;
    }
    return step;
}

} // namespace

bool CorePlayer::broadcastToClass(const char* className, const char* method, const ScriptAtom* arguments,
                                  int32_t count, bool restricted, DisplayList* list)
{
    // Listeners may let a global go: the snapshot's globals stay on the
    // value stack, which the collector scans, until the broadcast ends.
    // They may unload a movie too, so each domain's context is looked up
    // again at its turn, and a domain left with none is passed over.
    const std::vector<SecurityContextTable::LegacyGlobal> globals = securityContexts().legacyGlobals();
    ScriptValueStack& stack = actionLists().contexts.values();
    for (const SecurityContextTable::LegacyGlobal& entry : globals)
        stack.push(entry.global->toAtom());
    bool handled = false;
    for (const SecurityContextTable::LegacyGlobal& entry : globals) {
        SecurityContext* context = securityContexts().contextOfLegacyGlobal(entry.global);
        if (!context)
            continue;
        ActiveMovieScope scope(*this, context);
        ScriptObject* classObject = entry.global->player() ? classObjectOf(entry.global, className) : nullptr;
        if (!classObject)
            continue;
        const SecurityContext* current = security().currentContext;
        const SecurityDomainRecord* record = current ? current->effectiveRecord() : nullptr;
        if (restricted && record && securityContexts().displayListForRecord(record) != list)
            continue;
        handled = broadcastMessage(classObject, method, arguments, count, false) || handled;
    }
    stack.release(int32_t(globals.size()));
    return handled;
}

bool CorePlayer::setMouseVisible(bool show)
{
    // The view reads the flag when it next picks the pointer's cursor.
    const bool wasVisible = !m_cursorHidden;
    m_cursorHidden = !show;
    setCursorVisible(show);
    return wasVisible;
}

} // namespace coreplayer
