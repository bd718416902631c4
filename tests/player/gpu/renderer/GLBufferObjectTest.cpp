// Vertex and index buffers on Mesa: names reused through the renderer's
// unused names before GL is asked, the buffers' contents drawn from, and
// the list of buffers each leaves when it goes.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "player/gpu/glsl/GLSLSourceBuilder.h"
#include "player/gpu/renderer/GLBufferHost.h"
#include "player/gpu/renderer/GLBufferNames.h"
#include "player/gpu/renderer/GLBufferObject.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"

namespace coreplayer {
namespace {

using Stage = ShaderSourceBase::Stage;

// Runs buffer objects and their pool of names against a real GL context, with the fixture acting
// as the buffers' host. A buffer takes a name from the pool when it is made and gives it back on
// release or destruction; the pool asks GL only when it holds no unused name. The first test
// counts GL calls to follow names round that loop, and the second draws through two filled buffers
// and reads the pixels.
class GLBufferObjectTest : public GlslContextFixture, public GLBufferHost {
public:
    GLBufferNames& bufferNames() override { return names; }
    // Stores the address of a buffer that is going away, so entries may be compared but not
    // dereferenced.
    void unregisterBuffer(GLBufferObject* buffer) override { unregistered.push_back(buffer); }

protected:
    void TearDown() override
    {
        // The pool's names are deleted before the base teardown, while the context is still there;
        // a set-up that made no context has nothing to delete.
        if (context)
            names.deleteAll();
        GlslContextFixture::TearDown();
    }

    GLBufferNames names{*this};
    std::vector<GLBufferObject*> unregistered;
};

TEST_F(GLBufferObjectTest, ReleasedNamesAreTakenAgainBeforeGLIsAskedAndDeletedWithTheUnusedOnes)
{
    // Made before the first buffer so that its counts take in both names.
    host::GlApiWrapper wrapper(*context);
    auto first = std::make_unique<GLBufferObject>(*this);
    auto second = std::make_unique<GLBufferObject>(*this);
    EXPECT_EQ(wrapper.calls("glGenBuffers"), 2);
    ASSERT_TRUE(first->hasBuffer());
    // Both names are noted now, because releasing a buffer gives its name up.
    const uint32_t firstName = first->buffer();
    const uint32_t secondName = second->buffer();
    EXPECT_NE(firstName, secondName);

    first->release();
    EXPECT_FALSE(first->hasBuffer());
    EXPECT_FALSE(first->setVertices(3, 2, 4, nullptr)) << "nothing to fill without a name";
    // The address is kept for comparison only, since the buffer is destroyed on the next line.
    const GLBufferObject* gone = second.get();
    second.reset();
    // Only the destroyed buffer is listed: releasing the first gave back its name without
    // unregistering it.
    EXPECT_EQ(unregistered, (std::vector<GLBufferObject*>{const_cast<GLBufferObject*>(gone)}));
    EXPECT_EQ(names.unusedCount(), 2u);

    // The unused names were given back as first, then second, so the third buffer gets the
    // second's and the count of glGenBuffers stays at 2.
    GLBufferObject third(*this);
    EXPECT_EQ(third.buffer(), secondName) << "the name given back last";
    EXPECT_EQ(wrapper.calls("glGenBuffers"), 2);
    // The temporary vector lives until the end of the full expression, so its data is valid
    // throughout the call.
    EXPECT_TRUE(third.setIndices(3, std::vector<uint16_t>{0, 1, 2}.data()));
    third.release();

    // With the third released, both names are unused again, and one GL call deletes the two
    // together.
    names.deleteAll();
    EXPECT_EQ(wrapper.calls("glDeleteBuffers"), 1);
    EXPECT_EQ(names.unusedCount(), 0u);
    GLBufferObject fourth(*this);
    EXPECT_EQ(wrapper.calls("glGenBuffers"), 3) << "nothing left to take again";
}

// Four corners of the left half of a 4 x 4 target in one buffer, the two
// triangles covering it picked by indices in another.
TEST_F(GLBufferObjectTest, ADrawTakesItsVerticesAndIndicesFromTheBuffers)
{
    GLuint target = 0;
    GLuint framebuffer = 0;
    gl().glGenTextures(1, &target);
    gl().glBindTexture(GL_TEXTURE_2D, target);
    gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl().glGenFramebuffers(1, &framebuffer);
    gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    gl().glViewport(0, 0, 4, 4);
    // The texture was allocated without data, so its contents are undefined until this clear; the
    // right half must read 0 later.
    gl().glClearColor(0, 0, 0, 0);
    gl().glClear(GL_COLOR_BUFFER_BIT);

    GLSLSourceBuilder builder(*this);
    builder.addDeclarations(Stage::kVertex, "attribute vec2 a_position;\n");
    builder.addBody(Stage::kVertex, "gl_Position = vec4(a_position, 0.0, 1.0);\n");
    builder.addDeclarations(Stage::kFragment, "precision mediump float;\n");
    builder.addBody(Stage::kFragment, "gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n");
    // Attribute locations take effect at link time, so this comes before link() and matches the
    // index 0 used for the draw.
    builder.bindAttribute(0, "a_position");
    const std::unique_ptr<GlProgramBase> program = builder.link();
    ASSERT_NE(program, nullptr);
    program->use();

    // A far corner the indices never name, so that a draw from the wrong
    // buffer or the wrong order shows.
    const float corners[] = {-1, -1, 0, -1, 0, 1, -1, 1, 1, 1};
    // The triangles are (-1,-1), (0,-1), (0,1) and (-1,-1), (0,1), (-1,1), which together cover x
    // from -1 to 0.
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    GLBufferObject vertices(*this);
    GLBufferObject triangles(*this);
    ASSERT_TRUE(vertices.setVertices(5, 2, int32_t(sizeof(float)), corners));
    ASSERT_TRUE(triangles.setIndices(6, indices));
    EXPECT_EQ(vertices.kind(), GLBufferObject::kVertices);
    EXPECT_EQ(triangles.kind(), GLBufferObject::kIndices);
    EXPECT_EQ(vertices.components(), 2);
    // Starts at -1 so that a query that writes nothing cannot pass for an unbound buffer.
    GLint bound = -1;
    gl().glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "filling leaves no buffer bound for client-memory draws";

    // Both stay bound for the calls below, where the null pointers mean byte offset 0 into the
    // bound buffers, not client memory.
    vertices.bind();
    triangles.bind();
    gl().glEnableVertexAttribArray(0);
    gl().glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl().glDrawElements(GL_TRIANGLES, triangles.count(), GL_UNSIGNED_SHORT, nullptr);
    gl().glDisableVertexAttribArray(0);
    vertices.unbind();
    triangles.unbind();
    std::vector<uint8_t> pixels(4 * 4 * 4);
    gl().glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const uint8_t red = pixels[size_t((y * 4 + x) * 4)];
            // Columns 0 and 1 have centres at -0.75 and -0.25, inside the triangles; column 2 is
            // at 0.25, outside.
            EXPECT_EQ(red, x < 2 ? 255 : 0) << x << ", " << y;
        }
    }
    gl().glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl().glDeleteFramebuffers(1, &framebuffer);
    gl().glDeleteTextures(1, &target);
}

} // namespace
} // namespace coreplayer
