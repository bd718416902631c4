#include "api/system/RemoteNotifierSubscribeOptionsObject.h"

#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/StringClass.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr const char* kStyles[] = {"alert", "sound", "badge"};

// The style the element names, as its constant text; null for none.
const char* styleNamed(razuvez::Atom element)
{
    if (!razuvez::isStringAtom(element))
        return nullptr;
    for (const char* style : kStyles) {
        if (razuvez::atomString(element)->equalsLatin1(style))
            return style;
    }
    return nullptr;
}

} // namespace

RemoteNotifierSubscribeOptionsObject::RemoteNotifierSubscribeOptionsObject(razuvez::DispatchTable* dispatchTable,
                                                                           razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

RemoteNotifierSubscribeOptionsObject::~RemoteNotifierSubscribeOptionsObject() { TVgc::GC::clearRCSlot(&m_styles); }

bool RemoteNotifierSubscribeOptionsObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_styles);
    return false;
}

razuvez::VmObject* RemoteNotifierSubscribeOptionsObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<RemoteNotifierSubscribeOptionsObject>(classObject);
}

std::optional<std::vector<std::string>> RemoteNotifierSubscribeOptionsObject::styles() const
{
    if (!m_styles)
        return std::nullopt;
    std::vector<std::string> texts;
    const uint32_t length = m_styles->getLength();
    for (uint32_t i = 0; i < length; ++i) {
        const razuvez::Atom element = m_styles->getByIndex(i);
        texts.emplace_back(razuvez::isStringAtom(element) ? razuvez::StringUtf8View(razuvez::atomString(element)).c_str()
                                                          : "");
    }
    return texts;
}

razuvez::VectorBaseObject* RemoteNotifierSubscribeOptionsObject::getNotificationStyles(
    RemoteNotifierSubscribeOptionsObject* self, razuvez::MethodEnv*)
{
    return self->m_styles;
}

// The kept styles are a vector of the main movie's String class, whoever
// sets them; the caller's own until the main movie has script.
razuvez::Toplevel* RemoteNotifierSubscribeOptionsObject::stylesToplevel(razuvez::MethodEnv* env)
{
    PlayerVmCore* core = PlayerToplevel::from(env->toplevel())->playerCore();
    ScriptPlayer* root = core->player()->rootScriptMovie();
    MovieScriptEnv* scriptEnv = root ? core->findMovieScriptEnv(&root->scriptSide()) : nullptr;
    return scriptEnv ? scriptEnv->toplevel() : env->toplevel();
}

void RemoteNotifierSubscribeOptionsObject::setNotificationStyles(RemoteNotifierSubscribeOptionsObject* self,
                                                                 razuvez::VectorBaseObject* styles,
                                                                 razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = stylesToplevel(env);
    auto* stringClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::StringClass::kClassId));
    razuvez::VectorBaseObject* kept = razuvez::VectorClass::of(toplevel)->newVector(stringClass, 0);
    const uint32_t length = styles ? styles->getLength() : 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (const char* style = styleNamed(styles->getByIndex(i)))
            kept->setByIndex(kept->getLength(), env->core()->internCString(style)->toAtom());
    }
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_styles, kept);
}

} // namespace coreplayer::api
