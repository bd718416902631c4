#include "api/text/StageTextObject.h"

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <utility>

#include "api/ApiIndices.h"
#include "api/display/InteractiveObjectObject.h"
#include "api/display/StageObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/events/EventRaising.h"
#include "api/events/InputEventRaising.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/StageTextImplObject.h"
#include "api/text/StageTextInitOptionsObject.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/view/View.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

// The script texts of a string property's codes.
struct CodeText {
    const char* text;
    int32_t code;
};

constexpr CodeText kReturnKeyLabels[] = {{"default", PlatformStageText::kReturnDefault},
                                         {"done", PlatformStageText::kReturnDone},
                                         {"go", PlatformStageText::kReturnGo},
                                         {"next", PlatformStageText::kReturnNext},
                                         {"search", PlatformStageText::kReturnSearch}};
constexpr CodeText kTextAligns[] = {{"left", PlatformStageText::kAlignLeft},       {"right", PlatformStageText::kAlignRight},
                                    {"center", PlatformStageText::kAlignCenter},   {"justify", PlatformStageText::kAlignJustify},
                                    {"start", PlatformStageText::kAlignStart},     {"end", PlatformStageText::kAlignEnd}};
constexpr CodeText kSoftKeyboardTypes[] = {
    {"default", PlatformStageText::kKeyboardDefault}, {"punctuation", PlatformStageText::kPunctuation},
    {"url", PlatformStageText::kUrl},                 {"number", PlatformStageText::kNumber},
    {"contact", PlatformStageText::kContact},         {"email", PlatformStageText::kEmail}};
constexpr CodeText kAutoCapitalizes[] = {{"none", PlatformStageText::kCapitalizeNone},
                                         {"word", PlatformStageText::kWord},
                                         {"sentence", PlatformStageText::kSentence},
                                         {"all", PlatformStageText::kAll}};
constexpr CodeText kWeights[] = {{"normal", 0}, {"bold", 1}};
constexpr CodeText kPostures[] = {{"normal", 0}, {"italic", 1}};

// ArgumentError 2008 naming the property, before anything changes.
template <size_t N>
int32_t parseCode(const CodeText (&table)[N], razuvez::String* value, const char* property, razuvez::MethodEnv* env)
{
    if (value) {
        const razuvez::StringUtf8View text(value);
        for (const CodeText& row : table) {
            if (std::strcmp(text.c_str(), row.text) == 0)
                return row.code;
        }
    }
    env->toplevel()->throwArgumentErrorCString(StageTextObject::kErrNotAccepted, property);
}

// A code the table lacks reads as the table's first text.
template <size_t N>
razuvez::String* codeText(const CodeText (&table)[N], int32_t code, razuvez::MethodEnv* env)
{
    for (const CodeText& row : table) {
        if (row.code == code)
            return env->core()->internCString(row.text);
    }
    return env->core()->internCString(table[0].text);
}

std::string utf8Of(razuvez::String* value)
{
    const razuvez::StringUtf8View text(value);
    return std::string(text.c_str(), size_t(text.length()));
}

std::u16string utf16Of(razuvez::String* value)
{
    const razuvez::StringUtf16View units(value);
    return std::u16string(units.c_str(), size_t(units.length()));
}

razuvez::String* newUtf16(razuvez::MethodEnv* env, const std::u16string& text)
{
    return env->core()->newStringFromUtf16(text.data(), int32_t(text.size()));
}

razuvez::String* newUtf8(razuvez::MethodEnv* env, const std::string& text)
{
    return env->core()->newStringFromUtf8(text.data(), int32_t(text.size()));
}

} // namespace

StageTextObject::StageTextObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

// The view keeps this object only while on a stage, so the collector finds
// it off stage: the control goes without touching the view, which may go
// in the same sweep.
StageTextObject::~StageTextObject()
{
    m_control.reset();
    m_view = nullptr;
    m_viewPortX = m_viewPortY = m_viewPortRight = m_viewPortBottom = kUnset;
    m_multiline = false;
}

razuvez::VmObject* StageTextObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::Toplevel* toplevel = classObject->toplevel();
    CorePlayer* player = PlayerToplevel::from(toplevel)->playerCore()->player();
    if (player->isWorkerPlayer())
        toplevel->throwIllegalOperationError(kErrNotInContext);
    auto* made = newNative<StageTextObject>(classObject);
    made->m_player = player;
    return made;
}

bool StageTextObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_view);
    return false;
}

razuvez::String* StageTextObject::intern(const char* text) const { return toplevel()->core()->internCString(text); }

PlatformStageText& StageTextObject::guarded(razuvez::MethodEnv* env)
{
    if (!m_control)
        env->toplevel()->throwError(kErrDisposed);
    return *m_control;
}

StageObject* StageTextObject::currentStage(razuvez::MethodEnv* env) const
{
    if (!m_view)
        return nullptr;
    razuvez::CompiledFrame frame(env);
    const razuvez::Atom stage = frame.getProperty(frame.publicName("stage"), m_view->toAtom());
    return razuvez::isNullOrUndefined(stage) ? nullptr : static_cast<StageObject*>(razuvez::atomObject(stage));
}

SRECT StageTextObject::viewPortRect() const
{
    if (m_viewPortX == kUnset || m_viewPortY == kUnset || m_viewPortRight == kUnset || m_viewPortBottom == kUnset)
        return SRECT{0, 0, 0, 0};
    return SRECT{int32_t(std::trunc(m_viewPortX)), int32_t(std::trunc(m_viewPortRight)),
                 int32_t(std::trunc(m_viewPortY)), int32_t(std::trunc(m_viewPortBottom))};
}

// ---- Natives --------------------------------------------------------------------------

void StageTextObject::init(StageTextObject* self, StageTextInitOptionsObject* options, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    razuvez::VmObject* implClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_StageTextImpl);
    razuvez::Atom argv[1] = {implClass->toAtom()};
    auto* view = static_cast<StageTextImplObject*>(razuvez::atomObject(implClass->construct(0, argv)));
    TVgc::GC::writeBarrier(self->gc(), self, &self->m_view, view);
    view->setStageText(self);
    razuvez::CompiledFrame frame(env);
    frame.setProperty(frame.publicName("width"), view->toAtom(), razuvez::intAtom(0));
    frame.setProperty(frame.publicName("height"), view->toAtom(), razuvez::intAtom(0));
    self->m_multiline = options && options->multiline();
    if (ComponentFactory* factory = self->m_player->componentFactory())
        self->m_control = factory->createStageText(*self->m_player, &self->m_client, self->m_multiline);
    PlatformStageText& control = self->guarded(env);
    control.setLocale("en");
    control.setFontSize(12);
    control.setEditable(true);
    InteractiveObjectObject::setNeedsSoftKeyboard(view, true, env);
}

void StageTextObject::leaveStage(StageObject* stage, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // A script error of the listener's removal does not keep the view on.
    razuvez::TryFrame guard;
    guard.enter(env->core());
    if (setjmp(guard.jmpbuf()) == 0) {
        frame.callProperty(frame.publicName("removeFullScreenListeners"), m_view->toAtom());
        guard.leave();
    } else {
        guard.resumeInCatch();
        guard.leave();
    }
    if (m_control->removeFromStage(stage->displayList())) {
        razuvez::CompiledFrame made(env);
        stage->setSoftKeyboardRect(razuvez::atomObject(RectangleObject::construct(made, 0, 0, 0, 0)));
    }
    frame.callProperty(frame.publicName("removeChild"), stage->toAtom(), m_view->toAtom());
}

void StageTextObject::setStage(StageTextObject* self, StageObject* stage, razuvez::MethodEnv* env)
{
    PlatformStageText& control = self->guarded(env);
    StageObject* current = self->currentStage(env);
    if (stage == current)
        return;
    if (current) {
        self->leaveStage(current, env);
        if (!stage) {
            self->m_view->setStageText(nullptr);
            return;
        }
    }
    self->m_view->setStageText(self);
    razuvez::CompiledFrame frame(env);
    // addChild marks the stage's child list changed.
    frame.callProperty(frame.publicName("addChild"), stage->toAtom(), self->m_view->toAtom());
    if (DisplayList* list = stage->displayList())
        control.setStage(*list);
    razuvez::TryFrame guard;
    guard.enter(env->core());
    if (setjmp(guard.jmpbuf()) == 0) {
        frame.callProperty(frame.publicName("addFullScreenListeners"), self->m_view->toAtom());
        guard.leave();
    } else {
        guard.resumeInCatch();
        guard.leave();
    }
}

razuvez::Atom StageTextObject::getStage(StageTextObject* self, razuvez::MethodEnv* env)
{
    StageObject* stage = self->currentStage(env);
    return stage ? stage->toAtom() : razuvez::nullObjectAtom;
}

void StageTextObject::detach(razuvez::MethodEnv* env)
{
    if (StageObject* stage = currentStage(env))
        leaveStage(stage, env);
    m_control.reset();
    if (m_view)
        m_view->setStageText(nullptr);
    m_view = nullptr;
}

void StageTextObject::dispose(StageTextObject* self, razuvez::MethodEnv* env)
{
    self->guarded(env);
    self->detach(env);
}

bool StageTextObject::getEditable(StageTextObject* self, razuvez::MethodEnv* env)
{
    return self->guarded(env).getEditable();
}

void StageTextObject::setEditable(StageTextObject* self, bool value, razuvez::MethodEnv* env)
{
    self->guarded(env).setEditable(value);
    InteractiveObjectObject::setNeedsSoftKeyboard(self->m_view, value, env);
}

razuvez::String* StageTextObject::getText(StageTextObject* self, razuvez::MethodEnv* env)
{
    return newUtf16(env, self->guarded(env).getText());
}

void StageTextObject::setText(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    self->guarded(env).setText(value ? utf16Of(value) : std::u16string());
}

void StageTextObject::setClearButtonMode(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    if (VyrRuntime::instance().applicationSwfVersion() < kClearButtonVersion)
        return;
    self->guarded(env).setClearButtonMode(value ? utf8Of(value) : std::string());
}

razuvez::String* StageTextObject::getFontFamily(StageTextObject* self, razuvez::MethodEnv* env)
{
    const std::optional<std::string>& family = self->guarded(env).getFontFamily();
    return family ? newUtf8(env, *family) : nullptr;
}

void StageTextObject::setFontFamily(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    self->guarded(env).setFontFamily(value ? std::optional<std::string>(utf8Of(value)) : std::nullopt);
}

int32_t StageTextObject::getFontSize(StageTextObject* self, razuvez::MethodEnv* env)
{
    return self->guarded(env).getFontSize();
}

void StageTextObject::setFontSize(StageTextObject* self, int32_t value, razuvez::MethodEnv* env)
{
    self->guarded(env).setFontSize(value);
}

uint32_t StageTextObject::getColor(StageTextObject* self, razuvez::MethodEnv* env)
{
    return self->guarded(env).getColor() & 0xffffff;
}

void StageTextObject::setColor(StageTextObject* self, uint32_t value, razuvez::MethodEnv* env)
{
    self->guarded(env).setColor(value | 0xff000000u);
}

razuvez::String* StageTextObject::getFontWeight(StageTextObject* self, razuvez::MethodEnv* env)
{
    return codeText(kWeights, self->guarded(env).getBold() ? 1 : 0, env);
}

void StageTextObject::setFontWeight(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    PlatformStageText& control = self->guarded(env);
    control.setBold(parseCode(kWeights, value, "fontWeight", env) == 1);
}

razuvez::String* StageTextObject::getFontPosture(StageTextObject* self, razuvez::MethodEnv* env)
{
    return codeText(kPostures, self->guarded(env).getItalic() ? 1 : 0, env);
}

void StageTextObject::setFontPosture(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    PlatformStageText& control = self->guarded(env);
    control.setItalic(parseCode(kPostures, value, "fontPosture", env) == 1);
}

bool StageTextObject::getDisplayAsPassword(StageTextObject* self, razuvez::MethodEnv* env)
{
    return self->guarded(env).getDisplayAsPassword();
}

void StageTextObject::setDisplayAsPassword(StageTextObject* self, bool value, razuvez::MethodEnv* env)
{
    self->guarded(env).setDisplayAsPassword(value);
}

int32_t StageTextObject::getMaxChars(StageTextObject* self, razuvez::MethodEnv* env)
{
    return self->guarded(env).getMaxChars();
}

void StageTextObject::setMaxChars(StageTextObject* self, int32_t value, razuvez::MethodEnv* env)
{
    self->guarded(env).setMaxChars(value);
}

bool StageTextObject::getMultiline(StageTextObject* self, razuvez::MethodEnv*) { return self->m_multiline; }

razuvez::String* StageTextObject::getRestrict(StageTextObject* self, razuvez::MethodEnv* env)
{
    const std::optional<std::u16string>& restrict = self->guarded(env).getRestrict();
    return restrict ? newUtf16(env, *restrict) : nullptr;
}

void StageTextObject::setRestrict(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    self->guarded(env).setRestrict(value ? std::optional<std::u16string>(utf16Of(value)) : std::nullopt);
}

razuvez::String* StageTextObject::getReturnKeyLabel(StageTextObject* self, razuvez::MethodEnv* env)
{
    return codeText(kReturnKeyLabels, self->guarded(env).getReturnKeyLabel(), env);
}

void StageTextObject::setReturnKeyLabel(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    PlatformStageText& control = self->guarded(env);
    control.setReturnKeyLabel(parseCode(kReturnKeyLabels, value, "returnKeyLabel", env));
}

razuvez::String* StageTextObject::getTextAlign(StageTextObject* self, razuvez::MethodEnv* env)
{
    const int32_t code = self->guarded(env).getTextAlign();
    return codeText(kTextAligns, code >= 0 && code <= PlatformStageText::kAlignEnd ? code : PlatformStageText::kAlignStart,
                    env);
}

void StageTextObject::setTextAlign(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    PlatformStageText& control = self->guarded(env);
    control.setTextAlign(parseCode(kTextAligns, value, "textAlign", env));
}

razuvez::String* StageTextObject::getSoftKeyboardType(StageTextObject* self, razuvez::MethodEnv* env)
{
    return codeText(kSoftKeyboardTypes, self->guarded(env).getSoftKeyboardType(), env);
}

void StageTextObject::setSoftKeyboardType(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    PlatformStageText& control = self->guarded(env);
    control.setSoftKeyboardType(parseCode(kSoftKeyboardTypes, value, "softKeyboardType", env));
}

razuvez::String* StageTextObject::getAutoCapitalize(StageTextObject* self, razuvez::MethodEnv* env)
{
    return codeText(kAutoCapitalizes, self->guarded(env).getAutoCapitalize(), env);
}

void StageTextObject::setAutoCapitalize(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    PlatformStageText& control = self->guarded(env);
    control.setAutoCapitalize(parseCode(kAutoCapitalizes, value, "autoCapitalize", env));
}

bool StageTextObject::getAutoCorrect(StageTextObject* self, razuvez::MethodEnv* env)
{
    return self->guarded(env).getAutoCorrect();
}

void StageTextObject::setAutoCorrect(StageTextObject* self, bool value, razuvez::MethodEnv* env)
{
    self->guarded(env).setAutoCorrect(value);
}

razuvez::String* StageTextObject::getLocale(StageTextObject* self, razuvez::MethodEnv* env)
{
    return newUtf8(env, self->guarded(env).getLocale());
}

void StageTextObject::setLocale(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    self->guarded(env).setLocale(value ? utf8Of(value) : std::string());
}

void StageTextObject::assignFocus(StageTextObject* self, razuvez::MethodEnv* env)
{
    PlatformStageText& control = self->guarded(env);
    if (!control.getEditable())
        return;
    StageObject* stage = self->currentStage(env);
    if (!stage)
        return;
    StageObject::assignFocusTo(stage, self->m_view, nullptr, env);
    control.assignFocus();
}

void StageTextObject::selectRange(StageTextObject* self, int32_t anchor, int32_t active, razuvez::MethodEnv* env)
{
    self->guarded(env).setSelection(anchor, active);
}

int32_t StageTextObject::getSelectionAnchorIndex(StageTextObject* self, razuvez::MethodEnv* env)
{
    return self->guarded(env).selectionAnchorIndex();
}

int32_t StageTextObject::getSelectionActiveIndex(StageTextObject* self, razuvez::MethodEnv* env)
{
    return self->guarded(env).selectionActiveIndex();
}

razuvez::Atom StageTextObject::getViewPort(StageTextObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (self->m_viewPortX == kUnset || self->m_viewPortY == kUnset || self->m_viewPortRight == kUnset
        || self->m_viewPortBottom == kUnset)
        return RectangleObject::construct(frame, 0, 0, 0, 0);
    return RectangleObject::construct(frame, self->m_viewPortX, self->m_viewPortY,
                                      self->m_viewPortRight - self->m_viewPortX,
                                      self->m_viewPortBottom - self->m_viewPortY);
}

void StageTextObject::setViewPort(StageTextObject* self, RectangleObject* rect, razuvez::MethodEnv* env)
{
    PlatformStageText& control = self->guarded(env);
    requireArgument(rect, "rect", env);
    razuvez::Toplevel* toplevel = env->toplevel();
    const double x = rect->x(), y = rect->y(), width = rect->width(), height = rect->height();
    for (const double value : {x, y, width, height}) {
        if (!std::isfinite(value))
            toplevel->throwArgumentError(kErrInvalidArgument);
    }
    if (y > 8191 || x < -8192 || x > 8191 || y < -8192 || x + width > 8191 || y + height > 8191)
        toplevel->throwArgumentError(kErrOutOfBounds);
    const double right = x + width, bottom = y + height;
    if (x == kUnset || y == kUnset || right == kUnset || bottom == kUnset || y > bottom || x > right)
        toplevel->throwArgumentError(kErrInvalidArgument);
    if (x == self->m_viewPortX && y == self->m_viewPortY && right == self->m_viewPortRight
        && bottom == self->m_viewPortBottom)
        return;
    self->m_viewPortX = x;
    self->m_viewPortY = y;
    self->m_viewPortRight = right;
    self->m_viewPortBottom = bottom;
    const SRECT port = self->viewPortRect();
    StageObject* stage = self->currentStage(env);
    control.setViewPort(stage ? stage->displayList() : nullptr, &port);
}

bool StageTextObject::getVisible(StageTextObject* self, razuvez::MethodEnv* env)
{
    return self->guarded(env).getVisible();
}

void StageTextObject::setVisible(StageTextObject* self, bool value, razuvez::MethodEnv* env)
{
    self->guarded(env).setVisible(value);
}

void StageTextObject::drawViewPortToBitmapData(StageTextObject* self, BitmapDataObject* bitmap,
                                               razuvez::MethodEnv* env)
{
    requireArgument(bitmap, "bitmap", env);
    PlatformStageText& control = self->guarded(env);
    const BitmapDataCore& shown = bitmap->validCore(env);
    const double w = shown.getWidth(), h = shown.getHeight();
    const double vw = self->m_viewPortRight == kUnset ? 0 : self->m_viewPortRight - self->m_viewPortX;
    const double vh = self->m_viewPortBottom == kUnset ? 0 : self->m_viewPortBottom - self->m_viewPortY;
    bool accepted = w == vw && h == vh;
    if (!accepted) {
        if (StageObject* stage = self->currentStage(env)) {
            const double s = StageObject::getContentsScaleFactor(stage, env);
            accepted = w == vw * s && h == vh * s;
        }
    }
    if (!accepted)
        env->toplevel()->throwArgumentError(kErrInvalidArgument);
    control.drawViewPortToBitmapData(bitmap->writableCore(env));
}

void StageTextObject::mouseFocusChangePrevented(bool prevented)
{
    if (m_control)
        m_control->setMouseFocusChangePrevented(prevented);
}

// ---- What the hidden sprite forwards --------------------------------------------------

void StageTextObject::nativeFocusOut()
{
    if (m_control)
        m_control->endEditing();
    InputEventRaising::dispatchFocusEvent(this, intern("focusOut"), false, false, nullptr, 0, nullptr);
}

void StageTextObject::softKeyboardDeactivate(razuvez::String* trigger)
{
    m_client.onSoftKeyboardDeactivate(trigger ? razuvez::StringUtf8View(trigger).c_str() : nullptr);
}

void StageTextObject::displayStateChanged(razuvez::MethodEnv* env)
{
    StageObject* stage = currentStage(env);
    if (!m_control || !stage)
        return;
    DisplayList* list = stage->displayList();
    View* view = list ? m_player->windowView(list) : nullptr;
    m_control->setDisableInteraction(view && view->isFullScreen() && !view->isFullScreenInteractive());
}

// ---- What the control tells ---------------------------------------------------------

namespace {

// The body in the StageText's own code, as a method of its class; a script
// error it raises is reported as uncaught.
template <typename F>
void inOwnCode(StageTextObject* owner, F&& body)
{
    PlayerToplevel* own = PlayerToplevel::from(owner->toplevel());
    PlayerVmCore* core = own->playerCore();
    CodeContextScope scope(core, own->codeContext());
    razuvez::MethodEnv* env = ownMethodEnv(own, classes::zephyl_text_StageText, methods::zephyl_text_StageText_dispose);
    razuvez::TryFrame guard;
    guard.enter(core);
    if (setjmp(guard.jmpbuf()) == 0) {
        body(env);
        guard.leave();
    } else {
        razuvez::ExceptionRecord* raised = core->currentException();
        guard.resumeInCatch();
        guard.leave();
        core->reportUncaughtError(raised, own);
    }
}

} // namespace

void StageTextObject::setStageKeyboardRect(double x, double y, double width, double height)
{
    inOwnCode(this, [&](razuvez::MethodEnv* env) {
        if (StageObject* stage = currentStage(env)) {
            razuvez::CompiledFrame frame(env);
            stage->setSoftKeyboardRect(razuvez::atomObject(RectangleObject::construct(frame, x, y, width, height)));
        }
    });
}

void StageTextObject::Client::onFocusIn(bool began)
{
    if (!began)
        return;
    StageTextObject* owner = m_owner;
    inOwnCode(owner, [&](razuvez::MethodEnv* env) {
        StageObject* stage = owner->currentStage(env);
        DisplayList* list = stage ? stage->displayList() : nullptr;
        if (!list || list->focusNode() == owner->m_view->displayNode())
            return;
        razuvez::CompiledFrame frame(env);
        frame.setProperty(frame.publicName("softKeyboardInputAreaOfInterest"), owner->m_view->toAtom(),
                          getViewPort(owner, env));
        StageObject::setFocus(stage, owner->m_view, env);
    });
    InputEventRaising::dispatchFocusEvent(owner, owner->intern("focusIn"), false, false, nullptr, 0, nullptr);
}

void StageTextObject::Client::onChange()
{
    EventRaising::dispatchSimpleEvent(m_owner, m_owner->intern("change"), false, false);
}

bool StageTextObject::Client::onSoftKeyboardActivating()
{
    m_owner->setStageKeyboardRect(0, 0, 0, 0);
    return InputEventRaising::dispatchSoftKeyboardEvent(m_owner, m_owner->intern("softKeyboardActivating"), false,
                                                        true, nullptr, m_owner->intern("contentTriggered"));
}

void StageTextObject::Client::onSoftKeyboardActivate(const SRECT& keyboard)
{
    m_owner->setStageKeyboardRect(keyboard.xmin, keyboard.ymin, double(keyboard.xmax) - keyboard.xmin,
                                  double(keyboard.ymax) - keyboard.ymin);
    InputEventRaising::dispatchSoftKeyboardEvent(m_owner, m_owner->intern("softKeyboardActivate"), false, false,
                                                 nullptr, m_owner->intern("contentTriggered"));
}

void StageTextObject::Client::onSoftKeyboardDeactivate(const char* triggerType)
{
    m_owner->setStageKeyboardRect(0, 0, 0, 0);
    InputEventRaising::dispatchSoftKeyboardEvent(m_owner, m_owner->intern("softKeyboardDeactivate"), false, false,
                                                 nullptr,
                                                 m_owner->intern(triggerType ? triggerType : "contentTriggered"));
}

bool StageTextObject::Client::onKeyEvent(uint32_t key, bool down)
{
    constexpr uint32_t kEnter = 13;
    constexpr uint32_t kStandardLocation = 0;
    const uint32_t charCode = key == kEnter ? kEnter : 0;
    bool dispatched = false;
    return InputEventRaising::dispatchKeyboardEvent(m_owner, m_owner->intern(down ? "keyDown" : "keyUp"), false, down,
                                                    charCode, key, kStandardLocation, &dispatched);
}

void StageTextObject::Client::onComplete()
{
    EventRaising::dispatchSimpleEvent(m_owner, m_owner->intern("complete"), false, false);
}

} // namespace coreplayer::api
