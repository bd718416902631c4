#include "player/net/local/LocalConnectionMessage.h"

#include <strings.h>

#include <cctype>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/amf/AmfZeroStream.h"
#include "player/net/older/OlderLoadSupport.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityUrls.h"

namespace coreplayer {

namespace {

constexpr uint8_t kNumberMarker = 0;
constexpr uint8_t kBooleanMarker = 1;
constexpr uint8_t kStringMarker = 2;
constexpr uint8_t kLongStringMarker = 12;
constexpr const char* kLocalhost = "localhost";
constexpr const char* kApplicationPrefix = "app#";

// One value of the header; its marker, the value cleared after reading.
struct HeaderValue {
    uint8_t marker = 0xFF;
    std::string text;
    double number = 0;
    bool flag = false;

    bool isText() const { return marker == kStringMarker || marker == kLongStringMarker; }
};

HeaderValue readOne(AmfZeroStream& reader, CorePlayer& player)
{
    HeaderValue read;
    ScriptAtom value = ScriptAtom::undefined();
    read.marker = reader.readValue(value);
    if (reader.error())
        read.marker = 0xFF;
    else if (read.isText())
        read.text = OlderLoadSupport::textOf(player, value);
    else if (read.marker == kNumberMarker)
        read.number = LegacyConversions::valueToNumber(player, value);
    else if (read.marker == kBooleanMarker)
        read.flag = LegacyConversions::valueToBoolean(player, value);
    value.clear();
    return read;
}

void writeText(AmfZeroStream& writer, CorePlayer& player, const std::string& text)
{
    ScriptAtom value = ScriptAtom::fromUtf8(player, text.c_str(), 8);
    writer.writeValue(value, false);
    value.clear();
}

void writeNumber(AmfZeroStream& writer, CorePlayer& player, double number)
{
    ScriptAtom value = ScriptAtom::fromDouble(player, number);
    writer.writeValue(value, false);
    value.clear();
}

bool sameIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

} // namespace

void LocalConnectionMessage::writeHeader(AmfZeroStream& writer, CorePlayer& player, const LocalConnectionHeader& header,
                                         int32_t listenerVersion)
{
    writeText(writer, player, header.target);
    writeText(writer, player, header.domain);
    if (listenerVersion > 1) {
        writer.writeValue(ScriptAtom::fromBool(header.exactDomain), false);
        writer.writeValue(ScriptAtom::fromBool(header.https), false);
    }
    if (listenerVersion > 2) {
        writeNumber(writer, player, header.sandboxType);
        writeNumber(writer, player, header.swfVersion);
        if (header.sandboxType == 1)
            writeText(writer, player, header.url);
    }
    if (listenerVersion > 3)
        writeNumber(writer, player, 0);
    writeText(writer, player, header.method);
}

bool LocalConnectionMessage::readHeader(AmfZeroStream& reader, CorePlayer& player, LocalConnectionHeader& header)
{
    const HeaderValue target = readOne(reader, player);
    const HeaderValue domain = readOne(reader, player);
    if (!target.isText() || !domain.isText())
        return false;
    header.target = target.text;
    header.domain = domain.text;
    HeaderValue next = readOne(reader, player);
    if (next.isText()) {
        header.kind = 6;
        header.method = next.text;
        return true;
    }
    const HeaderValue https = readOne(reader, player);
    if (next.marker != kBooleanMarker || https.marker != kBooleanMarker)
        return false;
    header.exactDomain = next.flag;
    header.https = https.flag;
    next = readOne(reader, player);
    if (next.isText()) {
        header.kind = 7;
        header.method = next.text;
        return true;
    }
    const HeaderValue version = readOne(reader, player);
    if (next.marker != kNumberMarker || version.marker != kNumberMarker)
        return false;
    header.sandboxType = int32_t(next.number);
    header.swfVersion = int32_t(version.number);
    if (header.sandboxType == 1) {
        const HeaderValue url = readOne(reader, player);
        if (!url.isText())
            return false;
        header.url = url.text;
    }
    next = readOne(reader, player);
    header.kind = 8;
    if (next.marker == kNumberMarker) {
        header.kind = 9;
        header.extra = next.number;
        next = readOne(reader, player);
    }
    if (!next.isText())
        return false;
    header.method = next.text;
    if (header.domain.compare(0, 4, kApplicationPrefix) == 0)
        header.sandboxType = kApplicationSandbox;
    return true;
}

bool LocalConnectionMessage::senderAllowed(LocalConnectionHeader header, const LocalConnectionReceiver& receiver,
                                           const Ask& ask)
{
    const bool localhost = header.domain == kLocalhost;
    const char* method = "allowDomain";
    bool exact = true;
    bool strict = false;
    if (!header.exactDomain && receiver.hasContext && !receiver.usesExactDomain) {
        exact = false;
        if (!localhost && header.kind > 6) {
            const ZephylString domain = urlSecurityDomain(("http://" + header.domain).c_str(), false);
            header.domain = domain.text() ? domain.text() : "";
        }
    } else if (!(receiver.hasContext && !receiver.https)) {
        if (!header.https && !(receiver.hasContext && receiver.swfVersion < 8 && localhost)) {
            if (!(receiver.hasContext && !receiver.usesExactDomain))
                method = "allowInsecureDomain";
            strict = true;
        }
    }
    const int32_t receiverSandbox = receiver.sandboxType;
    int32_t senderSandbox = header.sandboxType;
    const std::optional<bool> answer = ask(method, header.domain);
    if (answer) {
        if (!*answer)
            return false;
        if (header.kind < 8)
            return true;
        // Local content never reaches the other local sandboxes, nor remote
        // content local content without network rights or the other way.
        if ((senderSandbox == 1 && receiverSandbox == 2) || (senderSandbox == 2 && receiverSandbox == 1))
            return false;
        if ((senderSandbox == 1 && receiverSandbox == 0) || (senderSandbox == 0 && receiverSandbox == 1))
            return false;
        return true;
    }
    bool accepted = header.kind < 8;
    if (!localhost && header.kind < 8) {
        accepted = false;
        senderSandbox = 0;
    }
    if (strict || accepted)
        return accepted;
    if (header.kind == 6 && exact)
        return false;
    if (header.kind >= 8 && senderSandbox == 3)
        return true;
    if (senderSandbox != receiverSandbox)
        return false;
    return senderSandbox != 0 ||
           sameIgnoringCase(exact ? receiver.exactDomain : receiver.superDomain, header.domain);
}

std::string LocalConnectionMessage::domainOf(const SecurityContext* context, bool exact)
{
    if (!context)
        return "";
    if (context->url().kind() == kUrlLocal)
        return kLocalhost;
    const char* url = context->url().url().text();
    const ZephylString domain = urlSecurityDomain(url ? url : "", exact);
    return domain.text() ? domain.text() : "";
}

LocalConnectionReceiver LocalConnectionMessage::receiverOf(const SecurityContext* context)
{
    LocalConnectionReceiver receiver;
    if (!context)
        return receiver;
    receiver.hasContext = true;
    receiver.usesExactDomain = context->usesExactDomain();
    const char* url = context->url().url().text();
    std::string scheme;
    for (const char* at = url ? url : ""; *at && scheme.size() < 6; ++at) {
        if (*at != ' ')
            scheme += char(std::tolower(static_cast<unsigned char>(*at)));
    }
    receiver.https = scheme == "https:";
    receiver.swfVersion = context->swfVersion();
    receiver.sandboxType = context->sandboxType();
    receiver.superDomain = domainOf(context, false);
    receiver.exactDomain = domainOf(context, true);
    return receiver;
}

bool LocalConnectionMessage::isReservedName(const std::string& method)
{
    static constexpr const char* kReserved[] = {"connect", "send", "close", "domain", "allowDomain",
                                                "allowInsecureDomain", "onStatus"};
    for (const char* reserved : kReserved) {
        if (strcasecmp(method.c_str(), reserved) == 0)
            return true;
    }
    return false;
}

} // namespace coreplayer
