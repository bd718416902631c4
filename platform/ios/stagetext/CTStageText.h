#pragma once

// The shell's native control behind one script StageText, which the
// player's factory makes. It keeps the properties its platform view does
// not report back (font, colours, codes, flags, limits, locale), turns the
// font properties into a face at the screen's size and the stage's zoom,
// maps the viewport from stage pixels to points of the stage view, and
// passes the rest to its controller, whose view does the editing. What the
// controller reports reaches the script object through the client, inside
// the player's entry guard: nothing arrives during a teardown or a refused
// entry.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ios/stagetext/CTStageTextCntlr.h"
#include "player/view/PlatformStageText.h"

namespace coreplayer {
class CorePlayer;
}

namespace host {
class SoftKeyboardController;
class UIView;
}

namespace vyr {

class CTStageText final : public coreplayer::PlatformStageText, private StageTextControlOwner {
public:
    // Switches of the compatibility record the control reads.
    static constexpr int32_t kInitiallyVisible = 20;
    static constexpr int32_t kClearKeyboardOnRemoval = 25;

    // The stage view of the player's window, as a view the control can lie
    // in; null without one.
    using StageViewSource = std::function<host::UIView*()>;

    // The keyboard, when given, comes up while the control edits; panning
    // is off under the soft keyboard behaviour "none".
    CTStageText(coreplayer::CorePlayer& player, coreplayer::StageTextClient* client, bool multiline,
                StageViewSource stageView, host::SoftKeyboardController* keyboard = nullptr,
                bool panningEnabled = true);
    ~CTStageText() override;
    CTStageText(const CTStageText&) = delete;
    CTStageText& operator=(const CTStageText&) = delete;

    CTStageTextCntlr& controller() { return m_controller; }
    // The vertical device scale the font was last sized for.
    double scale() const { return m_scale; }

    void setDisableInteraction(bool disable) override { m_controller.setDisableInteraction(disable); }
    // The view as it shows, one of its points over a stage pixel of the
    // bitmap; false when the bitmap has no pixels or the view's face no file.
    bool drawViewPortToBitmapData(coreplayer::BitmapDataCore& bitmap) override;
    void setText(const std::u16string& text) override { m_controller.setText(text); }
    std::u16string getText() override { return m_controller.text(); }
    void setClearButtonMode(const std::string& mode) override { m_controller.setClearButton(mode); }
    void setFontFamily(std::optional<std::string> family) override;
    const std::optional<std::string>& getFontFamily() override { return m_fontFamily; }
    void setFontSize(int32_t size) override;
    int32_t getFontSize() override { return m_fontSize; }
    void setColor(uint32_t color) override;
    uint32_t getColor() override { return m_color; }
    void setBold(bool bold) override;
    bool getBold() override { return m_flags & kBold; }
    void setItalic(bool italic) override;
    bool getItalic() override { return m_flags & kItalic; }
    void setDisplayAsPassword(bool on) override { m_controller.setDisplayAsPassword(on); }
    bool getDisplayAsPassword() override { return m_controller.displayAsPassword(); }
    void setMaxChars(int32_t maxChars) override { m_maxChars = maxChars; }
    int32_t getMaxChars() override { return m_maxChars; }
    void setRestrict(std::optional<std::u16string> restrict) override;
    const std::optional<std::u16string>& getRestrict() override { return m_restrict; }
    void setReturnKeyLabel(int32_t code) override;
    int32_t getReturnKeyLabel() override { return m_returnKeyLabel; }
    void setTextAlign(int32_t code) override;
    int32_t getTextAlign() override { return m_textAlign; }
    void setSoftKeyboardType(int32_t code) override;
    int32_t getSoftKeyboardType() override { return m_softKeyboardType; }
    void setAutoCapitalize(int32_t code) override;
    int32_t getAutoCapitalize() override { return m_autoCapitalize; }
    void setLocale(const std::string& locale) override { m_locale = locale; }
    const std::string& getLocale() override { return m_locale; }
    void setMouseFocusChangePrevented(bool prevented) override { m_mouseFocusChangePrevented = prevented; }
    bool getMouseFocusChangePrevented() override { return m_mouseFocusChangePrevented; }
    void setStage(coreplayer::DisplayList& list) override;
    bool removeFromStage(coreplayer::DisplayList* list) override;
    bool getEditable() override { return m_controller.editable(); }
    void setEditable(bool editable) override { m_controller.setEditable(editable); }
    bool getAutoCorrect() override { return m_flags & kAutoCorrect; }
    void setAutoCorrect(bool on) override;
    bool getVisible() override { return m_flags & kVisible; }
    void setVisible(bool visible) override;
    void setViewPort(coreplayer::DisplayList* list, const coreplayer::SRECT* viewPort) override;
    void assignFocus() override { m_controller.beginEditing(); }
    void endEditing() override { m_controller.endEditing(); }
    void setSelection(int32_t anchor, int32_t active) override { m_controller.setSelection(anchor, active); }
    int32_t selectionAnchorIndex() override { return m_controller.selectionStartIndex(); }
    int32_t selectionActiveIndex() override { return m_controller.selectionEndIndex(); }

private:
    static constexpr uint32_t kAutoCorrect = 0x04;
    static constexpr uint32_t kBold = 0x20;
    static constexpr uint32_t kItalic = 0x40;
    static constexpr uint32_t kVisible = 0x80;

    // ---- What the controller asks and tells ---------------------------------------
    bool compatibilitySwitch(int32_t bit) override;
    bool keyboardActive() override;
    bool fullScreenWithoutInteraction() override;
    bool softKeyboardActivating() override;
    void didBeginEditing() override;
    void didEndEditing() override;
    void textDidChange() override;
    bool returnKeyPressed() override;
    void softKeyboardDidShow(const coreplayer::SRECT& keyboard) override;
    void softKeyboardDidHide(int32_t triggerType) override;
    void scrollRectIntoView(const host::ViewRect&, const host::ViewRect&) override {}
    bool isReorienting() override { return false; }
    double screenScale() override;

    // The body inside the player's entry guard, with the client; false when
    // it did not run.
    template <typename F>
    bool enter(F&& body);
    void setFlag(uint32_t flag, bool on);
    void updateFont();

    coreplayer::CorePlayer& m_player;
    coreplayer::StageTextClient* m_client;
    StageViewSource m_stageView;
    host::SoftKeyboardController* m_keyboard;
    CTStageTextCntlr m_controller;
    std::optional<std::u16string> m_restrict;
    std::optional<std::string> m_fontFamily;
    std::string m_locale;
    coreplayer::SRECT m_viewPort;
    double m_scale = 1.0;
    uint32_t m_flags = 0;
    int32_t m_maxChars = 0;
    int32_t m_softKeyboardType = 0;
    int32_t m_autoCapitalize = 0;
    int32_t m_returnKeyLabel = 0;
    int32_t m_textAlign = kAlignStart;
    int32_t m_fontSize = 0;
    uint32_t m_color = 0xff000000;
    bool m_mouseFocusChangePrevented = false;
};

} // namespace vyr
