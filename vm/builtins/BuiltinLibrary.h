#pragma once

// The builtin library block: its compiled-code record (generated from the
// declarations under vm/builtins/library/ at build time) and its load into a
// new core.

#include <cstdint>

namespace razuvez {

class PoolObject;
class VmCore;
struct CompiledAbcRecord;

namespace builtin {

// Generated: the block, its SHA-1 identity and its compiled method table.
extern const CompiledAbcRecord kBuiltinAbcRecord;
// The record's compiled method table (one entry per method of the block),
// zero in the stored data and filled by the registrations of BuiltinBindings.
extern const void* kBuiltinAbcRecordMethods[];

// The package URIs whose public names the block versions.
extern const char* const kBuiltinVersionedUris[];

} // namespace builtin

// Binds the builtin block to its natives and compiled code and parses it
// into a new builtin domain; every method of the pool is marked builtin. The
// core then answers the pool as its builtin pool. The block is trusted: a
// malformed one stops the process.
PoolObject* loadBuiltinAbc(VmCore* core);

} // namespace razuvez
