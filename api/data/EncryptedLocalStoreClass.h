#pragma once

// The natives of EncryptedLocalStore: each checks the caller's right to the
// application store first, then answers one of the store's result codes.

#include <cstdint>

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class EncryptedLocalStoreClass {
public:
    enum Result : int32_t {
        kSuccess = 0,
        kDatabaseAccessError = 1,
        kInternalError = 2,
        kOutOfMemory = 3,
        kSignatureInvalid = 4,
        kPassedInPublisherId = 5,
        kDigestComputationError = 6,
        kDigestCheckError = 7,
        kNotSupported = 8,
        kVersionMismatch = 9,
    };
    // Content of an API version above this one may use the store.
    static constexpr int32_t kLastUnsupportedApiVersion = 14;

    static bool isSupported(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static int32_t setItemNative(razuvez::ClassClosure* self, razuvez::String* name, razuvez::ByteArrayObject* data,
        bool stronglyBound, razuvez::MethodEnv* env);
    static int32_t getItemNative(razuvez::ClassClosure* self, razuvez::String* name, razuvez::ByteArrayObject* data,
        razuvez::MethodEnv* env);
    static int32_t removeItemNative(razuvez::ClassClosure* self, razuvez::String* name, razuvez::MethodEnv* env);
    static int32_t resetNative(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
