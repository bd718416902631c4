/*
 * Puts a CTEDevice over a stub field, so that text in device fonts can be tested without a movie.
 * The stub answers from its public members, which a test may change at any time. SetUp installs
 * the font factories before it builds the cache, the field and the device, in that order; TearDown
 * undoes this in reverse and clears the factories. select() hands the device a format together
 * with the field's current version, so a test that needs another version sets it before calling
 * select().
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ios/text/CTEDevice.h"
#include "platform/ios/text/DeviceFaceCache.h"
#include "platform/ios/text/DeviceFonts.h"
#include "player/text/device/DeviceField.h"
#include "player/text/device/DrawingContext.h"
#include "player/text/device/EChar.h"
#include "player/text/device/ECharFormat.h"
#include "tests/player/core/PlayerFixture.h"

namespace vyr::test {

// A field whose content rules a test sets; twips become pixels.
class DeviceTextField final : public coreplayer::DeviceField {
public:
    explicit DeviceTextField(coreplayer::CorePlayer* player) : m_player(player) {}
    bool usesOutlines() const override { return outlines; }
    int32_t contentSwfVersion() override { return version; }
    // Twenty twips make a pixel, so 240 gives 12. The division truncates toward zero, so 19 and
    // -19 both give 0. The second argument has no effect.
    int32_t twipsToDevice(int32_t value, bool) override { return value / 20; }
    coreplayer::ScriptPlayer* ownerMovie() const override { return nullptr; }
    coreplayer::CorePlayer* corePlayer() const override { return m_player; }
    const coreplayer::MATRIX& deviceMatrix() const override { return matrix; }
    coreplayer::SRECT recordBounds() const override { return {}; }
    coreplayer::DisplayList* displayList() const override { return nullptr; }
    bool ownerIsClipLayer() const override { return false; }
    int32_t fontBreakMode() override { return language; }

    bool outlines = false;
    int32_t version = 10;
    int32_t language = 1;
    coreplayer::MATRIX matrix;

private:
    coreplayer::CorePlayer* m_player;
};

// Makes one cell for each UTF-16 unit, not for each character: a surrogate pair gives two cells.
// The other two values of a cell start at 0.
inline std::vector<coreplayer::EChar> cellsOf(const std::u16string& text)
{
    std::vector<coreplayer::EChar> cells;
    for (char16_t unit : text)
        cells.push_back({uint16_t(unit), 0, 0});
    return cells;
}

// The device's fonts installed, a player's cache of faces and a device of
// a field in device fonts.
class DeviceTextFixture : public coreplayer::PlayerFixture {
protected:
    void SetUp() override
    {
        coreplayer::PlayerFixture::SetUp();
        installDeviceFonts();
        cache = std::make_unique<DeviceFaceCache>(player);
        field = std::make_unique<DeviceTextField>(player);
        device = std::make_unique<CTEDevice>(field.get(), cache.get());
    }
    void TearDown() override
    {
        // The device was given bare pointers to the field and the cache, so it goes before them.
        device.reset();
        field.reset();
        cache.reset();
        coreplayer::EFont::installFactory(nullptr);
        coreplayer::EDevice::installFactory(nullptr);
        coreplayer::DrawingContext::installFactory(nullptr);
        coreplayer::PlayerFixture::TearDown();
    }

    // A format of the font at the size in pixels.
    static coreplayer::ECharFormat formatOf(const char* font, int32_t pixels, uint32_t style = 0)
    {
        coreplayer::ECharFormat format;
        // The size is passed negated: 12 pixels are set as -12.
        format.set(font, -pixels, style, coreplayer::ECharFormat::kOpaqueBlack, 10);
        return format;
    }
    void select(const char* font, int32_t pixels, uint32_t style = 0)
    {
        device->selectFont(formatOf(font, pixels, style), field->version);
    }

    std::unique_ptr<DeviceFaceCache> cache;
    std::unique_ptr<DeviceTextField> field;
    std::unique_ptr<CTEDevice> device;
};

} // namespace vyr::test
