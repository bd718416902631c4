#pragma once

#include <string>

namespace host {
class DeviceProfile;
}

namespace vyr {

class CTAppDescriptor;

// The display scale between view points and the player's device pixels,
// and the battery's charge.
class CTUtilities {
public:
    // Whether the application draws at the screen's own scale, decided once
    // for the process from the active descriptor and the device.
    static bool isHighResSupported();
    // The screen's scale with high resolution, else 1; decided once.
    static double scale();
    // The requested display mode ("high" or not), inverted for a device the
    // descriptor excludes: an entry with a comma names one model, one
    // without a family of models by its prefix. Only a screen of a scale
    // above 1 consults the list.
    static bool decideHighResSupported(CTAppDescriptor* descriptor, const host::DeviceProfile& device);
    static double scaleFor(bool highRes, const host::DeviceProfile& device);

    // The first power source's charge and its maximum; 0 without one.
    static float currentCapacity();
    static float maxCapacity();
    static float powerSourceGet(const std::string& key);
};

} // namespace vyr
