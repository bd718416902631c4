// The network information and name lookup classes as script meets them on
// this platform: nothing is supported, a lookup ends with error 2014, and
// the records start from their defaults and keep what is set.

#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/MessageTexts.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class NetworkInformationApiTest : public RecordingFixture<ApiCallFixture> {
protected:
    Atom make(uint32_t classId)
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        Atom argv[1] = {classObject->toAtom()};
        return hold(razuvez::atomObject(classObject->construct(0, argv)))->toAtom();
    }

    Atom classAtom(uint32_t classId) { return toplevel->apiClass(classId)->toAtom(); }

    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    Atom string(const char* value) { return core->internLatin1(value)->toAtom(); }
};

struct Default {
    uint32_t classId;
    const char* property;
    const char* value;
};

TEST_F(NetworkInformationApiTest, ANewRecordStartsFromItsDefaults)
{
    const Default defaults[] = {
        {classes::zephyl_net_InterfaceAddress, "address", ""},
        {classes::zephyl_net_InterfaceAddress, "broadcast", ""},
        {classes::zephyl_net_InterfaceAddress, "prefixLength", "-1"},
        {classes::zephyl_net_InterfaceAddress, "ipVersion", "IPv4"},
        {classes::zephyl_net_NetworkInterface, "name", ""},
        {classes::zephyl_net_NetworkInterface, "displayName", ""},
        {classes::zephyl_net_NetworkInterface, "addresses", "null"},
        {classes::zephyl_net_NetworkInterface, "mtu", "-1"},
        {classes::zephyl_net_NetworkInterface, "hardwareAddress", "null"},
        {classes::zephyl_net_NetworkInterface, "parent", "null"},
        {classes::zephyl_net_NetworkInterface, "subInterfaces", "null"},
        {classes::zephyl_net_NetworkInterface, "active", "false"},
        {classes::zephyl_net_dns_ResourceRecord, "name", ""},
        {classes::zephyl_net_dns_ResourceRecord, "ttl", "0"},
        {classes::zephyl_net_dns_ARecord, "name", ""},
        {classes::zephyl_net_dns_ARecord, "address", ""},
        {classes::zephyl_net_dns_AAAARecord, "address", ""},
        {classes::zephyl_net_dns_MXRecord, "exchange", ""},
        {classes::zephyl_net_dns_MXRecord, "preference", "0"},
        {classes::zephyl_net_dns_PTRRecord, "ptrdName", ""},
        {classes::zephyl_net_dns_SRVRecord, "priority", "0"},
        {classes::zephyl_net_dns_SRVRecord, "port", "0"},
        {classes::zephyl_net_dns_SRVRecord, "target", ""},
        {classes::zephyl_net_dns_SRVRecord, "ttl", "0"},
    };
    for (const Default& test : defaults) {
        SCOPED_TRACE(test.property);
        const Atom record = make(test.classId);
        EXPECT_EQ(outcome([&] { return get(record, test.property); }), test.value);
    }
}

// Each property keeps what was set, in its own slot: the subclass's do not
// overwrite the base's.
TEST_F(NetworkInformationApiTest, ARecordKeepsWhatIsSetInEachProperty)
{
    const Atom service = make(classes::zephyl_net_dns_SRVRecord);
    set(service, "name", string("_sip._tcp.example.test"));
    set(service, "ttl", razuvez::intAtom(300));
    set(service, "priority", razuvez::intAtom(10));
    set(service, "weight", razuvez::intAtom(60));
    set(service, "port", razuvez::intAtom(5060));
    set(service, "target", string("sip.example.test"));
    EXPECT_EQ(text(get(service, "name")), "_sip._tcp.example.test");
    EXPECT_EQ(text(get(service, "ttl")), "300");
    EXPECT_EQ(text(get(service, "priority")), "10");
    EXPECT_EQ(text(get(service, "weight")), "60");
    EXPECT_EQ(text(get(service, "port")), "5060");
    EXPECT_EQ(text(get(service, "target")), "sip.example.test");

    const Atom network = make(classes::zephyl_net_NetworkInterface);
    const Atom parent = make(classes::zephyl_net_NetworkInterface);
    set(network, "parent", parent);
    set(network, "active", razuvez::trueAtom);
    set(network, "mtu", razuvez::intAtom(1500));
    EXPECT_EQ(get(network, "parent"), parent);
    EXPECT_EQ(text(get(network, "active")), "true");
    EXPECT_EQ(text(get(network, "mtu")), "1500");
    EXPECT_EQ(text(get(parent, "mtu")), "-1");

    const Atom address = make(classes::zephyl_net_InterfaceAddress);
    set(address, "ipVersion", get(classAtom(classes::zephyl_net_IPVersion), "IPV6"));
    set(address, "prefixLength", razuvez::intAtom(64));
    EXPECT_EQ(text(get(address, "ipVersion")), "IPv6");
    EXPECT_EQ(text(get(address, "prefixLength")), "64");
}

TEST_F(NetworkInformationApiTest, IpVersionNamesBothFamilies)
{
    EXPECT_EQ(text(get(classAtom(classes::zephyl_net_IPVersion), "IPV4")), "IPv4");
    EXPECT_EQ(text(get(classAtom(classes::zephyl_net_IPVersion), "IPV6")), "IPv6");
}

TEST_F(NetworkInformationApiTest, NetworkInfoIsNotSupportedAndFindsNothing)
{
    const Atom networkInfo = classAtom(classes::zephyl_net_NetworkInfo);
    EXPECT_EQ(get(networkInfo, "isSupported"), razuvez::falseAtom);
    EXPECT_EQ(text(get(networkInfo, "networkInfo")), "null");
    EXPECT_EQ(text(call(make(classes::zephyl_net_NetworkInfo), "findInterfaces", {})), "null");
}

TEST_F(NetworkInformationApiTest, ALookupEndsWithTheErrorThatTheFeatureIsNotAvailable)
{
    EXPECT_EQ(get(classAtom(classes::zephyl_net_dns_DNSResolver), "isSupported"), razuvez::falseAtom);
    const Atom resolver = make(classes::zephyl_net_dns_DNSResolver);
    const Atom listener = recorder();
    call(resolver, "addEventListener", {string("error"), listener});
    call(resolver, "addEventListener", {string("lookup"), listener});

    const RaisedError error = raised([&] {
        call(resolver, "lookup", {string("example.test"), classAtom(classes::zephyl_net_dns_ARecord)});
    });
    ASSERT_FALSE(error.raised) << error.text;
    ASSERT_EQ(heard.size(), 1u);
    const Atom event = hold(heard[0])->toAtom();
    EXPECT_EQ(text(get(event, "type")), "error");
    EXPECT_EQ(text(get(event, "errorID")), "2014");
    // Without a debugger the player carries the error's number only.
    EXPECT_EQ(text(get(event, "text")), "Error #2014");
    EXPECT_EQ(text(get(event, "bubbles")), "false");
    EXPECT_EQ(text(get(event, "cancelable")), "false");
    EXPECT_EQ(get(event, "target"), resolver);

    const MessageTexts texts(core);
    call(resolver, "lookup", {string("example.test"), classAtom(classes::zephyl_net_dns_MXRecord)});
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(text(get(hold(heard[1])->toAtom(), "text")), "Error #2014: Feature is not available at this time.");
}

} // namespace
} // namespace coreplayer::api
