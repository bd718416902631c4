// The script half of zephyl.net::URLLoaderDataFormat: the names of the
// formats a loader hands its data in.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;

constexpr TypeConstant kDataFormats[] = {{"BINARY"}, {"TEXT"}, {"VARIABLES"}};

const ApiBindings kUrlLoaderDataFormatBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_net_URLLoaderDataFormat>>(methods::URLLoaderDataFormat_as_init),
        compiled<&constantsClassInit<kDataFormats, std::size(kDataFormats)>>(methods::zephyl_net_URLLoaderDataFormat_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_net_URLLoaderDataFormat_iinit),
    }};

} // namespace

} // namespace coreplayer::api
