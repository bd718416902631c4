#pragma once

// The class object of ObjectEncoding: the holder of the writer that, when
// set, decides which dynamic members the AMF3 writer writes.

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class MethodEnv;

class ObjectEncodingClass final : public ClassClosure {
public:
    // AMF0, AMF3 and DEFAULT follow the native part.
    static constexpr size_t kSlotAreaSize = 3 * sizeof(uint32_t);

    static ClassClosure* createClass(DispatchTable* classTable);
    explicit ObjectEncodingClass(DispatchTable* classTable);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Null, or the class object once made.
    static ObjectEncodingClass* existing(Toplevel* toplevel);
    VmObject* dynamicPropertyWriter() const { return m_dynamicPropertyWriter; }

    static VmObject* getDynamicPropertyWriter(ObjectEncodingClass* self, MethodEnv* env);
    static void setDynamicPropertyWriter(ObjectEncodingClass* self, VmObject* value, MethodEnv* env);

private:
    VmObject* m_dynamicPropertyWriter = nullptr;
};

} // namespace razuvez
