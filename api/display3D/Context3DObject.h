/*
 * Gives a script Context3D its native methods, as static functions that take the object as self
 * and the caller's env, through which errors are raised. A creator checks its arguments, charges
 * the device's budget, has the device make the resource and returns it wrapped in a script object.
 * The readback checks in the same way and then fills a bitmap. Both use m_device without a null
 * test, so a device has to be in place first. setTextureAt and setRenderToTexture sort a texture
 * by its class and pass it to the natives with Internal in their names.
 */
#pragma once

// The native object of a script Context3D: the one device it owns, the
// Dudud3A that made it, and the natives that parse the script's strings,
// check arguments in their fixed order and forward to the device. With
// error checking on, a failed clear, draw or present is checked again rule
// by rule so that the script sees the first broken rule's error.
//
// Setters never check for disposal: after dispose they write into the
// stand-by device. Creators, draws, presents and readbacks do.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/display3D/Context3DOwner.h"
#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class DoubleVectorObject;
class MethodEnv;
class String;
}

namespace coreplayer {
class Context3DDevice;
class Context3DTelemetry;
class DeviceIndexBuffer;
class DeviceResource;
}

namespace coreplayer::api {

class BitmapDataObject;
class Context3DScriptErrors;
class Display3DResourceObject;
class Matrix3DObject;
class PointObject;
class RectangleObject;
class TextureBaseObject;

// Context3DOwner and Context3DTextureWork name this class a friend, so it can keep both ends of
// each link: an entry in m_boundContexts goes with m_owner, and an entry in m_textureWork goes
// with that work's m_context. Changing one end alone would leave a raw pointer to an object that
// may be gone.
class Context3DObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrDisposed = 3694;
    static constexpr int32_t kErrOperationFailed = 3710;

    Context3DObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    // Defined out of line because Context3DDevice is only declared here and unique_ptr needs the
    // complete type to delete it. No owner or work may still point here afterwards, since their
    // destructors call unbindOwner and removeTextureWork through those pointers.
    ~Context3DObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // ---- What the Dudud3A and the texture classes use ---------------------------

    // Takes over the device, drops any previous one, and sets its switches
    // from the code context's compatibility flags.
    void bindDevice(Context3DOwner* owner, std::unique_ptr<Context3DDevice> device, uint64_t compatibilityFlags);
    // Dereferences without a test. bindDevice drops the previous device, so a reference kept
    // across it dangles; ask again instead of storing it.
    Context3DDevice& device() const { return *m_device; }
    // Null until bindDevice and again after unbindOwner, so callers have to test it.
    Context3DOwner* owner() const { return m_owner; }
    // True does not mean that device() is unusable: setters still go through it after dispose.
    bool disposed() const { return m_disposed; }
    // While this is false, drawToBitmapData returns without copying, though only after its
    // argument checks have had their chance to raise.
    bool backBufferConfigured() const { return m_backBufferConfigured; }
    // Content scale, zoom and their product when the back buffer was configured.
    const float* contentScale() const { return m_contentScale; }
    bool enableErrorChecking() const { return m_enableErrorChecking; }
    // Listed work stops on dispose; completeAsyncUploads runs it once a tick.
    // Work listed with another context leaves that one's list first.
    void addTextureWork(Context3DTextureWork* work);
    // Runs from ~Context3DTextureWork, when the derived part of the work is already destroyed. It
    // may touch the list and m_context, but must not call the work's virtuals.
    void removeTextureWork(Context3DTextureWork* work);
    // Forgets the owner, on both sides.
    void unbindOwner();
    void stopAsyncWork();
    void completeAsyncUploads();
    // The dispose every end of a context goes through.
    void dispose(bool recreate, razuvez::MethodEnv* env);

    // ---- Natives ----------------------------------------------------------------------

    static bool supportsVideoTexture(razuvez::ClassClosure*, razuvez::MethodEnv*) { return true; }
    static razuvez::String* driverInfo(Context3DObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom profile(Context3DObject* self, razuvez::MethodEnv* env);
    static double totalGPUMemory(Context3DObject* self, razuvez::MethodEnv* env);
    static bool getEnableErrorChecking(Context3DObject* self, razuvez::MethodEnv*);
    static void setEnableErrorChecking(Context3DObject* self, bool value, razuvez::MethodEnv*);
    static int32_t backBufferWidth(Context3DObject* self, razuvez::MethodEnv* env);
    static int32_t backBufferHeight(Context3DObject* self, razuvez::MethodEnv* env);
    static int32_t maxBackBufferWidth(Context3DObject* self, razuvez::MethodEnv* env);
    static int32_t maxBackBufferHeight(Context3DObject* self, razuvez::MethodEnv* env);
    static void setMaxBackBufferWidth(Context3DObject* self, int32_t value, razuvez::MethodEnv* env);
    static void setMaxBackBufferHeight(Context3DObject* self, int32_t value, razuvez::MethodEnv* env);
    static void configureBackBuffer(Context3DObject* self, int32_t width, int32_t height, int32_t antiAlias,
                                    bool enableDepthAndStencil, bool bestResolution, bool bestResolutionOnZoom,
                                    razuvez::MethodEnv* env);
    static void setFillMode(Context3DObject* self, razuvez::String* mode, razuvez::MethodEnv* env);
    static void disposeNative(Context3DObject* self, bool recreate, razuvez::MethodEnv* env);
    static void clear(Context3DObject* self, double red, double green, double blue, double alpha, double depth,
                      uint32_t stencil, uint32_t mask, razuvez::MethodEnv* env);
    // Display3DResourceObject is the wrapper of index buffers, vertex buffers and programs alike,
    // so the C++ type of this argument does not tell which of them arrived.
    static void drawTriangles(Context3DObject* self, Display3DResourceObject* indexBuffer, int32_t firstIndex,
                              int32_t numTriangles, razuvez::MethodEnv* env);
    // The instance count comes before firstIndex and numTriangles. All three are int32_t, so the
    // compiler will not notice swapped arguments.
    static void drawTrianglesInstanced(Context3DObject* self, Display3DResourceObject* indexBuffer,
                                       int32_t numInstances, int32_t firstIndex, int32_t numTriangles,
                                       razuvez::MethodEnv* env);
    static void present(Context3DObject* self, razuvez::MethodEnv* env);
    static void setVertexBufferAt(Context3DObject* self, int32_t index, Display3DResourceObject* buffer,
                                  int32_t bufferOffset, razuvez::String* format, razuvez::MethodEnv* env);
    static void setProgram(Context3DObject* self, Display3DResourceObject* program, razuvez::MethodEnv* env);
    static void setProgramConstantsFromVector(Context3DObject* self, razuvez::String* programType,
                                              int32_t firstRegister, razuvez::DoubleVectorObject* data,
                                              int32_t numRegisters, razuvez::MethodEnv* env);
    static void setProgramConstantsFromMatrix(Context3DObject* self, razuvez::String* programType,
                                              int32_t firstRegister, Matrix3DObject* matrix, bool transposed,
                                              razuvez::MethodEnv* env);
    // Here numRegisters comes before the data, while the vector form takes it after.
    static void setProgramConstantsFromByteArray(Context3DObject* self, razuvez::String* programType,
                                                 int32_t firstRegister, int32_t numRegisters,
                                                 razuvez::ByteArrayObject* data, uint32_t offset,
                                                 razuvez::MethodEnv* env);
    // Counts and sizes stay signed in the creators so that a negative value from the script can be
    // seen and refused; read as unsigned, -1 would turn into 4294967295.
    static razuvez::Atom createIndexBuffer(Context3DObject* self, int32_t indexCount, razuvez::String* usage,
                                           razuvez::MethodEnv* env);
    static razuvez::Atom createVertexBuffer(Context3DObject* self, int32_t numVertices, int32_t dwordsPerVertex,
                                            razuvez::String* usage, razuvez::MethodEnv* env);
    static razuvez::Atom createVertexBufferForInstances(Context3DObject* self, int32_t numVertices,
                                                        int32_t dwordsPerVertex, int32_t instancesPerElement,
                                                        razuvez::String* usage, razuvez::MethodEnv* env);
    // The result is a script object even when the back end made no program; nothing is raised for
    // that.
    static razuvez::Atom createProgram(Context3DObject* self, razuvez::MethodEnv* env);
    // The request to render into the texture takes effect only with streamingLevels 0 and a
    // renderable format. Otherwise it is dropped without an error.
    static razuvez::Atom createTexture(Context3DObject* self, int32_t width, int32_t height, razuvez::String* format,
                                       bool optimizeForRenderToTexture, int32_t streamingLevels,
                                       razuvez::MethodEnv* env);
    static razuvez::Atom createCubeTexture(Context3DObject* self, int32_t size, razuvez::String* format,
                                           bool optimizeForRenderToTexture, int32_t streamingLevels,
                                           razuvez::MethodEnv* env);
    // Has no streamingLevels, and the sides need not be powers of two. In return the format has to
    // be renderable and the profile above baseline constrained.
    static razuvez::Atom createRectangleTexture(Context3DObject* self, int32_t width, int32_t height,
                                                razuvez::String* format, bool optimizeForRenderToTexture,
                                                razuvez::MethodEnv* env);
    static razuvez::Atom createVideoTexture(Context3DObject* self, razuvez::MethodEnv* env);
    // The three actions are all strings, in the order both pass, depth fail, depth pass with
    // stencil fail. A swapped pair compiles without a word.
    static void setStencilActions(Context3DObject* self, razuvez::String* face, razuvez::String* compare,
                                  razuvez::String* bothPass, razuvez::String* depthFail,
                                  razuvez::String* depthPassStencilFail, razuvez::MethodEnv* env);
    static void setStencilReferenceValue(Context3DObject* self, uint32_t reference, uint32_t readMask,
                                         uint32_t writeMask, razuvez::MethodEnv* env);
    static void setDepthTest(Context3DObject* self, bool depthMask, razuvez::String* compare,
                             razuvez::MethodEnv* env);
    static void setScissorRectangle(Context3DObject* self, RectangleObject* rectangle, razuvez::MethodEnv* env);
    // setTextureAt passes null here for an empty sampler, and otherwise an object of one of the
    // four texture classes.
    static void setTextureInternal(Context3DObject* self, int32_t sampler, TextureBaseObject* texture,
                                   razuvez::MethodEnv* env);
    static void setSamplerStateAt(Context3DObject* self, int32_t sampler, razuvez::String* wrap,
                                  razuvez::String* filter, razuvez::String* mipFilter, razuvez::MethodEnv* env);
    static void setCulling(Context3DObject* self, razuvez::String* face, razuvez::MethodEnv* env);
    static void setRenderToBackBuffer(Context3DObject* self, razuvez::MethodEnv* env);
    // targetKind is 1 for a 2D texture, 2 for a cube and 3 for a rectangle; setRenderToTexture
    // passes 0 together with a null texture. surfaceSelector is a face from 0 to 5 for a cube and
    // has to be 0 for the other two.
    static void setRenderToTextureInternal(Context3DObject* self, TextureBaseObject* texture, int32_t targetKind,
                                           bool enableDepthAndStencil, int32_t antiAlias, int32_t surfaceSelector,
                                           int32_t outputIndex, razuvez::MethodEnv* env);
    static void setBlendFactors(Context3DObject* self, razuvez::String* source, razuvez::String* destination,
                                razuvez::MethodEnv* env);
    static void setColorMask(Context3DObject* self, bool red, bool green, bool blue, bool alpha,
                             razuvez::MethodEnv* env);
    // A null sourceRect means the whole back buffer and a null destPoint the bitmap's top left
    // corner. A null destination is an error.
    static void drawToBitmapData(Context3DObject* self, BitmapDataObject* destination, RectangleObject* sourceRect,
                                 PointObject* destPoint, razuvez::MethodEnv* env);

    // The compiled script methods.
    static razuvez::Atom setTextureAt(razuvez::VmObject* self, int32_t sampler, razuvez::VmObject* texture,
                                      razuvez::MethodEnv* env);
    // Both objects arrive as plain VmObject pointers. The texture's class is tested at run time
    // before the cast, while self is cast without a test.
    static razuvez::Atom setRenderToTexture(razuvez::VmObject* self, razuvez::VmObject* texture,
                                            bool enableDepthAndStencil, int32_t antiAlias, int32_t surfaceSelector,
                                            int32_t outputIndex, razuvez::MethodEnv* env);

private:
    // The arguments of configureBackBuffer in the same order, in a form that can be kept after the
    // call has returned.
    struct BackBufferRequest {
        int32_t width = 0;
        int32_t height = 0;
        int32_t antiAlias = 0;
        bool depthAndStencil = false;
        bool bestResolution = false;
        bool bestResolutionOnZoom = false;
    };

    // Raises 3694 once disposed.
    void checkNotDisposed(razuvez::MethodEnv* env) const;
    // The quiet gate: true when the call goes on; raises 3694 only under
    // error checking.
    bool passesQuietGate(razuvez::MethodEnv* env) const;
    // After a failed command under error checking: the first broken rule's
    // error, else 3710.
    [[noreturn]] void raiseCommandFailure(razuvez::MethodEnv* env);
    // Takes numTriangles before firstIndex, the reverse of the natives. A script's
    // drawTriangles(buffer, 6, 2) means firstIndex 6 and numTriangles 2, so it has to be passed on
    // here as 2, 6.
    void runCheckedDraw(Display3DResourceObject* indexBuffer, int32_t numTriangles, int32_t firstIndex,
                        int32_t numInstances, bool instanced, razuvez::MethodEnv* env);
    // Where the call records go (recordCall builds them only while 3D
    // calls are captured).
    Context3DTelemetry* telemetry() const;
    void applyBackBufferRequest(razuvez::MethodEnv* env);
    void setMaxBackBufferSide(int32_t value, bool width);

    // Kept apart from m_device because a disposed context still has a device for its setters to
    // write into; a null test on the device would not tell.
    bool m_disposed = false;
    bool m_enableErrorChecking = false;
    bool m_backBufferConfigured = false;
    bool m_backBufferWidthInRange = false;
    bool m_backBufferHeightInRange = false;
    // Not owned. It stays valid because the owner's destructor calls unbindOwner on each context
    // still bound to it.
    Context3DOwner* m_owner = nullptr;
    // The context is the sole owner. The Dudud3A and the natives only borrow the device by
    // reference.
    std::unique_ptr<Context3DDevice> m_device;
    // Not owned. A piece of work is listed here exactly while its m_context points to this object,
    // and it takes itself out when it is destroyed.
    std::vector<Context3DTextureWork*> m_textureWork;
    // Index 0 is the content scale, 1 the zoom and 2 their product, the layout that
    // Context3DOwner::stageScale fills: 2.0 and 1.5 give 3.0. Ones stand for no scaling.
    float m_contentScale[3] = {1.0f, 1.0f, 1.0f};
    // Empty means that no request is held, which a request made of zeros could not express.
    std::optional<BackBufferRequest> m_backBufferRequest;
    int32_t m_driverInfoState = 0;
    std::string m_driverInfoText;
};

} // namespace coreplayer::api
