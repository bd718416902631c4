#pragma once

// What a text line's device asks of what it draws for: the line's player,
// whose render mode and faces the platform's device uses. A line lays out
// its own text, so the rest answers as for a field in device fonts without
// a record.

#include "player/geom/Matrix.h"
#include "player/text/device/DeviceField.h"

namespace coreplayer {

class TextLineDeviceField final : public DeviceField {
public:
    explicit TextLineDeviceField(CorePlayer* player);

    bool usesOutlines() const override { return false; }
    int32_t contentSwfVersion() override;
    int32_t twipsToDevice(int32_t value, bool) override { return value / 20; }
    ScriptPlayer* ownerMovie() const override { return nullptr; }
    CorePlayer* corePlayer() const override { return m_player; }
    const MATRIX& deviceMatrix() const override { return m_matrix; }
    SRECT recordBounds() const override { return SRECT(); }
    DisplayList* displayList() const override { return nullptr; }
    bool ownerIsClipLayer() const override { return false; }

private:
    CorePlayer* m_player;
    MATRIX m_matrix;
};

} // namespace coreplayer
