// Drives the regular expressions as script does: new RegExp(pattern, flags),
// exec over and over (with g, lastIndex walks the subject, past empty
// matches too), test, and the String methods replace (with "$" forms and
// with a function), match, search and split with a limit. A refusal is a
// script error caught here.
//
// The input: a byte whose low five bits pick the flags from "gimsx" and
// whose top three the split limit, a byte for the first lastIndex (as int8),
// then the pattern, a 0 byte, the subject, and optionally a 0 byte and the
// replacement text; all read as UTF-8 that may hold any code point.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzedBuiltinCore.h"
#include "ScriptCalls.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace razuvez {
namespace {

constexpr size_t kMaxInput = 4096;
constexpr char kFlagLetters[] = "gimsx";
constexpr uint32_t kSplitLimits[] = {0, 1, 2, 3, 5, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
constexpr char kDefaultReplacement[] = "<$&|$1|$2$3|$01|$10|$99|$0|$`|$'|$<name>|$$|$>";

struct Texts {
    String* flags;
    String* flagsWithoutGlobal;
    String* pattern;
    String* subject;
    String* replacement;
    uint32_t splitLimit;
    int32_t firstLastIndex;
    bool global;
    // Whether the subject reads the same through UTF-8, as the matcher
    // reads it: a lone surrogate reads as U+FFFD, and what a match hands
    // back is that text.
    bool wholeInUtf8;
};

// The next field up to a 0 byte (or the end); the cursor moves past the 0.
String* nextField(VmCore* core, const uint8_t*& at, const uint8_t* end)
{
    const uint8_t* stop = static_cast<const uint8_t*>(std::memchr(at, 0, size_t(end - at)));
    if (!stop)
        stop = end;
    String* field = core->newStringFromUtf8(reinterpret_cast<const char*>(at), int32_t(stop - at));
    at = stop < end ? stop + 1 : end;
    return field;
}

Texts readInput(VmCore* core, const uint8_t* data, size_t size)
{
    const uint8_t head = data[0];
    char letters[sizeof kFlagLetters] = {};
    int32_t count = 0;
    for (int bit = 0; bit < 5; ++bit) {
        if (head & (1 << bit))
            letters[count++] = kFlagLetters[bit];
    }
    const uint8_t* at = data + 2;
    const uint8_t* end = data + size;
    Texts texts{};
    texts.flags = core->newStringLatin1(letters, count);
    texts.flagsWithoutGlobal = head & 1 ? core->newStringLatin1(letters + 1, count - 1) : texts.flags;
    texts.global = head & 1;
    texts.splitLimit = kSplitLimits[head >> 5];
    texts.firstLastIndex = int8_t(data[1]);
    texts.pattern = nextField(core, at, end);
    texts.subject = nextField(core, at, end);
    texts.replacement = at < end ? nextField(core, at, end) : core->newStringLatin1CString(kDefaultReplacement);
    StringUtf8View subject(texts.subject);
    texts.wholeInUtf8 = core->newStringFromUtf8(subject.c_str(), subject.length())->equals(texts.subject);
    return texts;
}

// The broken check's line goes to the log before the abort.
void failUnless(bool holds, unsigned line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "check failed at line %u\n", line);
    std::abort();
}

int32_t intOf(VmCore* core, Atom value) { return VmCore::doubleToInt32(core->convertToNumber(value)); }

// Each match lies in the subject where it says, and with g lastIndex ends
// it; an empty match is stepped over as script steps over it. The walk
// starts where the input says, also out of range or inside a pair.
void execAll(ScriptCalls& calls, Atom regexp, const Texts& texts)
{
    VmCore* core = calls.core();
    String* subject = texts.subject;
    const int32_t length = subject->length();
    calls.setProperty(regexp, "lastIndex", intAtom(texts.firstLastIndex));
    for (int32_t round = 0; round <= length + 1; ++round) {
        Atom result = undefinedAtom;
        if (!calls.callMethod(regexp, "exec", {subject->toAtom()}, result) || !isObjectAtom(result))
            return;
        VmObject* match = atomObject(result);
        const int32_t index = intOf(core, calls.property(result, "index"));
        const Atom whole = match->getByIndex(0);
        failUnless(isStringAtom(whole));
        String* matched = atomString(whole);
        failUnless(index >= 0 && index <= length - matched->length());
        if (texts.wholeInUtf8)
            failUnless(subject->substring(index, index + matched->length())->equals(matched));
        for (uint32_t i = 1; i < match->getLengthProperty(); ++i) {
            const Atom group = match->getByIndex(i);
            failUnless(isStringAtom(group) || group == undefinedAtom);
        }
        if (!texts.global)
            return;
        const int32_t lastIndex = intOf(core, calls.property(regexp, "lastIndex"));
        failUnless(lastIndex == index + matched->length());
        if (matched->length() == 0)
            calls.setProperty(regexp, "lastIndex", intAtom(lastIndex + 1));
    }
}

// The first match, as a copy of the expression without g finds it.
struct FirstMatch {
    int32_t index = -1;
    String* text = nullptr;
};

FirstMatch firstMatch(ScriptCalls& calls, Atom regExpClass, const Texts& texts)
{
    FirstMatch first;
    Atom regexp = undefinedAtom;
    Atom result = undefinedAtom;
    if (calls.callFunction(regExpClass, nullObjectAtom, {texts.pattern->toAtom(), texts.flagsWithoutGlobal->toAtom()},
                           regexp)
        && calls.callMethod(regexp, "exec", {texts.subject->toAtom()}, result) && isObjectAtom(result)) {
        first.index = intOf(calls.core(), calls.property(result, "index"));
        first.text = atomString(atomObject(result)->getByIndex(0));
    }
    return first;
}

void stringMethods(ScriptCalls& calls, Atom regexp, const Texts& texts, const FirstMatch& first)
{
    VmCore* core = calls.core();
    const Atom subject = texts.subject->toAtom();
    Atom result = undefinedAtom;
    int32_t found = -2;
    if (calls.callMethod(subject, "search", {regexp}, result)) {
        found = intOf(core, result);
        failUnless(found == first.index);
    }
    if (calls.callMethod(subject, "replace", {regexp, texts.replacement->toAtom()}, result)) {
        failUnless(isStringAtom(result));
        if (found == -1 && texts.wholeInUtf8)
            failUnless(atomString(result)->equals(texts.subject));
    }
    // Without g the first match; with g every match up to the first empty
    // one, which ends the list.
    if (calls.callMethod(subject, "match", {regexp}, result)) {
        VmObject* matches = isObjectAtom(result) ? atomObject(result) : nullptr;
        const uint32_t count = matches ? matches->getLengthProperty() : 0;
        for (uint32_t i = 0; texts.global && i < count; ++i)
            failUnless(isStringAtom(matches->getByIndex(i)));
        if (count > 0)
            failUnless(first.text && atomString(matches->getByIndex(0))->equals(first.text));
        else
            failUnless(!first.text || (texts.global && first.text->length() == 0));
    }
    if (calls.callMethod(subject, "split", {regexp, core->atomFromDouble(texts.splitLimit)}, result)) {
        failUnless(isObjectAtom(result));
        VmObject* pieces = atomObject(result);
        failUnless(pieces->getLengthProperty() <= texts.splitLimit);
        if (found == -1 && texts.splitLimit > 0 && texts.wholeInUtf8)
            failUnless(pieces->getLengthProperty() == 1 && atomString(pieces->getByIndex(0))->equals(texts.subject));
    }
    calls.callMethod(subject, "replace", {texts.pattern->toAtom(), texts.replacement->toAtom()}, result);
    // Every match put back as it was leaves the subject.
    if (calls.callMethod(subject, "replace", {regexp, core->internCString("$&")->toAtom()}, result) && texts.wholeInUtf8)
        failUnless(atomString(result)->equals(texts.subject));
    calls.callMethod(regexp, "test", {subject}, result);
    calls.callMethod(regexp, "toString", {}, result);
}

// RegExp(r) answers r itself, new RegExp(r) a copy with r's source, and
// flags beside a RegExp are refused.
void checkClassCalls(ScriptCalls& calls, VmObject* regExpClass, Atom regexp, const Texts& texts)
{
    Atom result = undefinedAtom;
    failUnless(calls.callFunction(regExpClass->toAtom(), nullObjectAtom, {regexp}, result) && result == regexp);
    Atom copyArgv[2] = {nullObjectAtom, regexp};
    failUnless(calls.completes([&] { result = regExpClass->construct(1, copyArgv); }));
    failUnless(result != regexp && isStringAtom(calls.property(result, "source"))
               && atomString(calls.property(result, "source"))->equals(texts.pattern));
    Atom flagsArgv[3] = {nullObjectAtom, regexp, texts.flags->toAtom()};
    failUnless(!calls.completes([&] { regExpClass->construct(2, flagsArgv); }));
}

} // namespace
} // namespace razuvez

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace razuvez;
    if (size < 2 || size > kMaxInput)
        return 0;
    FuzzedBuiltinCore::run([&](Toplevel* toplevel) {
        ScriptCalls calls(toplevel);
        const Texts texts = readInput(toplevel->core(), data, size);
        VmObject* regExpClass = toplevel->builtinClasses()->getOrCreateClass(builtin::classes::RegExp);
        Atom regexp = undefinedAtom;
        Atom argv[3] = {nullObjectAtom, texts.pattern->toAtom(), texts.flags->toAtom()};
        if (!calls.completes([&] { regexp = regExpClass->construct(2, argv); }) || !isObjectAtom(regexp))
            return;
        checkClassCalls(calls, regExpClass, regexp, texts);
        const FirstMatch first = firstMatch(calls, regExpClass->toAtom(), texts);
        execAll(calls, regexp, texts);
        stringMethods(calls, regexp, texts, first);
        // A function replacement: String answers each match as it was.
        const Atom stringClass = toplevel->builtinClasses()->getOrCreateClass(builtin::classes::String)->toAtom();
        Atom replaced = undefinedAtom;
        if (calls.callMethod(texts.subject->toAtom(), "replace", {regexp, stringClass}, replaced) && texts.wholeInUtf8)
            failUnless(atomString(replaced)->equals(texts.subject));
    });
    return 0;
}
