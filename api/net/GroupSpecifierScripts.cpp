// The group specifier's natives; the rest of the class is the peer-to-peer
// protocol's.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/GroupSpecifierClass.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;

const ApiBindings kGroupSpecifierBindings{
    {
        native<&GroupSpecifierClass::swfVersion>(methods::zephyl_net_GroupSpecifier_swfVersion_get),
        native<&GroupSpecifierClass::calcSHA256Digest>(methods::zephyl_net_GroupSpecifier_static_calcSHA256Digest),
        native<&GroupSpecifierClass::GetCryptoRandomString>(
            methods::zephyl_net_GroupSpecifier_static_GetCryptoRandomString),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_GroupSpecifier>>(methods::GroupSpecifier_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_GroupSpecifier_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_net_GroupSpecifier_iinit),
    }};

} // namespace

} // namespace coreplayer::api
