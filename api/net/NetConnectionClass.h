#pragma once

// The class object of NetConnection: the encoding new connections start
// with, which a remote shared object without a connection reads too.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {
class MethodEnv;
class Toplevel;
} // namespace razuvez

namespace coreplayer::api {

class NetConnectionClass final : public razuvez::ClassClosure {
public:
    explicit NetConnectionClass(razuvez::DispatchTable* classTable);

    static razuvez::ClassClosure* createClass(razuvez::DispatchTable* classTable);
    static NetConnectionClass* of(razuvez::Toplevel* toplevel);

    uint32_t defaultEncoding() const { return m_defaultObjectEncoding; }

    // ---- Static natives ---------------------------------------------------------------

    static uint32_t defaultObjectEncodingGet(NetConnectionClass* self, razuvez::MethodEnv* env);
    // Any number is kept: a connection checks the encoding it is given.
    static void defaultObjectEncodingSet(NetConnectionClass* self, uint32_t version, razuvez::MethodEnv* env);

private:
    uint32_t m_defaultObjectEncoding = 3;
};

} // namespace coreplayer::api
