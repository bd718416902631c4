#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {
class DeviceProfile;
}

namespace vyr {

class CTAppDescriptor;

// The interface orientation the process shows, the display scale between
// view points and the player's device pixels, the battery's charge, and
// small helpers of the shell.
class CTUtilities {
public:
    static constexpr const char* kWillRotateNotification = "CTUtilitiesInterfaceWillRotateNotification";
    static constexpr const char* kDidRotateNotification = "CTUtilitiesInterfaceDidRotateNotification";
    // A stage view shows its stage in a new orientation; the accelerometer
    // turns its axes with it.
    static constexpr const char* kViewDidRotateNotification = "CTViewDidRotateNotification";

    // Tells the will-rotate notice at once and, from the main run loop's next
    // turn, takes the orientation and tells the did-rotate notice; the same
    // orientation again tells nothing.
    static void interfaceWillRotateToOrientation(int64_t orientation);
    // The orientation after the last completed rotation, portrait at start.
    static int64_t orientation();
    static bool orientationIsLandscape();
    // What the notices carry as their object.
    static const void* notificationObject();

    static const char* stringForDeviceOrientation(int64_t orientation);
    static const char* stringForInterfaceOrientation(int64_t orientation);
    // The name of a localised message id of the player, "IDS_<?>" for one it
    // does not have.
    static const char* stringForLocalizedId(int32_t id);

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

    // The low 32 bits of each reference in hexadecimal, as many whole entries
    // as 128 characters hold.
    static std::string hexString(const std::vector<const void*>& elements);
    // The text's lines without the empty ones.
    static std::vector<std::string> linesInString(const std::string& text);
    // The lines of a file of the running application's bundle, as UTF-8. A
    // byte-order mark chooses UTF-8 or UTF-16 of either order; without one
    // the file is UTF-8 when it reads as such, else the system code page's.
    // No lines for a file that cannot be read or without a bundle.
    static std::vector<std::string> linesInBundleFile(const std::string& relativePath);

    // Holds an object for a tracer of the shell to come; nothing asks for it.
    static void setTracer(std::shared_ptr<const void> tracer);
    // Tracing cannot be switched off: this changes nothing.
    static void setTracerDisabled(bool disabled);

    // An alert for the user; a fatal one ends the process
    // with status 1 from the main run loop's next turn.
    static void errorWithTitle(const char* title, const char* message, bool fatal);
};

} // namespace vyr
