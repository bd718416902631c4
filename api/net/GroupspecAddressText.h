#pragma once

// The readings of address texts that GroupSpecifier's IP multicast options
// rest on, without the VM: a dotted quad found anywhere in a text (with or
// without brackets and port), and an IPv6 text cut into its tokens and
// turned into 32 hexadecimal digits. Script conversions of the port
// argument, and the errors, stay with the caller.

#include <cstdint>
#include <string_view>

namespace coreplayer::api {

struct DottedQuad {
    bool found = false;
    // The four numbers and the port as the digits read, NaN for no port.
    double parts[4] = {};
    double port = 0;
};

// The first match anywhere of "(\d+)\.(\d+)\.(\d+)\.(\d+)", inside "[" and
// "]" when bracketed, followed by ":(\d+)" when withPort.
DottedQuad findDottedQuad(std::u16string_view text, bool bracketed, bool withPort);

struct Ipv6Reading {
    enum Error { kNone, kArgumentError, kRangeError };
    Error error = kNone;
    // The address's 32 digits, valid without an error.
    char digits[33] = {};
    // A port read from the text.
    bool hasPortToken = false;
    double portToken = 0;
};

// The tokens "::", ":", "[", "]", dotted quads and hexadecimal groups, in
// order; text between them is skipped. portArgumentTruthy tells whether a
// port was given that a port in the text would conflict with.
Ipv6Reading readIpv6(std::u16string_view text, bool portArgumentTruthy);

// The script's int and uint of a number.
int32_t scriptInt(double value);
uint32_t scriptUint(double value);

} // namespace coreplayer::api
