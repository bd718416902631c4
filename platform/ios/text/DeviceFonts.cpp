/*
 * Answers which fonts the device has and registers the device's classes with the player.
 * installDeviceFonts hands over factories and name functions that the player calls later, so it
 * has to run before the text objects that should use them are made. The family list is read from
 * the system once and filtered anew for each request.
 */
#include "platform/ios/text/DeviceFonts.h"

#include "host/uikit/UIFont.h"
#include "platform/ios/text/CTDrawingContext.h"
#include "platform/ios/text/CTEDevice.h"
#include "platform/ios/text/CTEFont.h"
#include "platform/ios/text/DeviceFaceCache.h"
#include "platform/ios/text/FontNameMapping.h"
#include "player/text/device/DeviceField.h"
#include "player/text/fontengine/font/device/FamilyNameMapper.h"

namespace vyr {

namespace {

constexpr size_t kMaxFamilyBytes = 256;

// This and the two factories below return a new object that nothing here keeps or deletes.
coreplayer::EDevice* makeDevice(coreplayer::DeviceField* field)
{
    return new CTEDevice(field);
}

coreplayer::EFont* makeFont(coreplayer::ECharFormat* owner) { return new CTEFont(owner); }

coreplayer::DrawingContext* makeDrawingContext(coreplayer::CGBitmapSurface* surface, const coreplayer::SRECT* clip,
                                               int32_t originX, int32_t originY)
{
    return new CTDrawingContext(surface, clip, originX, originY);
}

} // namespace

bool deviceFontExists(const std::string& name)
{
    // Drawing falls back to the system's face for a family the device lacks;
    // the question is whether it has this one.
    const std::string family = mapGenericFontName(name.c_str());
    // Null for a name that is not UTF-8, so such a name does not reach fontWithName below. Style 0
    // maps to the same face name as the two false flags there.
    if (!CTEFont::createUIFont(family, 0, 12))
        return false;
    return host::UIFont::fontWithName(fontengine::mapFamilyToPostScriptName(family.c_str(), false, false), 12) !=
           nullptr;
}

void appendVisibleFamilies(const std::vector<std::string>& families, std::vector<std::string>& names)
{
    for (const std::string& family : families) {
        // The empty test comes first because the next one reads the first character. From "",
        // ".Hidden" and "Courier New" only the last is appended.
        if (!family.empty() && family[0] != '.')
            names.push_back(family.substr(0, kMaxFamilyBytes));
    }
}

bool listDeviceFontFamilies(std::vector<std::string>& names)
{
    // Read once for the process; workers list fonts on their own threads.
    static const std::vector<std::string> families = host::UIFont::familyNames();
    appendVisibleFamilies(families, names);
    // True even when the device reported no families; names already in the vector are kept.
    return true;
}

void installDeviceFonts()
{
    coreplayer::EFont::installFactory(makeFont);
    coreplayer::EFont::installFamilyLister([](std::vector<std::string>& names) { listDeviceFontFamilies(names); });
    // The text engine gets its own mapper, so "_sans" is Arial there but Helvetica in
    // deviceFontExists.
    coreplayer::EFont::installTextEngineNameMapper(mapTextEngineFontName);
    coreplayer::EDevice::installFactory(makeDevice);
    coreplayer::DrawingContext::installFactory(makeDrawingContext);
}

} // namespace vyr
