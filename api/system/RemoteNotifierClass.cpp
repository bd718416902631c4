#include "api/system/RemoteNotifierClass.h"

#include <string>
#include <vector>

#include "api/library/CallerSupport.h"
#include "api/system/RemoteNotifierObject.h"
#include "player/core/player/CorePlayer.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/StringClass.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

RemoteNotifierClass::RemoteNotifierClass(razuvez::DispatchTable* classTable) : ClassClosure(classTable) {}

RemoteNotifierClass::~RemoteNotifierClass() { TVgc::GC::clearRCSlot(&m_supportedStyles); }

bool RemoteNotifierClass::gcTrace(TVgc::GC* gc, size_t cursor)
{
    ClassClosure::gcTrace(gc, cursor);
    gc->markReference(m_supportedStyles);
    return false;
}

razuvez::ClassClosure* RemoteNotifierClass::createClass(razuvez::DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&RemoteNotifierObject::createInstance);
    const razuvez::Traits* classTraits = classTable->traits();
    auto* classObject = new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - sizeof(RemoteNotifierClass))
        RemoteNotifierClass(classTable);
    classObject->createPrototype();
    return classObject;
}

razuvez::VectorBaseObject* RemoteNotifierClass::supportedNotificationStyles(RemoteNotifierClass* self,
                                                                            razuvez::MethodEnv* env)
{
    if (self->m_supportedStyles)
        return self->m_supportedStyles;
    const std::vector<std::string> names = playerOf(env)->supportedNotificationStyles();
    razuvez::Toplevel* toplevel = env->toplevel();
    auto* stringClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::StringClass::kClassId));
    razuvez::VectorBaseObject* vector = razuvez::VectorClass::of(toplevel)->newVector(stringClass, uint32_t(names.size()));
    for (uint32_t i = 0; i < names.size(); ++i)
        vector->setByIndex(i, env->core()->internUtf8(names[i].data(), int32_t(names[i].size()))->toAtom());
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_supportedStyles, vector);
    return vector;
}

} // namespace coreplayer::api
