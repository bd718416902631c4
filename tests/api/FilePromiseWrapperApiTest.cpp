// The adapter a drag of file promises reads them through: it forwards to
// its promise and follows an asynchronous promise's data source.

#include <string>

#include "tests/api/SandboxCallerFixture.h"
#include "tests/api/TestFilePromise.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class FilePromiseWrapperApiTest : public FilePromiseFixture<SandboxCallerFixture> {
protected:
    // The sandbox has to exist before constructAs can build the stream in it. The plan is what the
    // test promise answers from, so tests change its fields before they open a wrapper.
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        application = sandbox("app:/main.swf", kSandboxApplication);
        filePromisePlan.relativePath = "a/b.txt";
        filePromisePlan.source = constructAs(application, classes::zephyl_net_URLStream, {});
    }

    Atom wrapper(Atom promise) { return constructAs(application, classes::zephyl_desktop_FilePromiseWrapper, {promise}); }

    // Answers the text "true" or "false", as hasEventListener does for script.
    std::string listening(const char* type)
    {
        return callAs(application, filePromisePlan.source, "hasEventListener", {str(type)});
    }

    SecurityContext* application = nullptr;
};

TEST_F(FilePromiseWrapperApiTest, ASynchronousPromiseOpensItsSourceAndFollowsNothing)
{
    const Atom made = wrapper(newPromise());
    EXPECT_EQ(callAs(application, made, "relativePath", {}), "a/b.txt");
    EXPECT_EQ(callAs(application, made, "isAsync", {}), "false");
    // The atoms themselves are compared, so open must hand out the promise's own source object.
    EXPECT_EQ(call(made, "open", {}), filePromisePlan.source);
    // The wrapper adds no listener of its own to a synchronous promise's source.
    EXPECT_EQ(listening("complete"), "false");
    EXPECT_EQ(callAs(application, made, "close", {}), "undefined");
    EXPECT_EQ(filePromisePlan.closes, 1);
}

TEST_F(FilePromiseWrapperApiTest, AnAsynchronousPromisesSourceIsFollowedUntilItCloses)
{
    // Set before the wrapper is made and opened, so that open already finds an asynchronous
    // promise.
    filePromisePlan.isAsync = true;
    const Atom made = wrapper(newPromise());
    EXPECT_EQ(call(made, "open", {}), filePromisePlan.source);
    for (const char* type : {"open", "close", "complete", "progress", "socketData", "ioError", "securityError",
                             "httpStatus", "httpResponseStatus"})
        EXPECT_EQ(listening(type), "true") << type;
    EXPECT_EQ(callAs(application, made, "close", {}), "undefined");
    // Three of the nine types stand for the rest: closing takes the listeners off again and still
    // forwards the close to the promise once.
    for (const char* type : {"complete", "progress", "httpStatus"})
        EXPECT_EQ(listening(type), "false") << type;
    EXPECT_EQ(filePromisePlan.closes, 1);
}

TEST_F(FilePromiseWrapperApiTest, AWrapperWithoutAPromiseRefusesEveryForward)
{
    const Atom made = wrapper(razuvez::nullObjectAtom);
    EXPECT_EQ(getAs(application, made, "filePromise"), "null");
    // Making a wrapper around null is accepted; the error comes with the first forwarded call. The
    // search is for the number within the text, whatever stands around it.
    for (const char* member : {"isAsync", "relativePath", "open", "close"})
        EXPECT_NE(callAs(application, made, member, {}).find("Error #1009"), std::string::npos) << member;
}

} // namespace
} // namespace coreplayer::api
