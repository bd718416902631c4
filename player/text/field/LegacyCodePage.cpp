#include "player/text/field/LegacyCodePage.h"

#include "host/codepage/CodePage.h"

namespace coreplayer {

namespace {

// Every lead byte marks a double-byte code page, and each of them has lead
// bytes among 0x81 to 0xFE.
class DeviceCodePage final : public LegacyCodePage {
public:
    bool isDoubleByte() const override
    {
        static const bool doubleByte = [] {
            for (int byte = 0x81; byte <= 0xfe; ++byte) {
                if (host::isDoubleByteLead((unsigned char)byte))
                    return true;
            }
            return false;
        }();
        return doubleByte;
    }
    bool isLeadByte(unsigned char byte) const override { return host::isDoubleByteLead(byte); }
};

const DeviceCodePage g_device;
const LegacyCodePage* g_current = &g_device;

} // namespace

const LegacyCodePage& LegacyCodePage::current() { return *g_current; }

void LegacyCodePage::setCurrent(const LegacyCodePage* codePage) { g_current = codePage ? codePage : &g_device; }

} // namespace coreplayer
