// The script halves of the network information and name lookup classes:
// NetworkInfo and DNSResolver, which this platform cannot serve (neither is
// supported; a lookup always ends with error 2014), IPVersion's constants,
// and the records an answer would be made of, each property a private slot
// behind a getter and a setter of its type, with the defaults a new record
// starts from.

#include <cstdint>
#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

constexpr int32_t kErrFeatureUnavailable = 2014;

constexpr TypeConstant kIpVersions[] = {{"IPV4", "IPv4"}, {"IPV6", "IPv6"}};

// Only the class and the number of its own slots matter to the getters and
// setters of a record.
constexpr EventShape kInterfaceAddress{classes::zephyl_net_InterfaceAddress, "InterfaceAddress", {}, 4};
constexpr EventShape kNetworkInterface{classes::zephyl_net_NetworkInterface, "NetworkInterface", {}, 8};
constexpr EventShape kResourceRecord{classes::zephyl_net_dns_ResourceRecord, "ResourceRecord", {}, 2};
constexpr EventShape kARecord{classes::zephyl_net_dns_ARecord, "ARecord", {}, 1};
constexpr EventShape kAaaaRecord{classes::zephyl_net_dns_AAAARecord, "AAAARecord", {}, 1};
constexpr EventShape kMxRecord{classes::zephyl_net_dns_MXRecord, "MXRecord", {}, 2};
constexpr EventShape kPtrRecord{classes::zephyl_net_dns_PTRRecord, "PTRRecord", {}, 1};
constexpr EventShape kSrvRecord{classes::zephyl_net_dns_SRVRecord, "SRVRecord", {}, 4};

void setOwnSlot(razuvez::CompiledFrame& frame, VmObject* self, const EventShape& shape, uint32_t slot, Atom value)
{
    self->writeSlot(firstOwnSlot(frame, shape) + slot, value);
}

Atom emptyText(razuvez::CompiledFrame& frame) { return frame.core()->emptyString()->toAtom(); }

Atom interfaceAddressInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    setOwnSlot(frame, self, kInterfaceAddress, 0, emptyText(frame));
    setOwnSlot(frame, self, kInterfaceAddress, 1, emptyText(frame));
    setOwnSlot(frame, self, kInterfaceAddress, 2, razuvez::intAtom(-1));
    setOwnSlot(frame, self, kInterfaceAddress, 3, frame.core()->internCString("IPv4")->toAtom());
    return razuvez::undefinedAtom;
}

Atom networkInterfaceInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    setOwnSlot(frame, self, kNetworkInterface, 0, emptyText(frame));
    setOwnSlot(frame, self, kNetworkInterface, 1, emptyText(frame));
    setOwnSlot(frame, self, kNetworkInterface, 3, razuvez::intAtom(-1));
    return razuvez::undefinedAtom;
}

// A record whose listed text slots start as the empty text.
template <const EventShape& Shape, uint32_t... TextSlots>
Atom recordInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    (setOwnSlot(frame, self, Shape, TextSlots, emptyText(frame)), ...);
    return razuvez::undefinedAtom;
}

bool notSupported(razuvez::ClassClosure*, razuvez::MethodEnv*) { return false; }

VmObject* noNetworkInfo(razuvez::ClassClosure*, razuvez::MethodEnv*) { return nullptr; }

VmObject* findInterfaces(VmObject*, razuvez::MethodEnv*) { return nullptr; }

// Nothing is looked up: the resolver answers every lookup with the error.
void lookup(VmObject* self, String*, VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom errorEvent = frame.getLex(frame.packageName("zephyl.events", "ErrorEvent"));
    const Atom type = frame.getProperty(frame.publicName("ERROR"), errorEvent);
    String* text = frame.core()->getErrorMessage(kErrFeatureUnavailable);
    const Atom event = frame.construct(errorEvent, type, razuvez::falseAtom, razuvez::falseAtom,
                                       text ? text->toAtom() : emptyText(frame), razuvez::intAtom(kErrFeatureUnavailable));
    frame.callProperty(frame.publicName("dispatchEvent"), self->toAtom(), event);
}

template <const EventShape& Shape, uint32_t Slot, typename T>
razuvez::builtin::CompiledMethodEntry getter(int32_t method)
{
    return compiled<&shapedField<Shape, Slot, T>>(method);
}

template <const EventShape& Shape, uint32_t Slot, typename T>
razuvez::builtin::CompiledMethodEntry setter(int32_t method)
{
    return compiled<&shapedSetField<Shape, Slot, T>>(method);
}

const ApiBindings kNetworkInformationBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_net_IPVersion>>(methods::IPVersion_as_init),
        compiled<&constantsClassInit<kIpVersions, std::size(kIpVersions)>>(methods::zephyl_net_IPVersion_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_net_IPVersion_iinit),

        compiled<&classesScriptInit<classes::zephyl_net_InterfaceAddress>>(methods::InterfaceAddress_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_InterfaceAddress_cinit),
        compiled<&interfaceAddressInit>(methods::zephyl_net_InterfaceAddress_iinit),
        getter<kInterfaceAddress, 0, String*>(methods::zephyl_net_InterfaceAddress_address_get),
        setter<kInterfaceAddress, 0, String*>(methods::zephyl_net_InterfaceAddress_address_set),
        getter<kInterfaceAddress, 1, String*>(methods::zephyl_net_InterfaceAddress_broadcast_get),
        setter<kInterfaceAddress, 1, String*>(methods::zephyl_net_InterfaceAddress_broadcast_set),
        getter<kInterfaceAddress, 2, int32_t>(methods::zephyl_net_InterfaceAddress_prefixLength_get),
        setter<kInterfaceAddress, 2, int32_t>(methods::zephyl_net_InterfaceAddress_prefixLength_set),
        getter<kInterfaceAddress, 3, String*>(methods::zephyl_net_InterfaceAddress_ipVersion_get),
        setter<kInterfaceAddress, 3, String*>(methods::zephyl_net_InterfaceAddress_ipVersion_set),

        compiled<&classesScriptInit<classes::zephyl_net_NetworkInterface>>(methods::NetworkInterface_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_NetworkInterface_cinit),
        compiled<&networkInterfaceInit>(methods::zephyl_net_NetworkInterface_iinit),
        getter<kNetworkInterface, 0, String*>(methods::zephyl_net_NetworkInterface_name_get),
        setter<kNetworkInterface, 0, String*>(methods::zephyl_net_NetworkInterface_name_set),
        getter<kNetworkInterface, 1, String*>(methods::zephyl_net_NetworkInterface_displayName_get),
        setter<kNetworkInterface, 1, String*>(methods::zephyl_net_NetworkInterface_displayName_set),
        getter<kNetworkInterface, 2, VmObject*>(methods::zephyl_net_NetworkInterface_addresses_get),
        setter<kNetworkInterface, 2, VmObject*>(methods::zephyl_net_NetworkInterface_addresses_set),
        getter<kNetworkInterface, 3, int32_t>(methods::zephyl_net_NetworkInterface_mtu_get),
        setter<kNetworkInterface, 3, int32_t>(methods::zephyl_net_NetworkInterface_mtu_set),
        getter<kNetworkInterface, 4, String*>(methods::zephyl_net_NetworkInterface_hardwareAddress_get),
        setter<kNetworkInterface, 4, String*>(methods::zephyl_net_NetworkInterface_hardwareAddress_set),
        getter<kNetworkInterface, 5, VmObject*>(methods::zephyl_net_NetworkInterface_parent_get),
        setter<kNetworkInterface, 5, VmObject*>(methods::zephyl_net_NetworkInterface_parent_set),
        getter<kNetworkInterface, 6, VmObject*>(methods::zephyl_net_NetworkInterface_subInterfaces_get),
        setter<kNetworkInterface, 6, VmObject*>(methods::zephyl_net_NetworkInterface_subInterfaces_set),
        getter<kNetworkInterface, 7, bool>(methods::zephyl_net_NetworkInterface_active_get),
        setter<kNetworkInterface, 7, bool>(methods::zephyl_net_NetworkInterface_active_set),

        compiled<&classesScriptInit<classes::zephyl_net_NetworkInfo>>(methods::NetworkInfo_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_NetworkInfo_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_net_NetworkInfo_iinit),
        compiled<&notSupported>(methods::zephyl_net_NetworkInfo_static_isSupported_get),
        compiled<&noNetworkInfo>(methods::zephyl_net_NetworkInfo_static_networkInfo_get),
        compiled<&findInterfaces>(methods::zephyl_net_NetworkInfo_findInterfaces),

        compiled<&classesScriptInit<classes::zephyl_net_dns_ResourceRecord>>(methods::ResourceRecord_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_dns_ResourceRecord_cinit),
        compiled<&recordInit<kResourceRecord, 0>>(methods::zephyl_net_dns_ResourceRecord_iinit),
        getter<kResourceRecord, 0, String*>(methods::zephyl_net_dns_ResourceRecord_name_get),
        setter<kResourceRecord, 0, String*>(methods::zephyl_net_dns_ResourceRecord_name_set),
        getter<kResourceRecord, 1, int32_t>(methods::zephyl_net_dns_ResourceRecord_ttl_get),
        setter<kResourceRecord, 1, int32_t>(methods::zephyl_net_dns_ResourceRecord_ttl_set),

        compiled<&classesScriptInit<classes::zephyl_net_dns_ARecord>>(methods::ARecord_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_dns_ARecord_cinit),
        compiled<&recordInit<kARecord, 0>>(methods::zephyl_net_dns_ARecord_iinit),
        getter<kARecord, 0, String*>(methods::zephyl_net_dns_ARecord_address_get),
        setter<kARecord, 0, String*>(methods::zephyl_net_dns_ARecord_address_set),

        compiled<&classesScriptInit<classes::zephyl_net_dns_AAAARecord>>(methods::AAAARecord_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_dns_AAAARecord_cinit),
        compiled<&recordInit<kAaaaRecord, 0>>(methods::zephyl_net_dns_AAAARecord_iinit),
        getter<kAaaaRecord, 0, String*>(methods::zephyl_net_dns_AAAARecord_address_get),
        setter<kAaaaRecord, 0, String*>(methods::zephyl_net_dns_AAAARecord_address_set),

        compiled<&classesScriptInit<classes::zephyl_net_dns_MXRecord>>(methods::MXRecord_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_dns_MXRecord_cinit),
        compiled<&recordInit<kMxRecord, 0>>(methods::zephyl_net_dns_MXRecord_iinit),
        getter<kMxRecord, 0, String*>(methods::zephyl_net_dns_MXRecord_exchange_get),
        setter<kMxRecord, 0, String*>(methods::zephyl_net_dns_MXRecord_exchange_set),
        getter<kMxRecord, 1, int32_t>(methods::zephyl_net_dns_MXRecord_preference_get),
        setter<kMxRecord, 1, int32_t>(methods::zephyl_net_dns_MXRecord_preference_set),

        compiled<&classesScriptInit<classes::zephyl_net_dns_PTRRecord>>(methods::PTRRecord_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_dns_PTRRecord_cinit),
        compiled<&recordInit<kPtrRecord, 0>>(methods::zephyl_net_dns_PTRRecord_iinit),
        getter<kPtrRecord, 0, String*>(methods::zephyl_net_dns_PTRRecord_ptrdName_get),
        setter<kPtrRecord, 0, String*>(methods::zephyl_net_dns_PTRRecord_ptrdName_set),

        compiled<&classesScriptInit<classes::zephyl_net_dns_SRVRecord>>(methods::SRVRecord_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_dns_SRVRecord_cinit),
        compiled<&recordInit<kSrvRecord, 3>>(methods::zephyl_net_dns_SRVRecord_iinit),
        getter<kSrvRecord, 0, int32_t>(methods::zephyl_net_dns_SRVRecord_priority_get),
        setter<kSrvRecord, 0, int32_t>(methods::zephyl_net_dns_SRVRecord_priority_set),
        getter<kSrvRecord, 1, int32_t>(methods::zephyl_net_dns_SRVRecord_weight_get),
        setter<kSrvRecord, 1, int32_t>(methods::zephyl_net_dns_SRVRecord_weight_set),
        getter<kSrvRecord, 2, int32_t>(methods::zephyl_net_dns_SRVRecord_port_get),
        setter<kSrvRecord, 2, int32_t>(methods::zephyl_net_dns_SRVRecord_port_set),
        getter<kSrvRecord, 3, String*>(methods::zephyl_net_dns_SRVRecord_target_get),
        setter<kSrvRecord, 3, String*>(methods::zephyl_net_dns_SRVRecord_target_set),

        compiled<&classesScriptInit<classes::zephyl_net_dns_DNSResolver>>(methods::DNSResolver_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_dns_DNSResolver_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_net_dns_DNSResolver_iinit),
        compiled<&notSupported>(methods::zephyl_net_dns_DNSResolver_static_isSupported_get),
        compiled<&lookup>(methods::zephyl_net_dns_DNSResolver_lookup),
    },
    {}};

} // namespace

} // namespace coreplayer::api
