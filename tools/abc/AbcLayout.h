#pragma once

// Where each named element of a written block lies. Names are paths:
//   version, version.minor, version.major
//   int_pool, int_pool.count, int[i]          (likewise uint, double)
//   string_pool, string_pool.count, string[i], string[i].length, string[i].bytes
//   namespace_pool, namespace_pool.count, namespace[i], namespace[i].kind, namespace[i].uri
//   nsset_pool, nsset_pool.count, nsset[i], nsset[i].count, nsset[i].ns[j]
//   multiname_pool, multiname_pool.count, multiname[i], multiname[i].kind and, by kind,
//     .ns .name .nsset .generic .param_count .param[j]
//   methods, methods.count, method[m], method[m].param_count, .return_type,
//     .param[j], .name, .flags, .option_count, .option[j], .option[j].value,
//     .option[j].kind, .param_name[j]
//   metadata, metadata.count, metadata[k], metadata[k].name, .item_count, .key[j], .value[j]
//   instances, instances.count, instance[c], instance[c].name, .super, .flags,
//     .protected_ns, .interface_count, .interface[j], .iinit, and a traits list
//   classes, class[c], class[c].cinit, and a traits list
//   scripts, scripts.count, script[s], script[s].init, and a traits list
//   bodies, bodies.count, body[b], body[b].method, .max_stack, .local_count,
//     .init_scope_depth, .max_scope_depth, .code_length, .code,
//     .exception_count, .exception[j], .exception[j].from, .to, .target,
//     .type, .var_name, and a traits list
// A traits list under an owner X is X.traits, X.trait_count, X.trait[t], and per
// trait .name, .tag, then .slot_id, .type, .value, .value_kind (slot, const),
// .disp_id, .method (method, getter, setter), .slot_id, .class (class),
// .slot_id, .function (function), then .metadata_count and .metadata[k].
// Pool entries are numbered by their pool index (from 1), everything else from
// 0. A name without a field names the whole entry or section.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace abcasm {

struct Span {
    size_t offset = 0;
    size_t length = 0;
    size_t end() const { return offset + length; }
};

class AbcLayout {
public:
    void record(std::string name, Span span) { m_spans[std::move(name)] = span; }
    // Throws std::out_of_range naming the element when there is none.
    Span at(std::string_view name) const;

    // The bytes [offset, offset + removed) became `inserted` bytes: elements
    // after them move, elements around them stretch, elements inside them go.
    void splice(size_t offset, size_t removed, size_t inserted);
    // Forgets every element that does not lie wholly in the first `length` bytes.
    void truncate(size_t length);

private:
    std::map<std::string, Span, std::less<>> m_spans;
};

}
