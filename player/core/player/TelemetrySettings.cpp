/*
 * Turns key and value pairs into a telemetry record, whether they come one by one through set() or
 * as the text of a settings file. File text is decoded, split into lines and matched against a
 * table of keys; each match goes on to set(), so both ways share the same parsing. A value that
 * cannot be parsed as an address, digest or number leaves the record as it was, while an unknown
 * word for a switch turns it off. A player's record comes from one source alone: the first file
 * that can be read, or else a copy of the companion.
 */
#include "player/core/player/TelemetrySettings.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>

#include "player/core/player/SettingsFiles.h"
#include "player/storage/FileManager.h"

namespace coreplayer {

namespace {

constexpr const char* kAddress = "TelemetryAddress";
constexpr const char* kPassword = "TelemetryPassword";
constexpr const char* kPasswordDigest = "TelemetryPasswordDigest";
constexpr const char* kThreshold = "GCAllocationTracesThreshold";

bool isWord(const char* value, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (std::strcmp(value, word) == 0)
            return true;
    }
    return false;
}

bool readSwitch(const char* value)
{
    // Compared whole and with case: "TRUE" or "1 " is off.
    return isWord(value, {"1", "true", "yes", "on"});
}

// An optional "-" and digits, up to the first other character.
std::optional<int64_t> readDecimal(const std::string& text)
{
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping just past 2^40 keeps the multiplication from overflowing on a long run of
        // digits; the result is still far above any valid port.
        if (value > int64_t(1) << 40)
            break;
    }
    return negative ? -value : value;
}

// Takes exactly 64 hex digits of either case, the high half of each byte first: "3f" gives 3 << 4
// | 15 = 63. One wrong character rejects the whole text.
std::optional<TelemetrySettings::Digest> digestFromHex(const char* hex)
{
    if (std::strlen(hex) != 64)
        return std::nullopt;
    TelemetrySettings::Digest digest{};
    for (size_t i = 0; i < digest.size(); ++i) {
        unsigned byte = 0;
        for (int half = 0; half < 2; ++half) {
            const char c = hex[2 * i + size_t(half)];
            const int nibble = c >= '0' && c <= '9'   ? c - '0'
                               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
            if (nibble < 0)
                return std::nullopt;
            byte = byte << 4 | unsigned(nibble);
        }
        digest[i] = uint8_t(byte);
    }
    return digest;
}

// The keys files may set, in the order a line is tested against them; the
// digest's key comes before the password's, which is a prefix of it.
constexpr const char* kFileKeys[] = {
    kAddress,     kPasswordDigest, kPassword, "SamplerEnabled", "Dudud3ACapture", "DisplayObjectCapture",
    "CPUCapture", "ScriptObjectAllocationTraces", "AllGCAllocationTraces"};

} // namespace

TelemetrySettings::Digest telemetrySha256(const std::string& bytes)
{
    TelemetrySettings::Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        std::abort(); // SHA-256 of libcrypto cannot fail for memory it was given
    return digest;
}

TelemetrySettings& TelemetrySettings::companion()
{
    static TelemetrySettings settings;
    return settings;
}

// Takes "host" or "host:port". The port is checked before anything is stored, so host and port
// change together or not at all: "myhost:9000" sets both, "myhost:0" neither, and "myhost" alone
// keeps the present port. An empty host or a second colon is refused.
void TelemetrySettings::setAddress(const std::string& text)
{
    const size_t colon = text.find(':');
    if (text.empty() || colon == 0 || (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos))
        return;
    if (colon == std::string::npos) {
        host = text;
        return;
    }
    const std::optional<int64_t> parsed = readDecimal(text.substr(colon + 1));
    if (!parsed || *parsed < 1 || *parsed > 65535)
        return;
    host = text.substr(0, colon);
    port = int32_t(*parsed);
}

void TelemetrySettings::set(const char* key, const char* value)
{
    if (!key || !value)
        return;
    static constexpr struct {
        const char* key;
        bool TelemetrySettings::*flag;
        // Whether the word "standby" also turns the switch on.
        bool standby;
    } kFlags[] = {
        {"SamplerEnabled", &TelemetrySettings::samplerEnabled, true},
        {"Dudud3ACapture", &TelemetrySettings::gpuCapture, true},
        {"DisplayObjectCapture", &TelemetrySettings::displayObjectCapture, false},
        {"CPUCapture", &TelemetrySettings::cpuCapture, false},
        {"ScriptObjectAllocationTraces", &TelemetrySettings::scriptObjectAllocationTraces, false},
        {"AllGCAllocationTraces", &TelemetrySettings::allGcAllocationTraces, false},
    };
    if (std::strcmp(key, kAddress) == 0) {
        setAddress(value);
    } else if (std::strcmp(key, kPassword) == 0) {
        // A digest that was accepted earlier stays, and one that comes later replaces the
        // password's, so the order of the two keys does not matter. A malformed digest does not
        // set the flag and leaves the password in force.
        if (!m_digestGiven)
            m_passwordDigest = telemetrySha256(value);
    } else if (std::strcmp(key, kPasswordDigest) == 0) {
        if (const std::optional<Digest> digest = digestFromHex(value)) {
            m_passwordDigest = digest;
            m_digestGiven = true;
        }
    } else if (std::strcmp(key, kThreshold) == 0) {
        if (const std::optional<int64_t> parsed = readDecimal(value))
            gcAllocationTracesThreshold = int32_t(*parsed);
    } else {
        for (const auto& flag : kFlags) {
            if (std::strcmp(key, flag.key) == 0)
                this->*flag.flag = readSwitch(value) || (flag.standby && std::strcmp(value, "standby") == 0);
        }
    }
}

void TelemetrySettings::applyFileText(const std::string& text)
{
    const char* end = text.data() + text.size();
    settings::scanText(text.data(), text.size(), [&](const char* line) {
        for (const char* key : kFileKeys) {
            const size_t matched = settings::matchKey(line, end, key);
            if (matched == 0)
                continue;
            const char* value = line + matched;
            // Line ends are not passed over, so a key without a value gets an empty text and not
            // the next line.
            while (value < end && (*value == '=' || *value == ' ' || *value == '\t'))
                ++value;
            set(key, settings::parseText(value, end).c_str());
            // Ends this line only, at the first key that matches; the scan goes on with the next.
            // The key handed to set() is the table's spelling, which its exact comparison needs:
            // "telemetryaddress = myhost:9000" arrives as "TelemetryAddress" and "myhost:9000".
            return;
        }
    });
}

TelemetrySettings TelemetrySettings::readForPlayer(FileManager* files, const std::string& bundleFolder)
{
    TelemetrySettings settings;
    if (files && !bundleFolder.empty()) {
        std::string bytes;
        for (const char* name : {"/.telemetry.cfg", "/telemetry.cfg"}) {
            if (readWholeFile(*files, bundleFolder + name, bytes)) {
                settings.applyFileText(settings::decodeText(bytes));
                // The first file read ends the search even if it sets nothing; the second file and
                // the companion are then not consulted, and keys it lacks keep their defaults.
                return settings;
            }
        }
    }
    // Returned by value, so later changes to the companion do not reach a record already handed
    // out.
    return companion();
}

} // namespace coreplayer
