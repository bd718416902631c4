// Writes the seed corpus of the extension descriptor fuzzer: descriptors of
// each shape the reader knows, prefixed, split and entity-laden ones among them.

#include <string>

#include "SeedFolder.h"

namespace {

// Adjacent literals join into one seed and only the commas separate the five, so a dropped comma
// would silently merge two descriptors. The fourth declares one entity with its text inline and
// one that names a local file, so it exercises how external entities are treated. The last stops
// with its elements still open.
const std::string kSeeds[] = {
    "<?xml version='1.0'?><extension xmlns='urn:x'><id>a.b</id><versionNumber>1</versionNumber><platforms>"
    "<platform name='iPhone-ARM'><applicationDeployment><nativeLibrary>l.a</nativeLibrary>"
    "<initializer>Init</initializer><finalizer>Fin</finalizer></applicationDeployment></platform>"
    "<platform name='default'><deviceDeployment/></platform></platforms></extension>",
    "<q:extension xmlns:q='urn:q'><q:platforms><q:platform q:name='p'><q:initializer>I</q:initializer>"
    "</q:platform></q:platforms></q:extension>",
    "<extension><platforms><platform name='a'/></platforms><platforms><platform name='b'>"
    "<initializer>x&amp;y<![CDATA[z]]></initializer></platform></platforms></extension>",
    "<!DOCTYPE extension [<!ENTITY e 'text'><!ENTITY f SYSTEM 'file:///etc/hostname'>]>"
    "<extension><id>&e;&f;</id></extension>",
    "<extension><platforms><platform name='p'>",
};

} // namespace

// Exits with 2 when there is no usable folder and with 1 at the first seed that cannot be written,
// leaving the earlier ones in place.
int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const std::string& seed : kSeeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
