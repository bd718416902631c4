#pragma once

// The table of an object that is of a class of its own: final, of no slots,
// named "Object". Proxies and the sampler's iterators are such objects.

namespace razuvez {
class DispatchTable;
class Toplevel;
}

namespace coreplayer::api {

razuvez::DispatchTable* singletonObjectTable(razuvez::Toplevel* toplevel);

} // namespace coreplayer::api
