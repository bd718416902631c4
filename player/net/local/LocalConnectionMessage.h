#pragma once

// A local connection's message: the header the sender writes before the
// method name and the arguments (which fields it writes depends on the
// receiver's listener version), the receiver's reading of it by the types
// of its values (kinds 6 to 9), and the receiver's decision whether the
// sender may call it: its allowDomain or allowInsecureDomain answer, else
// the sandbox and domain rules.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class AmfZeroStream;
class CorePlayer;
class SecurityContext;

struct LocalConnectionHeader {
    std::string target;
    std::string domain;
    std::string method;
    int32_t kind = 0;
    bool exactDomain = false;
    bool https = true;
    int32_t sandboxType = 1;
    int32_t swfVersion = 0;
    std::string url;
    double extra = 0;
};

// What the receiver's decision knows of the receiving movie.
struct LocalConnectionReceiver {
    bool hasContext = false;
    bool usesExactDomain = false;
    bool https = false;
    int32_t swfVersion = 0;
    int32_t sandboxType = 0;
    std::string superDomain;
    std::string exactDomain;
};

class LocalConnectionMessage {
public:
    static constexpr int32_t kApplicationSandbox = 5;

    // The header for a receiver of the listener version, then the method
    // name; the caller writes the arguments, last first.
    static void writeHeader(AmfZeroStream& writer, CorePlayer& player, const LocalConnectionHeader& header,
                            int32_t listenerVersion);
    // The header and the method name; false for any other shape.
    static bool readHeader(AmfZeroStream& reader, CorePlayer& player, LocalConnectionHeader& header);

    // The receiver's question: the method's answer, or none when it has no
    // such method (or it did not run).
    using Ask = std::function<std::optional<bool>(const char* method, const std::string& domain)>;
    static bool senderAllowed(LocalConnectionHeader header, const LocalConnectionReceiver& receiver, const Ask& ask);

    // The domain a movie's connection names carry: "localhost" for a local
    // file, else its URL's security domain, exact or superdomain form;
    // empty without one.
    static std::string domainOf(const SecurityContext* context, bool exact);
    // What the decision knows of a receiving movie of the context.
    static LocalConnectionReceiver receiverOf(const SecurityContext* context);

    // The methods a message may not call, ignoring case.
    static bool isReservedName(const std::string& method);
};

} // namespace coreplayer
