#include "api/display/StaticTextObject.h"

#include <string>

#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kFirstVersionWithLineFeeds = 10;
constexpr int32_t kWholeText = 0x7fffffff;

} // namespace

razuvez::VmObject* StaticTextObject::createInstance(razuvez::ClassClosure* classObject)
{
    if (!static_cast<PlayerVmCore*>(classObject->core())->constructingObject())
        razuvez::ClassClosure::refuseInstanceFactory(classObject);
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        StaticTextObject(table, classObject->prototype());
}

razuvez::String* StaticTextObject::getText(StaticTextObject* self, razuvez::MethodEnv* env)
{
    const SObject* node = self->displayNode();
    if (!node)
        return nullptr;
    const char16_t* separator = node->getSwfVersion() >= kFirstVersionWithLineFeeds ? u"\n" : nullptr;
    std::u16string text;
    if (!node->getStaticText(0, kWholeText, separator, text, nullptr))
        return nullptr;
    return env->core()->newStringFromUtf16(text.data(), int32_t(text.size()));
}

} // namespace coreplayer::api
