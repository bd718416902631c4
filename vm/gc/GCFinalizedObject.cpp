/*
 * Defines the destructor out of line, giving the virtual table one home.
 */
#include "vm/gc/GCFinalizedObject.h"

namespace TVgc {

GCFinalizedObject::~GCFinalizedObject() = default;

} // namespace TVgc
