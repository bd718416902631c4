#include "player/core/player/SettingsFiles.h"

#include <cstdio>
#include <limits>

#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/TextEncodings.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace settings {

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Past the run of spaces and "=" between a key and its value.
const char* valueStart(const char* at, const char* end)
{
    while (at < end && (*at == ' ' || *at == '='))
        ++at;
    return at;
}

bool beginsWith(const char* at, const char* end, const char* word)
{
    for (; *word; ++word, ++at) {
        if (at >= end || *at != *word)
            return false;
    }
    return true;
}

struct Key {
    const char* name;
    void (*apply)(PlatformGlobals& globals, const char* value, const char* end);
};

// Keys are matched in table order; the first whose name begins the line wins.
void applyLine(const Key* keys, size_t count, PlatformGlobals& globals, const char* at, const char* end)
{
    for (size_t i = 0; i < count; ++i) {
        if (const size_t length = matchKey(at, end, keys[i].name)) {
            keys[i].apply(globals, at + length, end);
            return;
        }
    }
}

// A trace file name stays a plain name inside the Logs folder.
bool isPlainFileName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (const char c : name) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '-' && c != '.' && c != '_')
            return false;
    }
    return true;
}

// "PolicyFileLog" begins "PolicyFileLogAppend": the longer key is tried first.
const Key kUserKeys[] = {
    {"PolicyFileLogAppend",
     [](PlatformGlobals& g, const char* v, const char* e) { g.logSettings.policyFileLogAppend = parseSwitch(v, e); }},
    {"PolicyFileLog", [](PlatformGlobals& g, const char* v, const char* e) { g.logSettings.policyFileLog = parseSwitch(v, e); }},
    {"ErrorReportingEnable",
     [](PlatformGlobals& g, const char* v, const char* e) { g.logSettings.errorReporting = parseSwitch(v, e); }},
    {"TraceOutputFileEnable",
     [](PlatformGlobals& g, const char* v, const char* e) { g.logSettings.traceOutputFile = parseSwitch(v, e); }},
    {"TraceOutputFileName",
     [](PlatformGlobals& g, const char* v, const char* e) {
         const std::string name = parseText(v, e);
         if (isPlainFileName(name))
             g.logSettings.traceFileName = name;
     }},
    {"EnableLeakFile", [](PlatformGlobals& g, const char* v, const char* e) { g.logSettings.leakFile = parseSwitch(v, e); }},
};

const Key kAdministratorKeys[] = {
    {"EnableFileLogging",
     [](PlatformGlobals& g, const char* v, const char* e) { g.setFileLoggingMask(static_cast<uint32_t>(parseInteger(v, e))); }},
    {"LocalFileReadDisable",
     [](PlatformGlobals& g, const char* v, const char* e) { g.localFileReadDisable = parseSwitch(v, e); }},
    {"PreloadSwf", [](PlatformGlobals& g, const char* v, const char* e) { g.preloadSwfs.push_back(parseText(v, e)); }},
};

const Key kOemKeys[] = {
    {"AdaptRateEnable", [](PlatformGlobals& g, const char* v, const char* e) { g.adaptRate.enabled = parseSwitch(v, e); }},
    {"AdaptRateMinRender", [](PlatformGlobals& g, const char* v, const char* e) { g.adaptRate.minRenderMs = parseInteger(v, e); }},
    {"AdaptRateTrigger", [](PlatformGlobals& g, const char* v, const char* e) { g.adaptRate.triggerMs = parseInteger(v, e); }},
    {"AdaptRateMax", [](PlatformGlobals& g, const char* v, const char* e) { g.adaptRate.maxMs = parseInteger(v, e); }},
};

template <size_t N>
void applyText(const Key (&keys)[N], PlatformGlobals& globals, const std::string& text)
{
    const char* end = text.data() + text.size();
    scanText(text.data(), text.size(), [&](const char* at) { applyLine(keys, N, globals, at, end); });
}

// The whole file, or false when it is missing or cannot be read whole.
bool readWholeFile(const std::string& path, std::string& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool read = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size >= 0 && static_cast<unsigned long>(size) <= std::numeric_limits<uint32_t>::max() &&
            std::fseek(file, 0, SEEK_SET) == 0) {
            out.resize(static_cast<size_t>(size));
            read = std::fread(out.data(), 1, out.size(), file) == out.size();
        }
    }
    const bool closed = std::fclose(file) == 0;
    return read && closed;
}

} // namespace

size_t matchKey(const char* text, const char* end, const char* key)
{
    size_t i = 0;
    for (; key[i]; ++i) {
        if (text + i >= end || lowerAscii(text[i]) != lowerAscii(key[i]))
            return 0;
    }
    return i;
}

bool parseSwitch(const char* value, const char* end)
{
    const char* at = valueStart(value, end);
    return beginsWith(at, end, "1") || beginsWith(at, end, "true") || beginsWith(at, end, "yes");
}

std::string parseText(const char* value, const char* end)
{
    const char* at = valueStart(value, end);
    const char* stop = at;
    while (stop < end && *stop != '\r' && *stop != '\n' && *stop != '\0')
        ++stop;
    while (stop > at && stop[-1] == ' ')
        --stop;
    return std::string(at, stop);
}

int32_t parseInteger(const char* value, const char* end)
{
    const char* at = valueStart(value, end);
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n'))
        ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-'))
        negative = *at++ == '-';
    uint32_t n = 0;
    for (; at < end && *at >= '0' && *at <= '9'; ++at)
        n = n * 10 + static_cast<uint32_t>(*at - '0');
    return static_cast<int32_t>(negative ? 0u - n : n);
}

std::string decodeText(const std::string& bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return bytes.substr(3);
    const bool bigEndian = bytes.starts_with("\xFE\xFF");
    char* converted = nullptr;
    if (bigEndian || bytes.starts_with("\xFF\xFE")) {
        std::u16string units;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<uint8_t>(bytes[i]);
            const auto second = static_cast<uint8_t>(bytes[i + 1]);
            units.push_back(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
        }
        converted = utf16ToUtf8(units.c_str(), false);
    } else if (isAsciiText(bytes.c_str())) {
        return bytes;
    } else {
        // Without a mark, 8-bit text is Mac OS Roman.
        converted = convertToNarrow(bytes.c_str(), kEncodingMacRoman, false);
    }
    std::string text(converted);
    TVgc::systemFree(converted);
    return text;
}

void applyUserText(PlatformGlobals& globals, const std::string& text)
{
    applyText(kUserKeys, globals, text);
}

void applyAdministratorText(PlatformGlobals& globals, const std::string& text)
{
    applyText(kAdministratorKeys, globals, text);
}

void applyOemText(PlatformGlobals& globals, const std::string& text)
{
    applyText(kOemKeys, globals, text);
}

} // namespace settings

void readSettingsFiles(PlatformGlobals& globals, const std::string& folder)
{
    if (folder.empty())
        return;
    std::string bytes;
    if (globals.debuggerMode && settings::readWholeFile(folder + "/mm.cfg", bytes))
        settings::applyUserText(globals, settings::decodeText(bytes));
    globals.startLogs();
    if (settings::readWholeFile(folder + "/mms.cfg", bytes))
        settings::applyAdministratorText(globals, settings::decodeText(bytes));
    if (settings::readWholeFile(folder + "/oem.cfg", bytes))
        settings::applyOemText(globals, settings::decodeText(bytes));
}

} // namespace coreplayer
