// The shell's extension records: hooks found by whole name in the table of
// entry points, under the id when the bundle hides the symbols, and the
// initializer run once.

#include <gtest/gtest.h>

#include <string>

#include "platform/ios/extensions/CTNativeExtension.h"

namespace vyr {
namespace {

// Entry points are plain functions without room for test data, so they report through globals,
// which the table test resets before each row.
int g_initializerRuns = 0;
const char* g_ranEntry = nullptr;

// Sets its three results to null, so the record has no context initializer afterwards. The other
// two entries leave the results untouched, and the same is expected of them.
void plainInit(void** data, ZREContextInitializer* context, ZREContextFinalizer* finalizer)
{
    ++g_initializerRuns;
    g_ranEntry = "Init";
    *data = nullptr;
    *context = nullptr;
    *finalizer = nullptr;
}

void hiddenInit(void**, ZREContextInitializer*, ZREContextFinalizer*)
{
    ++g_initializerRuns;
    g_ranEntry = "ext.a_Init";
}

void longInit(void**, ZREContextInitializer*, ZREContextFinalizer*)
{
    ++g_initializerRuns;
    g_ranEntry = "long";
}

const std::string kLongName(120, 'n');
// 124 characters whose first 120 equal kLongName. A comparison cut at 120 would wrongly run
// longInit.
const std::string kLongerName = kLongName + "Tail";

// Built after kLongName, whose characters it points into, so the order of these definitions
// matters. The null name ends the table.
const ExtensionEntryPoint kTable[] = {
    {"Init", reinterpret_cast<ExtensionEntry>(&plainInit)},
    {"ext.a_Init", reinterpret_cast<ExtensionEntry>(&hiddenInit)},
    {kLongName.c_str(), reinterpret_cast<ExtensionEntry>(&longInit)},
    {nullptr, nullptr},
};

CTNativeExtension record(const std::string& initializer, bool hide)
{
    return CTNativeExtension({"ext.a", "/folder", false, "lib.a", initializer, ""}, kTable, hide);
}

TEST(NativeExtensionRecordTest, TheInitializerIsFoundByItsWholeName)
{
    const struct {
        const char* name;
        std::string initializer;
        bool hide;
        const char* ran;
    } cases[] = {
        {"the name itself", "Init", false, "Init"},
        {"hidden symbols take the id first", "Init", true, "ext.a_Init"},
        {"a name longer than an entry's first 120 characters is another name", kLongerName, false, nullptr},
        {"an empty name finds nothing", "", false, nullptr},
        {"a name not in the table", "Other", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_initializerRuns = 0;
        g_ranEntry = nullptr;
        CTNativeExtension extension = record(c.initializer, c.hide);
        extension.ensureInitialized();
        // The second call must leave the counter at one.
        extension.ensureInitialized();
        // Found or not, the extension is initialised, once.
        EXPECT_EQ(extension.state(), coreplayer::api::NativeExtension::kInitialized);
        EXPECT_EQ(g_initializerRuns, c.ran ? 1 : 0);
        // Compared as strings, because two char pointers would be compared by address; null counts
        // as empty on both sides.
        EXPECT_EQ(g_ranEntry ? std::string(g_ranEntry) : "", c.ran ? c.ran : "");
        EXPECT_FALSE(extension.hasContextInitializer());
    }
}

TEST(NativeExtensionRecordTest, LookupsWithoutATable)
{
    EXPECT_EQ(ExtensionEntryPoints::find(nullptr, "Init"), nullptr);
    EXPECT_EQ(ExtensionEntryPoints::find(kTable, kLongName), reinterpret_cast<ExtensionEntry>(&longInit));
    // The hidden name is the id, an underscore and the plain name.
    EXPECT_EQ(record("Init", true).entryName("Init"), "ext.a_Init");
    EXPECT_EQ(record("Init", false).entryName("Init"), "Init");
}

} // namespace
} // namespace vyr
