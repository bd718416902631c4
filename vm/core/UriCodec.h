#pragma once

// The text transforms behind the global URI functions, escape and unescape.
// The URI transforms answer null for malformed input, so that the caller can
// raise the error that names the script function.

namespace razuvez {

class String;
class VmCore;

class UriCodec {
public:
    // legacyPairs: the pair arithmetic and step count of the oldest content,
    // kept for the output that content depends on.
    static String* encode(VmCore* core, String* s, bool component, bool legacyPairs);
    // fourByteSequences: whether escapes of 4-byte UTF-8 sequences decode.
    static String* decode(VmCore* core, String* s, bool component, bool fourByteSequences);
    static String* escape(VmCore* core, String* s);
    static String* unescape(VmCore* core, String* s);
};

} // namespace razuvez
