#pragma once

// The native part of a script TextField: an interactive display object
// whose node shows a classic text field. Its properties read and change the
// field's engine and its glyphs' render settings; lengths cross in pixels,
// which the engine keeps in twips. A field made with new shows the calling
// movie's script text record and starts dynamic, 100 by 100 pixels.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "api/display/InteractiveObjectObject.h"
#include "player/text/field/FieldImageHost.h"
#include "player/text/field/FieldScriptEvents.h"
#include "player/text/field/RichEditField.h"

namespace razuvez {
class ClassClosure;
class VmCore;
class MethodEnv;
class String;
}

namespace coreplayer {
class PlayerCodeContext;
class TextRenderSettings;
}

namespace coreplayer::api {

class StyleSheetObject;
class TextFormatObject;

class TextFieldObject : public InteractiveObjectObject, public FieldScriptEvents, public FieldImageHost {
public:
    using InteractiveObjectObject::InteractiveObjectObject;

    // The instance factory of TextField and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // After the base constructor: a field made with new gets a node of its
    // own; the node's field takes HTML, and its type gives the input flag.
    // A node whose record is no edit text makes the player abort with
    // InvalidSWFError 2136 and is left as it is.
    void bindFieldNode(razuvez::MethodEnv* env);

    // The field its node shows; null without a node or field.
    RichEditField* field() const;
    bool isInputText() const { return hasDisplayFlag(kInputText); }
    bool defaultTabEnabled() const override;

    // ---- The input method (TextFieldInput.cpp) ----------------------------------

    bool imeDispatchTextInput(const std::u16string& text) override;
    void imeUpdateComposition(const std::u16string& text, int32_t start, int32_t end) override;
    void imeConfirmComposition(const std::u16string& text, bool preserveSelection) override;
    bool imeGetTextBounds(int32_t start, int32_t end, SRECT& rect) override;
    bool imeGetSelection(int32_t& anchor, int32_t& active) override;
    bool imeIsVerticalLayout() override;
    bool imeGetCompositionRange(int32_t& start, int32_t& end, bool& attached) override;
    void imeSelectRange(int32_t anchor, int32_t active) override;
    bool imeGetTextInRange(int32_t start, int32_t end, std::u16string& text) override;

    // ---- The field's events ------------------------------------------------------
    // "change" and "scroll" carry their own pseudo-frames for the sampler.

    bool dispatchTextEvent(const char* type, bool bubbles, bool cancelable, const std::u16string& text) override;
    void dispatchEvent(const char* type, bool bubbles, bool cancelable) override;
    // Through the script methods of the same names; an error they raise is
    // dropped and answers none.
    std::optional<std::string> copyRichText() override;
    bool pasteRichText(const std::string& richText) override;

    // ---- Inline images (TextFieldImages.cpp) ----------------------------------------
    // Children of the field's node; a script error of their making is the
    // field's uncaught error and leaves no object.

    SObject* createImageFromClass(const std::string& className, const std::string& id, int32_t width,
                                  int32_t height) override;
    SObject* createImageLoader(const std::string& url, const std::string& id, bool checkPolicyFile) override;
    SObject* createImageHolder(int32_t width, int32_t height) override;
    void removeImageChild(SObject* child) override;

    // ---- Natives -------------------------------------------------------------------

    template <uint32_t Bit>
    static bool getFlag(TextFieldObject* self, razuvez::MethodEnv* env)
    {
        return (self->validField(env).flags() & Bit) != 0;
    }
    template <uint32_t Bit>
    static void setFlag(TextFieldObject* self, bool value, razuvez::MethodEnv* env)
    {
        self->applyFlag(Bit, value, env);
    }
    static bool getSelectable(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setSelectable(TextFieldObject* self, bool value, razuvez::MethodEnv* env);
    static bool getUseRichTextClipboard(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setUseRichTextClipboard(TextFieldObject* self, bool value, razuvez::MethodEnv* env);

    static bool getAlwaysShowSelection(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setAlwaysShowSelection(TextFieldObject* self, bool value, razuvez::MethodEnv* env);
    static razuvez::String* getAntiAliasType(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setAntiAliasType(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getAutoSize(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setAutoSize(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static uint32_t getBackgroundColor(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setBackgroundColor(TextFieldObject* self, uint32_t value, razuvez::MethodEnv* env);
    static uint32_t getBorderColor(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setBorderColor(TextFieldObject* self, uint32_t value, razuvez::MethodEnv* env);
    static int32_t getBottomScrollV(TextFieldObject* self, razuvez::MethodEnv* env);
    static int32_t getCaretIndex(TextFieldObject* self, razuvez::MethodEnv* env);
    static bool getCondenseWhite(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setCondenseWhite(TextFieldObject* self, bool value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getDefaultTextFormat(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setDefaultTextFormat(TextFieldObject* self, TextFormatObject* format, razuvez::MethodEnv* env);
    static razuvez::String* getGridFitType(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setGridFitType(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getHtmlText(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setHtmlText(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static int32_t getLength(TextFieldObject* self, razuvez::MethodEnv* env);
    static int32_t getMaxChars(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setMaxChars(TextFieldObject* self, int32_t value, razuvez::MethodEnv* env);
    static int32_t getMaxScrollH(TextFieldObject* self, razuvez::MethodEnv* env);
    static int32_t getMaxScrollV(TextFieldObject* self, razuvez::MethodEnv* env);
    static bool getMouseWheelEnabled(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setMouseWheelEnabled(TextFieldObject* self, bool value, razuvez::MethodEnv* env);
    static int32_t getNumLines(TextFieldObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getRestrict(TextFieldObject* self, razuvez::MethodEnv* env);
    // The sheet the field's styles come from; null for none.
    static razuvez::VmObject* getStyleSheet(TextFieldObject* self, razuvez::MethodEnv* env);
    // Null detaches; the field keeps the formats the sheet gave until its
    // text next changes.
    static void setStyleSheet(TextFieldObject* self, StyleSheetObject* value, razuvez::MethodEnv* env);
    static void setRestrict(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static int32_t getScrollH(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setScrollH(TextFieldObject* self, int32_t value, razuvez::MethodEnv* env);
    static int32_t getScrollV(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setScrollV(TextFieldObject* self, int32_t value, razuvez::MethodEnv* env);
    static int32_t getSelectionBeginIndex(TextFieldObject* self, razuvez::MethodEnv* env);
    static int32_t getSelectionEndIndex(TextFieldObject* self, razuvez::MethodEnv* env);
    static double getSharpness(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setSharpness(TextFieldObject* self, double value, razuvez::MethodEnv* env);
    static double getThickness(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setThickness(TextFieldObject* self, double value, razuvez::MethodEnv* env);
    static razuvez::String* getText(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setText(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static uint32_t getTextColor(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setTextColor(TextFieldObject* self, uint32_t value, razuvez::MethodEnv* env);
    static double getTextHeight(TextFieldObject* self, razuvez::MethodEnv* env);
    static double getTextWidth(TextFieldObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getTextInteractionMode(TextFieldObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getType(TextFieldObject* self, razuvez::MethodEnv* env);
    static void setType(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getRawText(TextFieldObject* self, razuvez::MethodEnv* env);

    // ---- Methods (TextFieldMethods.cpp) -------------------------------------------

    static razuvez::VmObject* getTextFormat(TextFieldObject* self, int32_t beginIndex, int32_t endIndex,
                                            razuvez::MethodEnv* env);
    static void setTextFormat(TextFieldObject* self, TextFormatObject* format, int32_t beginIndex, int32_t endIndex,
                              razuvez::MethodEnv* env);
    static razuvez::VmObject* getTextRuns(TextFieldObject* self, int32_t beginIndex, int32_t endIndex,
                                          razuvez::MethodEnv* env);
    static void replaceText(TextFieldObject* self, int32_t beginIndex, int32_t endIndex, razuvez::String* newText,
                            razuvez::MethodEnv* env);
    static void replaceSelectedText(TextFieldObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static int32_t getLineLength(TextFieldObject* self, int32_t lineIndex, razuvez::MethodEnv* env);
    static razuvez::VmObject* getLineMetrics(TextFieldObject* self, int32_t lineIndex, razuvez::MethodEnv* env);
    static int32_t getLineOffset(TextFieldObject* self, int32_t lineIndex, razuvez::MethodEnv* env);
    static razuvez::String* getLineText(TextFieldObject* self, int32_t lineIndex, razuvez::MethodEnv* env);
    static int32_t getLineIndexOfChar(TextFieldObject* self, int32_t charIndex, razuvez::MethodEnv* env);
    static int32_t getFirstCharInParagraph(TextFieldObject* self, int32_t charIndex, razuvez::MethodEnv* env);
    static int32_t getParagraphLength(TextFieldObject* self, int32_t charIndex, razuvez::MethodEnv* env);
    static razuvez::Atom getCharBoundaries(TextFieldObject* self, int32_t charIndex, razuvez::MethodEnv* env);
    static int32_t getCharIndexAtPoint(TextFieldObject* self, double x, double y, razuvez::MethodEnv* env);
    static int32_t getCharIndexNearestPoint(TextFieldObject* self, double x, double y, razuvez::MethodEnv* env);
    static int32_t getLineIndexAtPoint(TextFieldObject* self, double x, double y, razuvez::MethodEnv* env);
    static void setSelection(TextFieldObject* self, int32_t beginIndex, int32_t endIndex, razuvez::MethodEnv* env);
    static razuvez::Atom getImageReference(TextFieldObject* self, razuvez::String* id, razuvez::MethodEnv* env);
    static bool isFontCompatible(razuvez::VmObject* classObject, razuvez::String* fontName, razuvez::String* fontStyle,
                                 razuvez::MethodEnv* env);

private:
    // The field; IllegalOperationError 2037 for an object whose construction
    // could make no field, rather than a read through a null field.
    RichEditField& validField(razuvez::MethodEnv* env) const;
    void markDirty();
    bool hasFocus() const;
    void applyFlag(uint32_t bit, bool value, razuvez::MethodEnv* env);
    void importText(razuvez::String* value, bool asHtml, razuvez::MethodEnv* env);
    double twipsToPixels(RichEditField& field, int32_t twips) const;
    int32_t pixelsToTwips(RichEditField& field, int32_t pixels) const;
    TextRenderSettings* renderSettings(razuvez::MethodEnv* env);
    // The view's text input follows an input field that has the focus.
    void followTextInput(bool input);
    // The characters a format method's two indexes name; RangeError 2006
    // for indexes outside the text (-1 for both: all of it).
    bool formatRange(RichEditField& shown, int32_t begin, int32_t end, int64_t& first, int64_t& last,
                     razuvez::MethodEnv* env);
    // The field's display list shows in a window that is not the main one.
    bool inOtherWindow() const;
    // The field is in another window, has the focus or always shows its
    // selection.
    bool showsSelectionLive() const;
    // A selection script asks for: remembered for the focus unless the
    // field shows its selection now.
    void selectRange(int32_t beginIndex, int32_t endIndex, razuvez::VmCore* core);
    // The field of the node that has its display list's focus; null when
    // that is no text field.
    RichEditField* activeImeField() const;
    void markFocusDirty();
    // The work runs in the running code's context, else in the field's
    // movie's; false when there is neither.
    bool inImageContext(const std::function<void(PlayerCodeContext*)>& work);
    razuvez::VmObject* constructApiObject(uint32_t classId, std::initializer_list<razuvez::Atom> arguments);
    razuvez::Atom callMethod(razuvez::VmObject* target, const char* name, std::initializer_list<razuvez::Atom> arguments);
    void nameImageObject(razuvez::VmObject* object, const std::string& id);
    void addImageChild(razuvez::VmObject* child);
};

} // namespace coreplayer::api
