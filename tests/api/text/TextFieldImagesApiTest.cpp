// Inline images of a script TextField: an img element's class, checked
// against DisplayObject before anything of it runs, a symbol's class,
// unknown names and files loaded through a Loader from the loopback
// server (across hosts with its policy file), holders, and getImageReference.

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "api/ApiIndices.h"
#include "api/text/TextFieldObject.h"
#include "platform/ios/player/CTLoaderHost.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/display/RichEdit.h"
#include "player/display/SObject.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/text/field/RichEditField.h"
#include "tests/StreamBytes.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/player/core/DeclaredBlock.h"
#include "vm/abc/PoolObject.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api::text_field_images_test {
namespace {

using razuvez::Atom;
using vyr::LoopbackHttpServer;

// Raised by probeInstanceInit, which is a plain function without access to the fixture, so the
// count lives at namespace level. SetUp and each case of the first test put it back to 0.
int probeConstructions = 0;

// Stands in for the movie's script body: with the global object on the scope chain, it defines the
// pool's classes in index order, here Pic and Probe.
Atom imageClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

Atom probeInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    // Counted before the super constructor is called, so even a construction that fails there
    // would be seen.
    ++probeConstructions;
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

// Pic is bound to the exported sprite 4; Probe is no display object and
// counts its constructions.
constexpr const char* kImageClasses = R"(
    script movie {
        import zephyl.display.Sprite;
        package {
            public class Pic extends Sprite { public function Pic(); }
            public class Probe { public function Probe(); }
        }
    })";

struct ImageClassesBlock : test::DeclaredBlock {
    ImageClassesBlock() : DeclaredBlock(kImageClasses, &imageClassesScript)
    {
        // The same text the base was given is assembled again to get at its symbols. A method
        // symbol's index is the key into compiled, so both must come from one text.
        const abcasm::Assembly assembly =
            abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kImageClasses)});
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            // A constructor is recognised by its last two name parts, Probe and then iinit, so
            // Pic's own iinit is passed over. The size test comes first because size() - 2 would
            // wrap around on a shorter name.
            if (symbol.kind == abcasm::BlockSymbol::Kind::Method && symbol.nameParts.size() >= 2
                && symbol.nameParts.back() == "iinit" && symbol.nameParts[symbol.nameParts.size() - 2] == "Probe")
                compiled[symbol.index] = reinterpret_cast<const void*>(&probeInstanceInit);
        }
    }
};

// A 20 × 10 pixel green rectangle in sprite 4, exported and bound as "Pic".
constexpr const char* kPicture = "shape 3\n  fill solid #00ff00\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 10px\n"
                                 "  to 0 10px\n  to 0 0\nend\nsprite 4\n  place 3 depth 1\n  frame\nend\n"
                                 "export 4 \"Pic\"\nsymbol 4 \"Pic\"\n";

std::string imageFile(const std::string& name)
{
    std::ifstream in(std::string(VYR_RENDER_TEST_IMAGES) + "/" + name, std::ios::binary);
    return vyr::test::streamBytes<std::string>(in);
}

// PIL's size of the image: the first two words of its decoding.
std::pair<int32_t, int32_t> judgedSize(const std::string& name)
{
    // The file holds width and height as four bytes each, lowest byte first: 2C 01 00 00 reads as
    // 44 + 256 = 300. Fewer than eight bytes give a size of 0 by 0. The top byte is widened to
    // unsigned before its shift, because shifting it as an int could overflow.
    const std::string rgba = imageFile(name + ".rgba");
    if (rgba.size() < 8)
        return {0, 0};
    const auto* b = reinterpret_cast<const uint8_t*>(rgba.data());
    return {int32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24),
            int32_t(b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24)};
}

// The body of an HTTP GET of the URL on a loopback server; empty on failure.
std::string fetch(const std::string& host, const std::string& port, const std::string& path)
{
    // The address family stays unspecified, so the host may resolve to IPv4 or IPv6. Only the
    // first address found is tried.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return "";
    const int fd = socket(found->ai_family, found->ai_socktype, 0);
    // The address list may be freed only after connect has read from it.
    const bool connected = fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) == 0;
    freeaddrinfo(found);
    std::string answer;
    if (connected) {
        // Asking the server to close the connection is what ends the receive loop below: it reads
        // until recv returns 0, and would wait on a connection kept open.
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
        // A request sent only in part counts as a failure, which leaves the answer empty.
        if (send(fd, request.data(), request.size(), 0) == ssize_t(request.size())) {
            char buffer[4096];
            for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
                answer.append(buffer, size_t(n));
        }
    }
    if (fd >= 0)
        close(fd);
    // The body starts four characters after the start of the blank line that ends the headers. Any
    // status other than 200 gives an empty string, just as a failed connection does.
    const size_t body = answer.find("\r\n\r\n");
    return answer.starts_with("HTTP/1.1 200") && body != std::string::npos ? answer.substr(body + 4) : "";
}

// The policy files a check needs, read from the target's host: a
// crossdomain.xml that lets every domain in allows the check.
class CrossDomainFiles : public PolicyFileChecks {
public:
    // The check is answered before this method returns: it blocks while fetching the policy file
    // and then completes the request. If the target does not match or the fetch fails, the policy
    // stays empty, the second pattern finds nothing and access is refused.
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        static const std::regex origin(R"(^http://([^:/]+):(\d+)/)");
        const std::string target = request.targetUrl().text() ? request.targetUrl().text() : "";
        std::smatch parts;
        std::string policy;
        if (std::regex_search(target, parts, origin))
            policy = fetch(parts[1], parts[2], "/crossdomain.xml");
        // Matches only an element whose single attribute is the domain "*", which is the form the
        // tests serve.
        static const std::regex everyone(R"(<allow-access-from\s+domain\s*=\s*"\*"\s*/>)");
        request.complete(std::regex_search(policy, everyone));
    }
    void loadPolicyFile(const char*, SecurityContext*) override {}
};

class ImagesRootMovie : public RootMovieInfo {
public:
    int32_t swfVersion() const override { return 10; }
    bool namesUndefinedAsText() const override { return true; }
};

class TextFieldImagesApiTest : public BlockMovieFixture {
protected:
    void SetUp() override
    {
        // The factory is set through a static call and so is shared beyond this fixture. It has to
        // be in place before a test makes a TextField, and TearDown clears it again.
        RichEdit::installFactory(RichEditField::createFor);
        BlockMovieFixture::SetUp();
        probeConstructions = 0;
        ASSERT_NO_FATAL_FAILURE(loadMovie(kPicture));
        // The host, the policy checks and the root movie are handed to the player as raw pointers
        // to members of this fixture. The player has to exist first, hence the place after the
        // base SetUp.
        loaderHost = std::make_unique<vyr::CTLoaderHost>(*player);
        player->loading().loaderHost = loaderHost.get();
        player->seams().policyFileChecks = &policies;
        player->setRootMovie(&rootMovie);
        // The movie's address is on the first loopback server, which makes a picture on the second
        // server's address a load across hosts.
        movie->setSecurityContext(hold(player->securityContexts().createContext(
            UrlResolution::fromString(server.url("/m.swf").c_str(), nullptr), kSandboxRemote, 10, true, false)));
    }
    void TearDown() override
    {
        // The player is made to forget the fixture's members before the base tears it down.
        player->setRootMovie(nullptr);
        player->seams().policyFileChecks = nullptr;
        player->loading().loaderHost = nullptr;
        BlockMovieFixture::TearDown();
        RichEdit::installFactory(nullptr);
    }

    const test::DeclaredBlock& movieBlock() const override { return block; }

    // The body as the movie's code: its answer as text, or its error's.
    std::string asMovie(const std::function<Atom()>& body)
    {
        // The code context scope is opened inside the lambda, so it covers the body alone and ends
        // with it, also when the body throws.
        return outcome([&] {
            CodeContextScope scope(core, env()->codeContext());
            return body();
        });
    }

    // A new multiline TextField of the movie, 400 pixels wide, with the HTML.
    Atom fieldWithHtml(const std::string& html)
    {
        // asMovie returns only text, so the new field leaves the lambda through this variable. The
        // lambda itself answers undefined, and any other text means that a step raised an error.
        Atom made = razuvez::undefinedAtom;
        EXPECT_EQ(asMovie([&] {
                      razuvez::VmObject* fieldClass = toplevel->apiClass(classes::zephyl_text_TextField);
                      Atom argv[1] = {fieldClass->toAtom()};
                      made = fieldClass->construct(0, argv);
                      toplevel->setPublicProperty(made, core->internCString("width"), razuvez::intAtom(400));
                      toplevel->setPublicProperty(made, core->internCString("multiline"), razuvez::trueAtom);
                      // The HTML is set last, so width and multiline already apply when its images
                      // and line breaks are laid out.
                      toplevel->setPublicProperty(made, core->internCString("htmlText"),
                                                  core->newStringFromUtf8CString(html.c_str())->toAtom());
                      return razuvez::undefinedAtom;
                  }),
                  "undefined");
        // If construction failed, made is still undefined and there is no object to hold, so it is
        // returned as it is.
        return razuvez::isObjectAtom(made) ? hold(razuvez::atomObject(made))->toAtom() : made;
    }

    // Both casts are unchecked: the atom must be a TextField object whose engine was made by the
    // factory installed in SetUp.
    RichEditField& engine(Atom field) { return *static_cast<TextFieldObject*>(razuvez::atomObject(field))->field(); }

    // Gives "none" for a null node as well as for a node without a script object, so a missing
    // image shows up as a failed comparison.
    std::string scriptObjectOf(SObject* node)
    {
        return node && node->getScriptObject()
                   ? text(static_cast<razuvez::VmObject*>(node->getScriptObject())->toAtom())
                   : "none";
    }

    std::string imageReference(Atom field, const char* id)
    {
        return asMovie([&] { return call(field, "getImageReference", {core->internCString(id)->toAtom()}); });
    }

    // One step of the player's asynchronous work: first the streams are drained, then the async
    // tasks are serviced. A load over real sockets need not finish in one step, so callers repeat
    // it until their condition holds.
    void turn()
    {
        player->urlStreams().drain(*player, globals->asyncTasks(), false, nullptr);
        player->serviceAsync(20);
    }

    ImageClassesBlock block;
    LoopbackHttpServer server;
    CrossDomainFiles policies;
    ImagesRootMovie rootMovie;
    std::unique_ptr<vyr::CTLoaderHost> loaderHost;
};

// What the src names decides what is made: a display object class is
// constructed, anything else is loaded as a file without a constructor
// of it running.
TEST_F(TextFieldImagesApiTest, AnImageSourceIsConstructedOnlyWhenItIsADisplayObjectClass)
{
    struct Case {
        const char* source;
        const char* object;
        bool isFile;
    } const cases[] = {
        {"Pic", "[object Pic]", false},
        {"zephyl.display.Sprite", "[object Sprite]", false},
        {"Probe", "[object Loader]", true},
        {"Nowhere", "[object Loader]", true},
    };
    // Constructing Probe once directly shows that the counter really works. Without this, the
    // zeros expected in the loop would also appear if the compiled constructor were never hooked
    // up.
    EXPECT_EQ(asMovie([&] {
                  Atom probeClass = toplevel->getDefinitionByName(core->internCString("Probe"));
                  return razuvez::atomObject(probeClass)->construct(0, &probeClass);
              }),
              "[object Probe]");
    ASSERT_EQ(probeConstructions, 1) << "the probe counts its constructions";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        probeConstructions = 0;
        const Atom field = fieldWithHtml(std::string("a<img src='") + c.source + "' id='im'>b");
        RichEditField& shown = engine(field);
        // An assertion, because the next line takes element 0.
        ASSERT_EQ(shown.imageTags.size(), 1u);
        const ImageTag& image = shown.imageTags[0];
        // Probe is the telling case: its name does resolve to a class, yet it must end as a Loader
        // with the count still at 0. Nowhere reaches the same result without any class of that
        // name.
        EXPECT_EQ(probeConstructions, 0) << "no constructor of a class that is no display object runs";
        EXPECT_EQ(image.isFile, c.isFile);
        ASSERT_NE(image.displayObject, nullptr);
        // A constructed object and a Loader are attached alike, directly under the field's display
        // node.
        EXPECT_EQ(image.displayObject->parent(), static_cast<TextFieldObject*>(razuvez::atomObject(field))->displayNode());
        EXPECT_EQ(scriptObjectOf(image.displayObject), c.object);
        EXPECT_EQ(imageReference(field, "im"), c.object);
    }
    EXPECT_EQ(imageReference(fieldWithHtml("plain"), "im"), "null");
}

// A symbol's class takes its symbol's size and gets a white holder sprite
// as its mask, both children of the field.
TEST_F(TextFieldImagesApiTest, ASymbolsImageTakesItsSizeAndAHolder)
{
    const Atom field = fieldWithHtml("a<img src='Pic' id='pic'>b<br>c<br>d");
    const ImageTag& image = engine(field).imageTags[0];
    ASSERT_NE(image.displayObject, nullptr);
    // These are the 20px by 10px of the rectangle in kPicture, as the tag gives no width or
    // height.
    EXPECT_EQ(image.width, 20);
    EXPECT_EQ(image.height, 10);
    ASSERT_NE(image.holder, nullptr);
    EXPECT_EQ(scriptObjectOf(image.holder), "[object Sprite]");
    EXPECT_EQ(image.displayObject->mask(), image.holder);
    EXPECT_EQ(image.holder->parent(), image.displayObject->parent());
}

// A file image arrives through its Loader from another host, which its
// policy file lets in: the field lays its text out around the image's size.
TEST_F(TextFieldImagesApiTest, AFileImageLoadsFromItsHostThroughThePolicyFile)
{
    // A second loopback address counts as another host, although both servers run on this machine.
    LoopbackHttpServer other(nullptr, "127.0.0.2");
    const std::string crossDomain =
        "<?xml version=\"1.0\"?>\n<cross-domain-policy>\n  <allow-access-from domain=\"*\"/>\n</cross-domain-policy>\n";
    // The answers are given in the order the requests are expected: the policy file first, then
    // the picture.
    other.respond(LoopbackHttpServer::response(200, crossDomain, "Content-Type: text/x-cross-domain-policy\r\n"));
    other.respond(LoopbackHttpServer::response(200, imageFile("png_rgb.png"), "Content-Type: image/png\r\n"));
    const Atom field = fieldWithHtml("a<img src='" + other.url("/pic.png") + "' id='pic' checkPolicyFile='true'>b<br>c");
    RichEditField& shown = engine(field);
    ASSERT_EQ(shown.imageTags.size(), 1u);
    const ImageTag& image = shown.imageTags[0];
    EXPECT_TRUE(image.checkPolicyFile);
    EXPECT_EQ(imageReference(field, "pic"), "[object Loader]");
    // The reference to the image tag is kept across the turns, so the load has to update that same
    // tag in place.
    ASSERT_TRUE(eventually([&] {
        turn();
        return image.loaded;
    }));
    const auto [width, height] = judgedSize("png_rgb");
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    const std::vector<vyr::RecordedHttpRequest> requests = other.requests();
    // Exactly two requests: the policy file is fetched once, and the picture only after it. The
    // count is asserted before the elements are read.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/crossdomain.xml");
    EXPECT_EQ(requests[1].target, "/pic.png");
    ASSERT_GE(shown.lineCount(), 2);
    const EParaFormat& para = shown.paraFormatAt(shown.line(1).chars()[0].paraFormat);
    // Insets are counted with 20 units to a pixel: for a picture 32 pixels wide the line would
    // start at 20 * (32 + 16) = 960.
    EXPECT_EQ(para.leftInset(1), 20 * (width + 16)) << "the text flows beside the arrived image";
}

} // namespace
} // namespace coreplayer::api::text_field_images_test
