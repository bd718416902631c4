// Extension descriptors as the parser reads them: elements by local name,
// the platform list, the last text piece, and no external entities.

#include <gtest/gtest.h>

#include "platform/ios/app/CTExtensionDescriptor.h"

namespace vyr {
namespace {

// Writes the list as one string, name(library,initializer,finalizer,deployment) for each platform
// in list order, so a row of the table compares everything at once.
std::string platformsOf(const CTExtensionDescriptor& descriptor)
{
    std::string text;
    for (const CTExtensionPlatform& entry : descriptor.platformInfoArray()) {
        // A finalizer that was never given prints as "-", which keeps it apart from one given as
        // empty text.
        text += entry.platformName + "(" + entry.nativeLibrary + "," + entry.initializerName + ","
                + entry.finalizerName.value_or("-") + (entry.extIsAppDeployed ? ",app" : ",device") + ")";
    }
    return text;
}

// Rows that name no deployment expect "device", the same as an explicit deviceDeployment. In the
// row with Ab&amp;Cd the entity splits the text into pieces and the last one, Cd, is kept.
TEST(CTExtensionDescriptorTest, DescriptorTable)
{
    const struct {
        const char* name;
        const char* xml;
        const char* platforms;
    } cases[] = {
        {"one platform of each deployment",
         "<extension xmlns='urn:x'><id>e</id><platforms>"
         "<platform name='iPhone-ARM'><applicationDeployment><nativeLibrary>a.a</nativeLibrary>"
         "<initializer>Init</initializer><finalizer>Fin</finalizer></applicationDeployment></platform>"
         "<platform name='default'><deviceDeployment/></platform></platforms></extension>",
         "iPhone-ARM(a.a,Init,Fin,app)default(,,-,device)"},
        {"prefixed elements count by their local name",
         "<q:extension xmlns:q='urn:x'><q:platforms><q:platform q:name='p'><q:initializer>I</q:initializer>"
         "</q:platform></q:platforms></q:extension>",
         "p(,I,-,device)"},
        {"a second platforms element starts the list again",
         "<extension><platforms><platform name='a'/></platforms><platforms><platform name='b'/></platforms>"
         "</extension>",
         "b(,,-,device)"},
        {"an element's text is its last piece",
         "<extension><platforms><platform name='p'><initializer>Ab&amp;Cd</initializer></platform></platforms>"
         "</extension>",
         "p(,Cd,-,device)"},
        {"text outside an element of the table is no value",
         "<extension><platforms><platform name='p'>Init<other/>Lib</platform></platforms></extension>",
         "p(,,-,device)"},
    };
    for (const auto& c : cases) {
        const auto descriptor = CTExtensionDescriptor::parse(c.xml);
        // Stops the whole test, since the next line would otherwise follow an empty result.
        ASSERT_TRUE(descriptor) << c.name;
        EXPECT_EQ(platformsOf(*descriptor), c.platforms) << c.name;
    }
}

TEST(CTExtensionDescriptorTest, IdentityIsKeptAndBadDocumentsRefused)
{
    const auto descriptor = CTExtensionDescriptor::parse(
        "<extension xmlns='urn:ext'><id>x.y</id><versionNumber>1.2</versionNumber></extension>");
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->namespaceURI(), "urn:ext");
    EXPECT_EQ(descriptor->extensionId(), "x.y");
    EXPECT_EQ(descriptor->versionNumber(), "1.2");
    // An empty document, one that ends with its elements open, and one whose end tag does not
    // match: each is refused as a whole, with no partly filled descriptor.
    for (const char* bad : {"", "<extension><platforms>", "<a></b>"})
        EXPECT_FALSE(CTExtensionDescriptor::parse(bad)) << bad;
    // A file that cannot be opened gives the same empty result as a bad document.
    EXPECT_FALSE(CTExtensionDescriptor::readFile("/nonexistent/extension.xml"));
}

TEST(CTExtensionDescriptorTest, ExternalEntitiesAreNeverRead)
{
    // The document's own DTD declares an entity that names a local file, and the id refers to it.
    const auto descriptor = CTExtensionDescriptor::parse(
        "<!DOCTYPE extension [<!ENTITY outside SYSTEM 'file:///etc/hostname'>]>"
        "<extension><id>&outside;</id></extension>");
    // Refusing the document and reading it with an empty id both pass; the file's text in the id
    // fails.
    if (descriptor)
        EXPECT_EQ(descriptor->extensionId(), "");
}

} // namespace
} // namespace vyr
