/*
 * Carries out the package-level functions a script can call, reaching the core, the toplevel and
 * the player through the MethodEnv passed in; the global object is not read. Nothing is kept here
 * between calls. Escaping and unescaping run on plain byte strings through the helpers at the top,
 * and the player's code page setting together with the content's SWF version decides whether those
 * bytes are UTF-8 or in the system code page. Bad arguments and failures reach the script as
 * thrown errors.
 */
#include "api/system/PackageFunctions.h"

#include <string>
#include <string_view>

#include "host/codepage/CodePage.h"
#include "host/security/SecureRandom.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/abc/Traits.h"
#include "vm/core/ClassAliasRegistry.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/CodeContext.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/VmDebugger.h"
#include "vm/platform/VmTime.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrAuthoringOnly = 2013;
constexpr int32_t kErrOperationFailed = 3699;
// The flag byte's bit that lets watson answer.
constexpr uint8_t kWatsonFlag = 0x02;
// Sets the alpha byte whatever the script passed: 0x00ff0000 becomes 0xffff0000.
constexpr uint32_t kOpaque = 0xff000000;
// From this version the system code page applies to the whole unescaped
// text, below it to each run of escapes; above the first the escaped text
// is in the system code page.
constexpr int32_t kFirstVersionWholeText = 10;
constexpr int32_t kLastVersionWithoutCodePage = 5;

CorePlayer* playerOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel())->playerCore()->player(); }

// The text in UTF-8, "null" for none.
std::string utf8Of(razuvez::String* value)
{
    if (!value)
        return "null";
    const razuvez::StringUtf8View text(value);
    return {text.c_str(), size_t(text.length())};
}

// The text in the system code page; as UTF-8 when it has no form there.
std::string systemCodePageOf(razuvez::String* value)
{
    if (!value)
        return "null";
    const razuvez::StringUtf16View units(value);
    std::string bytes;
    if (!host::utf16ToWindowsCodePage(0, units.c_str(), size_t(units.length()), bytes))
        return utf8Of(value);
    return bytes;
}

// Goes from code page bytes to UTF-16, then through a VM string, whose UTF-8 view gives the
// result.
std::string utf8FromSystemCodePage(razuvez::VmCore* core, std::string_view bytes)
{
    const std::u16string units = host::windowsCodePageToUtf16(0, bytes.data(), bytes.size());
    return utf8Of(core->newStringFromUtf16(units.data(), int32_t(units.size())));
}

// Setting bit 0x20 folds capitals onto small letters, so 'A' (0x41) is tested as 'a' (0x61). Bytes
// from 0x80 up stay above 'z' and are not taken for letters.
bool isAsciiAlphanumeric(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// The digit's value, or -1 for any other character: 'B' folds to 'b' and gives 11.
int32_t hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return (c | 0x20) - 'a' + 10;
    return -1;
}

std::string escapeBytes(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char byte : bytes) {
        // Unsigned before the shift, since a char may be signed and a byte such as 0xE9 would then
        // index kDigits with a negative number. That byte comes out as "%E9", a space as "%20".
        const auto c = static_cast<unsigned char>(byte);
        if (isAsciiAlphanumeric(c)) {
            out += byte;
            continue;
        }
        out += '%';
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// One run of escapes from text[at], which is "%": its bytes, and where the
// text goes on. A broken escape ends the run and is dropped with the
// characters it read; nothing past the end is read.
std::string decodeRun(std::string_view text, size_t& at)
{
    std::string run;
    while (at < text.size() && text[at] == '%') {
        // A missing digit counts as a bad one. "%41%4" gives "A" and stops at the end of the text;
        // "%zz" gives no bytes and drops "%z", leaving the last "z" to the caller as ordinary
        // text.
        const int32_t high = at + 1 < text.size() ? hexValue(text[at + 1]) : -1;
        if (high < 0) {
            at = std::min(at + 2, text.size());
            break;
        }
        const int32_t low = at + 2 < text.size() ? hexValue(text[at + 2]) : -1;
        if (low < 0) {
            at = std::min(at + 3, text.size());
            break;
        }
        run += char(high * 16 + low);
        at += 3;
    }
    return run;
}

bool isNoAlias(razuvez::String* alias) { return !alias || alias->length() == 0; }

} // namespace

int32_t PackageFunctions::getTimer(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    const double elapsed = razuvez::currentTimeMillisAsDouble() - PlayerToplevel::from(env->toplevel())->startTime();
    // Goes through 64 bits because converting a double that is out of range straight to int32_t is
    // undefined. After 2147483648 ms, about 24.9 days, the result wraps to -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(elapsed)));
}

void PackageFunctions::trace(razuvez::VmObject*, const razuvez::Atom* arguments, int32_t count,
                             razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    razuvez::String* line = core->internCString("");
    razuvez::String* space = core->internCString(" ");
    for (int32_t i = 0; i < count; ++i) {
        // The space goes before every argument but the first, so there is none at the end. A call
        // without arguments still sends an empty line.
        if (i)
            line = core->concatStrings(line, space);
        line = core->concatStrings(line, core->convertToString(arguments[i]));
    }
    PlayerToplevel::from(env->toplevel())->playerCore()->trace(line);
}

bool PackageFunctions::watson(razuvez::VmObject*, int32_t issue, razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    razuvez::CodeContext* context = core->findCodeContext();
    // The flags belong to the code that is running; the core's defaults stand in when there is no
    // code context.
    razuvez::CompatibilityFlags* flags = context ? context->compatibilityFlags() : core->defaultCompatibilityFlags();
    return issue == kWatsonIssue && flags->hasByteFlag(kWatsonFlag);
}

razuvez::String* PackageFunctions::escapeMultiByte(razuvez::VmObject*, razuvez::String* value, razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    const bool codePage = player->versions().useCodePage && player->currentSwfVersion() > kLastVersionWithoutCodePage;
    // The escapes are of bytes, so the encoding shows in the result: "é" becomes "%C3%A9" from
    // UTF-8 but "%E9" from code page 1252.
    const std::string escaped = escapeBytes(codePage ? systemCodePageOf(value) : utf8Of(value));
    return env->core()->newStringFromUtf8(escaped.data(), int32_t(escaped.size()));
}

razuvez::String* PackageFunctions::unescapeMultiByte(razuvez::VmObject*, razuvez::String* value,
                                                     razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    CorePlayer* player = playerOf(env);
    // At most one of the two modes is on. With useCodePage off neither is, and the decoded bytes
    // are read as UTF-8. The difference shows on a double-byte code page: in "%83A" the whole-text
    // mode can join 0x83 and the plain "A" into one character, while the per-run mode converts
    // 0x83 alone.
    const bool wholeText = player->versions().useCodePage && player->currentSwfVersion() >= kFirstVersionWholeText;
    const bool perRun = player->versions().useCodePage && !wholeText;
    const std::string text = utf8Of(value);
    std::string out;
    for (size_t at = 0; at < text.size();) {
        if (text[at] != '%') {
            out += text[at++];
            continue;
        }
        // decodeRun moves at past at least the "%", so the loop goes forward even on a broken
        // escape.
        const std::string run = decodeRun(text, at);
        out += perRun ? utf8FromSystemCodePage(core, run) : run;
    }
    if (wholeText)
        out = utf8FromSystemCodePage(core, out);
    return core->newStringFromUtf8(out.data(), int32_t(out.size()));
}

razuvez::ByteArrayObject* PackageFunctions::generateRandomBytes(razuvez::VmObject*, uint32_t length,
                                                                razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    razuvez::VmObject* errorClass = toplevel->builtinClass(razuvez::Toplevel::kErrorClass);
    if (length == 0)
        return nullptr;
    // The limit is checked before the array exists, so a huge length allocates nothing.
    if (length > kMostRandomBytes)
        env->core()->throwErrorWithClass(errorClass, kErrInvalidParameter);
    auto* byteArrayClass =
        static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
    auto* bytes = static_cast<razuvez::ByteArrayObject*>(byteArrayClass->constructObject());
    razuvez::ByteArray& array = bytes->byteArray();
    // The length is set first, so that dataPointer has room for all the bytes copied into it.
    array.setLength(length);
    const host::SecureRandom::Result filled = host::SecureRandom::current().copyBytes(array.dataPointer(), length);
    if (filled == host::SecureRandom::kNoBuffer)
        env->core()->throwErrorWithClass(errorClass, kErrInvalidParameter);
    // Any result other than kFilled throws, so a script does not receive an array that was not
    // filled.
    if (filled != host::SecureRandom::kFilled)
        env->core()->throwErrorWithClass(errorClass, kErrOperationFailed);
    return bytes;
}

void PackageFunctions::enterDebugger(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    // Without a debugger in the core the call does nothing.
    if (razuvez::VmDebugger* debugger = env->core()->debugger())
        debugger->enterDebugger();
}

razuvez::String* PackageFunctions::authoringExecute(razuvez::VmObject*, razuvez::String*, razuvez::MethodEnv* env)
{
    // The throw does not return, which is why no String is returned after it.
    env->toplevel()->throwIllegalOperationError(kErrAuthoringOnly);
}

void PackageFunctions::authoringEndCommand(razuvez::VmObject*, bool, razuvez::String*, razuvez::MethodEnv* env)
{
    env->toplevel()->throwIllegalOperationError(kErrAuthoringOnly);
}

razuvez::Atom PackageFunctions::getDefinitionByName(razuvez::VmObject*, razuvez::String* name, razuvez::MethodEnv* env)
{
    return PlayerToplevel::from(env->toplevel())->getDefinitionByName(name);
}

razuvez::String* PackageFunctions::getAliasName(razuvez::VmObject*, razuvez::Atom value, razuvez::MethodEnv* env)
{
    if (razuvez::isNullOrUndefined(value))
        return nullptr;
    razuvez::Toplevel* toplevel = env->toplevel();
    razuvez::ClassAliasRegistry* aliases = toplevel->classAliases();
    razuvez::Traits* traits = toplevel->traitsOfAtom(value);
    // An empty alias counts as no alias, so it too leads on to the instance traits. Given a class
    // object, the first lookup uses the class's own traits and the second finds the alias
    // registered for its instances.
    razuvez::String* alias = aliases->aliasForTraits(traits);
    // A class's own traits know the traits of its instances.
    if (isNoAlias(alias) && traits->instanceTraits())
        alias = aliases->aliasForTraits(traits->instanceTraits());
    return isNoAlias(alias) ? nullptr : alias;
}

// Accepts the call and changes nothing.
void PackageFunctions::profile(razuvez::VmObject*, bool, razuvez::MethodEnv*) {}

void PackageFunctions::showRedrawRegions(razuvez::VmObject*, bool on, uint32_t color, razuvez::MethodEnv* env)
{
    DisplayListIterator lists(playerOf(env)->displayLists(), false);
    while (DisplayList* list = lists.next()) {
        list->setRedrawRegionColor(color | kOpaque);
        // Read before it is overwritten: only a list that goes from on to off is invalidated, to
        // clear the outlines already drawn. Lists that were off are left alone, although their
        // colour is still set.
        const bool wasOn = list->showsRedrawRegions();
        list->setShowsRedrawRegions(on);
        if (wasOn && !on)
            list->invalidateStage();
    }
}

} // namespace coreplayer::api
