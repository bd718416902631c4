#pragma once

// The system code page as the text of old content sees it: whether it is a
// double-byte encoding and which bytes lead a two-byte code. The device's
// code page answers unless another is made current (tests set a Japanese
// one on any machine).

namespace coreplayer {

class LegacyCodePage {
public:
    virtual ~LegacyCodePage() = default;
    virtual bool isDoubleByte() const = 0;
    virtual bool isLeadByte(unsigned char byte) const = 0;

    static const LegacyCodePage& current();
    // Null restores the device's code page; the caller keeps the object.
    static void setCurrent(const LegacyCodePage* codePage);
};

} // namespace coreplayer
