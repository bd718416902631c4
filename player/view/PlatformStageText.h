#pragma once

// The native text input control a script StageText owns, as the player
// reaches it on every platform: the properties script sets and reads (the
// control keeps those its platform view does not report back), its place
// over a stage, the viewport in stage pixels that it maps onto its native
// frame, and drawing what it shows into a bitmap. What the user does in it
// comes back through the StageTextClient, on the main thread and inside
// the player's entry guard.

#include <cstdint>
#include <optional>
#include <string>

#include "player/geom/SRect.h"

namespace coreplayer {

class BitmapDataCore;
class DisplayList;

class StageTextClient {
public:
    // The control began (true) or ended (false) editing.
    virtual void onFocusIn(bool began) = 0;
    // The user changed the text.
    virtual void onChange() = 0;
    // The keyboard is about to come up; true when script prevented it.
    virtual bool onSoftKeyboardActivating() = 0;
    // The keyboard is up, in device pixels of the stage view.
    virtual void onSoftKeyboardActivate(const SRECT& keyboard) = 0;
    // The keyboard went down: "userTriggered" or "contentTriggered".
    virtual void onSoftKeyboardDeactivate(const char* triggerType) = 0;
    // A key of the control's own (its Return key, 13, a key without a
    // character); true when a listener prevented it.
    virtual bool onKeyEvent(uint32_t key, bool down) = 0;
    // The viewport reached the native view.
    virtual void onComplete() = 0;

protected:
    ~StageTextClient() = default;
};

class PlatformStageText {
public:
    // The script codes of the string properties.
    enum ReturnKeyLabel : int32_t { kReturnDefault, kReturnDone, kReturnGo, kReturnNext, kReturnSearch };
    enum TextAlign : int32_t { kAlignLeft, kAlignRight, kAlignCenter, kAlignJustify, kAlignStart, kAlignEnd };
    enum SoftKeyboardType : int32_t { kKeyboardDefault, kPunctuation, kUrl, kNumber, kContact, kEmail };
    enum AutoCapitalize : int32_t { kCapitalizeNone, kWord, kSentence, kAll };

    virtual ~PlatformStageText() = default;

    virtual void setDisableInteraction(bool disable) = 0;
    // The bitmap has the viewport's size, in stage pixels or scaled by the
    // stage's content scale; false when nothing was drawn.
    virtual bool drawViewPortToBitmapData(BitmapDataCore& bitmap) = 0;
    virtual void setText(const std::u16string& text) = 0;
    virtual std::u16string getText() = 0;
    // The mode's text as script gave it; nothing is kept.
    virtual void setClearButtonMode(const std::string& mode) = 0;
    // None until a family is set.
    virtual void setFontFamily(std::optional<std::string> family) = 0;
    virtual const std::optional<std::string>& getFontFamily() = 0;
    virtual void setFontSize(int32_t size) = 0;
    virtual int32_t getFontSize() = 0;
    // ARGB.
    virtual void setColor(uint32_t color) = 0;
    virtual uint32_t getColor() = 0;
    virtual void setBold(bool bold) = 0;
    virtual bool getBold() = 0;
    virtual void setItalic(bool italic) = 0;
    virtual bool getItalic() = 0;
    virtual void setDisplayAsPassword(bool on) = 0;
    virtual bool getDisplayAsPassword() = 0;
    // Zero or below: no limit.
    virtual void setMaxChars(int32_t maxChars) = 0;
    virtual int32_t getMaxChars() = 0;
    // None lifts the restriction.
    virtual void setRestrict(std::optional<std::u16string> restrict) = 0;
    virtual const std::optional<std::u16string>& getRestrict() = 0;
    virtual void setReturnKeyLabel(int32_t code) = 0;
    virtual int32_t getReturnKeyLabel() = 0;
    virtual void setTextAlign(int32_t code) = 0;
    virtual int32_t getTextAlign() = 0;
    virtual void setSoftKeyboardType(int32_t code) = 0;
    virtual int32_t getSoftKeyboardType() = 0;
    virtual void setAutoCapitalize(int32_t code) = 0;
    virtual int32_t getAutoCapitalize() = 0;
    virtual void setLocale(const std::string& locale) = 0;
    virtual const std::string& getLocale() = 0;
    virtual void setMouseFocusChangePrevented(bool prevented) = 0;
    virtual bool getMouseFocusChangePrevented() = 0;
    // The native view goes over the stage view of the list's stage and
    // takes the saved viewport again.
    virtual void setStage(DisplayList& list) = 0;
    // The native view leaves its stage; true when the stage's keyboard
    // rectangle is to be emptied with it.
    virtual bool removeFromStage(DisplayList* list) = 0;
    virtual bool getEditable() = 0;
    virtual void setEditable(bool editable) = 0;
    virtual bool getAutoCorrect() = 0;
    virtual void setAutoCorrect(bool on) = 0;
    virtual bool getVisible() = 0;
    virtual void setVisible(bool visible) = 0;
    // The viewport in stage pixels, kept for the next stage; with a list it
    // is mapped onto the stage view and the client hears "complete".
    virtual void setViewPort(DisplayList* list, const SRECT* viewPort) = 0;
    virtual void assignFocus() = 0;
    virtual void endEditing() = 0;
    virtual void setSelection(int32_t anchor, int32_t active) = 0;
    virtual int32_t selectionAnchorIndex() = 0;
    virtual int32_t selectionActiveIndex() = 0;
};

} // namespace coreplayer
