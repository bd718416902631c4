/*
 * Reads the three settings files of a folder into the player's globals. Each file's bytes are
 * first turned into UTF-8 text, then every position the text scan reports is compared with that
 * file's key table, and the matching row's function parses the value and stores it. The parsers
 * share one convention: they get the place just past the key and the end of the whole text, and
 * find the end of the value themselves. The files are read in a fixed order, user, administrator,
 * OEM, because later ones override or compare with what earlier ones stored.
 */
#include "player/core/player/SettingsFiles.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/TextEncodings.h"
#include "player/storage/FileManager.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCOptions.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace settings {

namespace {

// Changes only the 26 ASCII capitals, whatever the locale; bytes of a multibyte UTF-8 character
// pass through untouched.
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes above 127 are refused whatever the locale, so host and file names checked with this stay
// pure ASCII.
bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The settings page's host must lie in one of these.
constexpr const char* kSettingsDomains[] = {"settings.vyr.invalid", "vyr.invalid"};
// Heap pages of 4 KiB in a megabyte.
constexpr uint64_t kPagesPerMegabyte = 256;

// Past the run of spaces and "=" between a key and its value.
const char* valueStart(const char* at, const char* end)
{
    // The "=" is optional and may repeat: "MaxWarnings 5", "MaxWarnings=5" and "MaxWarnings = 5"
    // all arrive at the 5. A text value therefore cannot begin with "=" or a space. Tabs are not
    // skipped here; the number parsers pass over them on their own.
    while (at < end && (*at == ' ' || *at == '='))
        ++at;
    return at;
}

// The comparison respects case and looks only at the start, so "true" matches "trueish" but not
// "True". The end is checked before each read, so a word cut off by the end of the text does not
// match.
bool beginsWith(const char* at, const char* end, const char* word)
{
    for (; *word; ++word, ++at) {
        if (at >= end || *at != *word)
            return false;
    }
    return true;
}

// One row of a key table. The apply function receives the text just past the key, with "=" and
// spaces still in front, and an end that is the end of the whole file text, not of the line; a new
// function must stop at the line's end itself or use one of the parse functions. Captureless
// lambdas fit the plain function pointer.
struct Key {
    const char* name;
    void (*apply)(PlatformGlobals& globals, const char* value, const char* end);
};

// Keys are matched in table order; the first whose name begins the line
// wins. False when none does.
bool applyLine(const Key* keys, size_t count, PlatformGlobals& globals, const char* at, const char* end)
{
    for (size_t i = 0; i < count; ++i) {
        // A length of 0 means no match, so a row with an empty name would never apply. The length
        // also tells where the value begins.
        if (const size_t length = matchKey(at, end, keys[i].name)) {
            keys[i].apply(globals, at + length, end);
            return true;
        }
    }
    return false;
}

// The view points into the file's text and owns nothing, so it must not outlive that text. The
// line break is left out.
std::string_view restOfLine(const char* at, const char* end)
{
    const char* stop = at;
    while (stop < end && *stop != '\r' && *stop != '\n' && *stop != '\0')
        ++stop;
    return {at, static_cast<size_t>(stop - at)};
}

// A trace file name stays a plain name inside the Logs folder.
bool isPlainFileName(const std::string& name)
{
    // Refusing ".." and, below, every character but letters, digits, "-", "." and "_" keeps
    // separators and drive colons out: "trace-1.txt" passes, while "a/b.txt" and "a..b" do not. An
    // empty name is refused because the loop alone would accept it.
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (const char c : name) {
        if (!isAsciiLetterOrDigit(c) && c != '-' && c != '.' && c != '_')
            return false;
    }
    return true;
}

// A settings host names one of the settings domains or a host inside one.
bool isSettingsHost(const std::string& host)
{
    for (const char c : host) {
        if (!isAsciiLetterOrDigit(c) && c != '-' && c != '.')
            return false;
    }
    for (const char* domain : kSettingsDomains) {
        const std::string_view suffix(domain);
        if (host == suffix)
            return true;
        if (host.size() > suffix.size() && host.ends_with(suffix) && host[host.size() - suffix.size() - 1] == '.')
            return true;
    }
    return false;
}

// ---- How a row stores its value --------------------------------------------

template <auto Field>
void storeSwitch(PlatformGlobals& g, const char* v, const char* e)
{
    // False is stored as well as true, so a later line can turn a switch off again. Any value
    // parseSwitch does not recognise counts as false.
    g.settings.*Field = parseSwitch(v, e);
}

template <auto Field>
void storeInteger(PlatformGlobals& g, const char* v, const char* e)
{
    // A value without digits stores 0 rather than leaving the default in place.
    g.settings.*Field = parseInteger(v, e);
}

// An empty value replaces the old text with an empty one.
template <auto Field>
void storeText(PlatformGlobals& g, const char* v, const char* e)
{
    g.settings.*Field = parseText(v, e);
}

// Latest line first.
template <auto Field>
void pushText(PlatformGlobals& g, const char* v, const char* e)
{
    // Inserting at the front puts the newest entry first: lines A, B, C leave the list as C, B, A.
    auto& list = g.settings.*Field;
    list.insert(list.begin(), parseText(v, e));
}

// 0 stays "not given".
template <auto Field>
void storeThreeState(PlatformGlobals& g, const char* v, const char* e)
{
    // Both outcomes differ from "not given", so a line with a false value is still told apart from
    // a missing line.
    g.settings.*Field = parseSwitch(v, e) ? SettingsRecord::kGivenTrue : SettingsRecord::kGivenFalse;
}

// Keys both the user and the administrator file know; the administrator's
// file is read last.
void storeIncrementalValidation(PlatformGlobals& g, const char* v, const char* e)
{
    g.settings.collector.incrementalValidation = parseSwitch(v, e);
}

void storeIncrementalDisabled(PlatformGlobals& g, const char* v, const char* e)
{
    // The key is phrased as a disabling one, so true selects the non-incremental mode. A false
    // value also writes the mode, which lets the administrator's file undo the user's choice.
    g.settings.collector.mode = parseSwitch(v, e) ? TVgc::CollectorMode::NonIncremental : TVgc::CollectorMode::Incremental;
}

void storeDeferredCountingDisabled(PlatformGlobals& g, const char* v, const char* e)
{
    // Inverted for the same reason: the key disables, the field enables.
    g.settings.collector.drc = !parseSwitch(v, e);
}

// A verbose value: "1", "true" or "yes" turn every flag on, else the
// comma-separated words up to the line's end name them.
void storeVerbose(PlatformGlobals& g, const char* v, const char* e)
{
    const char* at = valueStart(v, e);
    razuvez::VmCoreInitialSettings& vm = g.settings.vm;
    // This early way out sets the flags alone; the two statistics switches below keep their
    // values.
    if (beginsWith(at, e, "1") || beginsWith(at, e, "true") || beginsWith(at, e, "yes")) {
        vm.verboseFlags = razuvez::VmCore::kVerboseAll;
        return;
    }
    // The words run up to the first control character, which includes the line break. The cast
    // matters where char is signed: without it bytes from 0x80 up would be negative and end the
    // value early.
    const char* stop = at;
    while (stop < e && static_cast<unsigned char>(*stop) >= ' ')
        ++stop;
    const razuvez::VmCore::VerboseWords words = razuvez::VmCore::parseVerboseFlags(std::string_view(at, stop - at));
    vm.verboseFlags = words.flags;
    // The flags are replaced by each line, but these two switches are only ever added to: once a
    // line has turned one on, a later line without the word does not turn it off.
    vm.memoryStatistics |= words.memoryStatistics;
    vm.heapOccupancy |= words.heapOccupancy;
}

// A colour in base 16: nothing left keeps the old one, a rest that is no
// number gives 0.
void storeFallbackColor(PlatformGlobals& g, const char* v, const char* e)
{
    const char* at = valueStart(v, e);
    while (at < e && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n'))
        ++at;
    if (at >= e || *at == '\0')
        return;
    uint32_t color = 0;
    // Each digit shifts the earlier ones up by four bits, and the first character that is no hex
    // digit ends the number: "FF8000" gives 0xFF8000, "12 34" gives 0x12. Past eight digits the
    // oldest fall out at the top.
    for (int digit; at < e && (digit = hexDigitValue(*at)) >= 0; ++at)
        color = color << 4 | static_cast<uint32_t>(digit);
    g.settings.fontFallbackColor = color;
}

// Megabytes of a heap limit as heap pages, set on the page heap; 0 takes
// the heap's own limit.
uint64_t heapLimitPages(int32_t megabytes, uint64_t current)
{
    // Only the low 12 bits count, which bounds the limit to 4095 megabytes. With 256 pages per
    // megabyte, 64 becomes 16384 pages. The product is 64 bits wide.
    return megabytes == 0 ? current : static_cast<uint64_t>(megabytes & 0xFFF) * kPagesPerMegabyte;
}

// The limit goes both into the settings record and, when the heap already exists, straight into
// its live settings. Without a heap a value of 0 has no current limit to take over and is recorded
// as 0.
void storeHeapSoftLimit(PlatformGlobals& g, const char* v, const char* e)
{
    TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    const uint64_t pages = heapLimitPages(parseInteger(v, e), heap ? heap->settings().heapSoftLimit : 0);
    g.settings.heapSoftLimitPages = pages;
    if (heap)
        heap->mutableSettings().heapSoftLimit = pages;
}

// Works as the soft limit does, on the heap's hard limit; neither function compares the two limits
// with each other.
void storeHeapHardLimit(PlatformGlobals& g, const char* v, const char* e)
{
    TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    const uint64_t pages = heapLimitPages(parseInteger(v, e), heap ? heap->settings().heapLimit : 0);
    g.settings.heapHardLimitPages = pages;
    if (heap)
        heap->mutableSettings().heapLimit = pages;
}

// The administrator's size stays when it is the smaller.
void storeOemAssetCacheSize(PlatformGlobals& g, const char* v, const char* e)
{
    const int32_t megabytes = parseInteger(v, e);
    SettingsRecord& s = g.settings;
    // With 20 from the administrator, an OEM value of 50 leaves 20 and one of 10 gives 10. The
    // flag set below makes repeated OEM lines behave the same way, so the smallest wins. This
    // relies on the administrator's file having been read before.
    if (!(s.assetCacheSizeGiven && s.assetCacheSizeMB < megabytes))
        s.assetCacheSizeMB = megabytes;
    s.assetCacheSizeGiven = true;
}

// Overwrites without comparing, so the last line wins. The flag is what later lets the OEM value
// tell a given size from a default.
void storeAdminAssetCacheSize(PlatformGlobals& g, const char* v, const char* e)
{
    g.settings.assetCacheSizeMB = parseInteger(v, e);
    g.settings.assetCacheSizeGiven = true;
}

void storeSettingsHost(PlatformGlobals& g, const char* v, const char* e)
{
    const std::string host = parseText(v, e);
    // A refused host leaves both addresses as they were; they are always replaced together, so
    // they cannot name different hosts.
    if (!isSettingsHost(host))
        return;
    g.settings.settingsPageUrl = "https://" + host + "/zephylplayer/";
    g.settings.settingsSiteUrl = "https://" + host;
}

// Lines add up instead of replacing each other: "Foo" followed by "Bar" gives "foo,bar". Names are
// stored in lower case.
void appendDisabledProduct(PlatformGlobals& g, const char* v, const char* e)
{
    std::string product = parseText(v, e);
    for (char& c : product)
        c = lowerAscii(c);
    std::string& list = g.settings.disabledProducts;
    if (!list.empty())
        list += ',';
    list += product;
}

void appendDownloadBaseUrl(PlatformGlobals& g, const char* v, const char* e)
{
    const std::string url = parseText(v, e);
    // A value without "[" gets the "[default]" label in front; one that has a bracket is taken as
    // labelled already. Entries are joined with no separator, so the label is what marks where the
    // next one begins.
    g.settings.productDownloadBaseUrls += url.find('[') == std::string::npos ? "[default]" + url : url;
}

void storeLocalStorageLimit(PlatformGlobals& g, const char* v, const char* e)
{
    const int32_t limit = parseInteger(v, e);
    // Out-of-range values leave the earlier limit alone. Text without digits reads as 0, which is
    // in range and is stored.
    if (limit >= 0 && limit <= 5)
        g.settings.localStorageLimit = limit;
}

void storeLegacyDomainMatching(PlatformGlobals& g, const char* v, const char* e)
{
    const int32_t value = parseInteger(v, e);
    // Only 0 and 1 decide; any other number keeps the state as it was, including "not given".
    if (value == 1 || value == 0)
        g.settings.legacyDomainMatching = value == 1 ? SettingsRecord::kLegacyTrue : SettingsRecord::kLegacyFalse;
}

// Seconds, kept in milliseconds within 1 and 30 seconds.
void storeNetworkRequestTimeout(PlatformGlobals& g, const char* v, const char* e)
{
    const int32_t seconds = parseInteger(v, e);
    // The range is checked before multiplying, so a huge number of seconds cannot overflow: 12
    // gives 12000, 45 gives 30000, 0 and negative values give 1000.
    g.settings.networkRequestTimeoutMs = seconds <= 0 ? 1000 : seconds > 30 ? 30000 : seconds * 1000;
}

// The compiler modes count differently from the key's values.
void storeCompilerMode(PlatformGlobals& g, const char* v, const char* e)
{
    const int32_t value = parseInteger(v, e);
    // 2 turns the compiler on and 0 off; every other number, 1 included, selects the default. A
    // value without digits reads as 0 and so means off.
    g.settings.vm.runMode = value == 2   ? SettingsRecord::kCompilerOn
                            : value == 0 ? SettingsRecord::kCompilerOff
                                         : SettingsRecord::kCompilerDefault;
}

// Writes to the live heap and keeps nothing in the globals, so the option has no effect when no
// heap exists yet.
void storeGcOption(PlatformGlobals&, const char* v, const char* e)
{
    TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    if (!heap)
        return;
    const std::string option = parseText(v, e);
    bool badOption = false;
    TVgc::parseGcOptions(heap->mutableSettings(), option.c_str(), badOption);
}

template <auto Field>
void storeCacheSize(PlatformGlobals& g, const char* v, const char* e)
{
    // Only the low 16 bits are kept, so sizes from 0 to 65535 are stored unchanged.
    g.settings.vm.cacheSizes.*Field = static_cast<uint16_t>(parseInteger(v, e));
}

// "PolicyFileLog" begins "PolicyFileLogAppend": the longer key is tried first.
const Key kUserKeys[] = {
    {"PolicyFileLogAppend",
     [](PlatformGlobals& g, const char* v, const char* e) { g.logSettings.policyFileLogAppend = parseSwitch(v, e); }},
    {"PolicyFileLog", [](PlatformGlobals& g, const char* v, const char* e) { g.logSettings.policyFileLog = parseSwitch(v, e); }},
    {"ErrorReportingEnable",
     [](PlatformGlobals& g, const char* v, const char* e) { g.logSettings.errorReporting = parseSwitch(v, e); }},
    {"SecurityDialogReportingEnable", storeSwitch<&SettingsRecord::securityDialogReporting>},
    {"TraceOutputFileEnable",
     [](PlatformGlobals& g, const char* v, const char* e) { g.logSettings.traceOutputFile = parseSwitch(v, e); }},
    {"TraceOutputFileName",
     [](PlatformGlobals& g, const char* v, const char* e) {
         // A name that fails the check leaves the earlier file name in place.
         const std::string name = parseText(v, e);
         if (isPlainFileName(name))
             g.logSettings.traceFileName = name;
     }},
    {"TraceOutputBuffered", storeSwitch<&SettingsRecord::traceOutputBuffered>},
    {"MaxWarnings", storeInteger<&SettingsRecord::maxWarnings>},
    {"AS3Trace", [](PlatformGlobals& g, const char* v, const char* e) { g.settings.vm.traceLevel = parseInteger(v, e); }},
    {"GCStats", storeSwitch<&SettingsRecord::gcStats>},
    {"AS3Sampling", [](PlatformGlobals& g, const char* v, const char* e) { g.scriptSampling = parseSwitch(v, e); }},
    {"AS3AutoStartSampling",
     [](PlatformGlobals& g, const char* v, const char* e) { g.scriptSamplingAtStart = parseSwitch(v, e); }},
    {"AS3AllocationTracking",
     [](PlatformGlobals& g, const char* v, const char* e) { g.settings.vm.allocationTracking = parseSwitch(v, e); }},
    {"EnableIncrementalValidation", storeIncrementalValidation},
    {"DisableIncrementalGC", storeIncrementalDisabled},
    {"DisableDRC", storeDeferredCountingDisabled},
    {"EnableLeakFile", [](PlatformGlobals& g, const char* v, const char* e) { g.logSettings.leakFile = parseSwitch(v, e); }},
    {"UseBrokerProcess", storeInteger<&SettingsRecord::useBrokerProcess>},
    {"DisableMulticoreRenderer", storeSwitch<&SettingsRecord::disableMulticoreRenderer>},
    {"PreloadSwf", [](PlatformGlobals& g, const char* v, const char* e) { g.preloadSwfs.push_back(parseText(v, e)); }},
    {"SuppressDebuggerExceptionDialogs",
     [](PlatformGlobals& g, const char* v, const char* e) { g.suppressDebuggerExceptionDialogs = parseSwitch(v, e); }},
    {"ZTEShowFontFallbackEnable", storeSwitch<&SettingsRecord::fontFallbackShown>},
    {"ZTEShowFontFallbackColor", storeFallbackColor},
};

// Keys of the administrator's file. Preload rows differ in order: PreloadRobotSwf goes to the
// front of the list, PreloadSwf to the back, behind those of the user file. ScriptStuckTimeout is
// given in seconds and kept in milliseconds, so 15 becomes 15000. For SilentAutoUpdateServerDomain
// only the key's presence is recorded, not its value. A new key that begins with an existing one
// must stand above it, since the first match wins.
const Key kAdministratorKeys[] = {
    {"SettingsHost", storeSettingsHost},
    {"AVHardwareDisable", storeSwitch<&SettingsRecord::avHardwareDisable>},
    {"LocalFileLegacyAction",
     [](PlatformGlobals& g, const char* v, const char* e) { g.localFileLegacyAction = parseSwitch(v, e) ? 3 : 2; }},
    {"LocalFileReadDisable",
     [](PlatformGlobals& g, const char* v, const char* e) { g.localFileReadDisable = parseSwitch(v, e); }},
    {"AVHardwareEnabledDomain", pushText<&SettingsRecord::avHardwareEnabledDomains>},
    {"RTMFPP2PDisable", storeSwitch<&SettingsRecord::rtmfpP2PDisable>},
    {"RTMFPTURNProxy", storeText<&SettingsRecord::rtmfpTurnProxy>},
    {"RTMFPGroupsDisable", storeSwitch<&SettingsRecord::rtmfpGroupsDisable>},
    {"HLSSecurityRestrictionDisable", storeSwitch<&SettingsRecord::hlsSecurityRestrictionDisable>},
    {"MuteAccelerometer", storeSwitch<&SettingsRecord::muteAccelerometer>},
    {"DisableSockets", storeSwitch<&SettingsRecord::disableSockets>},
    {"EnableSocketsTo", pushText<&SettingsRecord::socketHosts>},
    {"FileUploadDisable", storeSwitch<&SettingsRecord::fileUploadDisable>},
    {"FileDownloadDisable", storeSwitch<&SettingsRecord::fileDownloadDisable>},
    {"FileUploadEnabledDomain", pushText<&SettingsRecord::uploadDomains>},
    {"FileDownloadEnabledDomain", pushText<&SettingsRecord::downloadDomains>},
    {"AutoUpdateDisable", storeSwitch<&SettingsRecord::autoUpdateDisable>},
    {"AutoUpdateEnableForPreRelease", storeSwitch<&SettingsRecord::autoUpdateForPreRelease>},
    {"AutoUpdateEnableForInternalSAU", storeSwitch<&SettingsRecord::autoUpdateForInternalSilentUpdate>},
    {"SilentAutoUpdateServerDomain", [](PlatformGlobals& g, const char*, const char*) { g.settings.silentUpdateServerDomainGiven = true; }},
    {"AutoUpdateInterval", storeInteger<&SettingsRecord::autoUpdateInterval>},
    {"AutoUpdateVersionUrl", storeText<&SettingsRecord::autoUpdateVersionUrl>},
    {"ProductDisabled", appendDisabledProduct},
    {"ProductDownloadBaseUrl", appendDownloadBaseUrl},
    {"LocalStorageLimit", storeLocalStorageLimit},
    {"LegacyDomainMatching", storeLegacyDomainMatching},
    {"FullScreenDisable", storeSwitch<&SettingsRecord::fullScreenDisable>},
    {"FullScreenInteractiveDisable", storeSwitch<&SettingsRecord::fullScreenInteractiveDisable>},
    {"OverrideUserInvokedActions", storeSwitch<&SettingsRecord::overrideUserInvokedActions>},
    {"AllowUserLocalTrust", storeSwitch<&SettingsRecord::allowUserLocalTrust>},
    {"Convert8kAnd16kAudio", storeSwitch<&SettingsRecord::convert8kAnd16kAudio>},
    {"FullFramerateWhenInvisible", storeSwitch<&SettingsRecord::fullFramerateWhenInvisible>},
    {"CacheSizeBindings", storeCacheSize<&razuvez::CacheSizes::bindings>},
    {"CacheSizeMethods", storeCacheSize<&razuvez::CacheSizes::methods>},
    {"CacheSizeMetadata", storeCacheSize<&razuvez::CacheSizes::metadata>},
    {"EnableIncrementalValidation", storeIncrementalValidation},
    {"DisableIncrementalGC", storeIncrementalDisabled},
    {"DisableDRC", storeDeferredCountingDisabled},
    {"ThirdPartyStorage", storeThreeState<&SettingsRecord::thirdPartyStorage>},
    {"ScriptStuckTimeout",
     [](PlatformGlobals& g, const char* v, const char* e) { g.scriptTimeoutOverrideMs = parseInteger(v, e) * 1000; }},
    {"DisableDeviceFontEnumeration", storeSwitch<&SettingsRecord::disableDeviceFontEnumeration>},
    {"AS3JIT", storeCompilerMode},
    {"GCOption", storeGcOption},
    {"AS3Verbose", storeVerbose},
    {"DisableVM1Loading", storeThreeState<&SettingsRecord::disableVM1Loading>},
    {"AssetCacheSize", storeAdminAssetCacheSize},
    {"OverrideGPUValidation", storeSwitch<&SettingsRecord::overrideGpuValidation>},
    {"DisableHardwareAcceleration", storeSwitch<&SettingsRecord::disableHardwareAcceleration>},
    {"EnableFileLogging",
     [](PlatformGlobals& g, const char* v, const char* e) { g.setFileLoggingMask(static_cast<uint32_t>(parseInteger(v, e))); }},
    {"LimitFramerate", storeSwitch<&SettingsRecord::limitFramerate>},
    {"PreloadRobotSwf",
     [](PlatformGlobals& g, const char* v, const char* e) { g.preloadSwfs.insert(g.preloadSwfs.begin(), parseText(v, e)); }},
    {"NetworkRequestTimeout", storeNetworkRequestTimeout},
    {"DisableHWVideoPlanes", storeSwitch<&SettingsRecord::disableHardwareVideoPlanes>},
    {"enableSSLv3", storeSwitch<&SettingsRecord::enableSSLv3>},
    {"PreloadSwf", [](PlatformGlobals& g, const char* v, const char* e) { g.preloadSwfs.push_back(parseText(v, e)); }},
};

// Keys of the OEM file; lines that match none of these are passed on by applyOemText instead of
// being dropped. A negative GPUMinSizePixels is stored as 0.
const Key kOemKeys[] = {
    {"ScreenDPI", storeInteger<&SettingsRecord::screenDpi>},
    {"HeapSoftLimit", storeHeapSoftLimit},
    {"HeapHardLimit", storeHeapHardLimit},
    {"AssetCacheSize", storeOemAssetCacheSize},
    {"AdaptRateEnable", [](PlatformGlobals& g, const char* v, const char* e) { g.adaptRate.enabled = parseSwitch(v, e); }},
    {"AdaptRateMinRender", [](PlatformGlobals& g, const char* v, const char* e) { g.adaptRate.minRenderMs = parseInteger(v, e); }},
    {"AdaptRateTrigger", [](PlatformGlobals& g, const char* v, const char* e) { g.adaptRate.triggerMs = parseInteger(v, e); }},
    {"AdaptRateMax", [](PlatformGlobals& g, const char* v, const char* e) { g.adaptRate.maxMs = parseInteger(v, e); }},
    {"GPUMinSizePixels",
     [](PlatformGlobals& g, const char* v, const char* e) { g.settings.gpuMinSizePixels = std::max(0, parseInteger(v, e)); }},
    {"FullScreenExitMessage", storeText<&SettingsRecord::fullScreenExitMessage>},
};

// Taking the table by reference lets the compiler supply its row count, so rows can be added
// without touching a number. The result of applyLine is ignored: unknown lines in the user and
// administrator files have no effect.
template <size_t N>
void applyText(const Key (&keys)[N], PlatformGlobals& globals, const std::string& text)
{
    const char* end = text.data() + text.size();
    scanText(text.data(), text.size(), [&](const char* at) { applyLine(keys, N, globals, at, end); });
}

} // namespace

// Compares without regard to ASCII case and returns the key's length, or 0 when the text differs
// or ends too soon: "maxwarnings=5" against "MaxWarnings" gives 11. What follows the key is not
// examined, so a longer word that begins with the key matches too; this is why the order of table
// rows matters.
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
    // Only the beginning of the value is tested, in lower case: "1", "10" and "yes" are true,
    // while "0", "on", "TRUE" and an empty value are false.
    return beginsWith(at, end, "1") || beginsWith(at, end, "true") || beginsWith(at, end, "yes");
}

std::string parseText(const char* value, const char* end)
{
    const char* at = valueStart(value, end);
    const char* stop = at;
    while (stop < end && *stop != '\r' && *stop != '\n' && *stop != '\0')
        ++stop;
    // Trailing spaces go, but spaces inside the value stay. The bound at the value's start keeps
    // an all-space or empty value from running backwards; it gives an empty string.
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
    // Counting in unsigned arithmetic makes an oversized number wrap modulo 2^32 instead of
    // overflowing a signed type: 4294967297 reads as 1. The first non-digit ends the number, so
    // "12ms" gives 12, and no digits at all give 0.
    uint32_t n = 0;
    for (; at < end && *at >= '0' && *at <= '9'; ++at)
        n = n * 10 + static_cast<uint32_t>(*at - '0');
    // The sign is applied while still unsigned, so -2147483648 comes out right although its
    // positive counterpart does not fit an int32_t.
    return static_cast<int32_t>(negative ? 0u - n : n);
}

// Chooses the encoding from the leading bytes: a UTF-8 mark is cut off, a UTF-16 mark of either
// byte order leads to a conversion, and plain ASCII is returned as it is. The result never carries
// a byte order mark from these branches into the key matching, where it would hide a key on the
// first line.
std::string decodeText(const std::string& bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return bytes.substr(3);
    const bool bigEndian = bytes.starts_with("\xFE\xFF");
    char* converted = nullptr;
    if (bigEndian || bytes.starts_with("\xFF\xFE")) {
        std::u16string units;
        // Starts behind the two-byte mark. Asking for a second byte drops an odd last one instead
        // of reading past the end. In a big-endian file the bytes 00 41 give 0x0041, the letter A;
        // in a little-endian one the same letter is stored as 41 00.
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
    // The converted buffer is copied before it is released, and it belongs to TVgc's system
    // allocator, so delete or free would be the wrong counterpart. The copy ends at the first NUL.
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
    const char* end = text.data() + text.size();
    scanText(text.data(), text.size(), [&](const char* at) {
        // Unknown lines go to the globals whole, from the key to the line's end, as a view that is
        // valid only during this call unless its text is copied.
        if (!applyLine(kOemKeys, std::size(kOemKeys), globals, at, end))
            globals.readOemLine(restOfLine(at, end));
    });
}

} // namespace settings

void readSettingsFiles(PlatformGlobals& globals, const std::string& folder)
{
    // An empty folder or a missing file manager ends the function before anything is touched: no
    // logs are started and the settings folder keeps its old value.
    const std::unique_ptr<FileManager> files = folder.empty() ? nullptr : globals.createFileManager();
    if (!files)
        return;
    std::string bytes;
    // The user's file counts only in debugger mode. It comes first so that the administrator's
    // values override it for the keys both know.
    if (globals.debuggerMode && readWholeFile(*files, folder + "/mm.cfg", bytes))
        settings::applyUserText(globals, settings::decodeText(bytes));
    // Stands after the user's file, whose log switches and trace file name are stored by then, and
    // runs even when that file is absent or skipped.
    globals.startLogs();
    if (readWholeFile(*files, folder + "/mms.cfg", bytes))
        settings::applyAdministratorText(globals, settings::decodeText(bytes));
    // Has to follow the administrator's file, because the OEM asset cache size is compared with
    // the one given there.
    if (readWholeFile(*files, folder + "/oem.cfg", bytes))
        settings::applyOemText(globals, settings::decodeText(bytes));
    // Recorded even when none of the three files could be read.
    globals.settings.settingsFolder = folder;
}

} // namespace coreplayer
