#ifndef VYR_ZRE_INTERFACE_H
#define VYR_ZRE_INTERFACE_H

/* The interface native extensions compile against: plain C, so that an
   extension needs nothing of the runtime's C++ headers. Every function but
   ZREDispatchStatusEventAsync works only inside a call the runtime made into
   the extension on the calling thread. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    ZRE_OK = 0,
    ZRE_NO_SUCH_NAME = 1,
    ZRE_INVALID_OBJECT = 2,
    ZRE_TYPE_MISMATCH = 3,
    ZRE_SCRIPT_ERROR = 4,
    ZRE_INVALID_ARGUMENT = 5,
    ZRE_READ_ONLY = 6,
    ZRE_WRONG_THREAD = 7,
    ZRE_ILLEGAL_STATE = 8,
    ZRE_INSUFFICIENT_MEMORY = 9
} ZREResult;

/* A script value; the null handle stands for null. */
typedef void* ZREObject;
/* An extension context as its extension sees it. */
typedef void* ZREContext;

typedef ZREObject (*ZREFunction)(ZREContext context, void* functionData, uint32_t argc, ZREObject argv[]);

typedef struct {
    const uint8_t* name;
    void* functionData;
    ZREFunction function;
} ZREFunctionEntry;

typedef void (*ZREContextInitializer)(void* extensionData, const uint8_t* contextType, ZREContext context,
                                      uint32_t* numFunctionsToSet, const ZREFunctionEntry** functionsToSet);
typedef void (*ZREContextFinalizer)(ZREContext context);
typedef void (*ZREInitializer)(void** extensionDataToSet, ZREContextInitializer* contextInitializerToSet,
                               ZREContextFinalizer* contextFinalizerToSet);
typedef void (*ZREFinalizer)(void* extensionData);

typedef struct {
    uint32_t length;
    uint8_t* bytes;
} ZREByteArrayInfo;

/* The pixels of an acquired BitmapData: premultiplied 32-bit words, rows
   rowStride words apart, pixels at the row lowest in memory (the last row
   when bottomUp is 1). */
typedef struct {
    uint32_t width;
    uint32_t height;
    uint32_t hasAlpha;
    uint32_t premultiplied;
    uint32_t rowStride;
    uint32_t bottomUp;
    uint32_t* pixels;
} ZREBitmapInfo;

/* Values */
ZREResult ZREGetObjectAsInt32(ZREObject object, int32_t* value);
ZREResult ZREGetObjectAsDouble(ZREObject object, double* value);
ZREResult ZREGetObjectAsBool(ZREObject object, uint32_t* value);
ZREResult ZREGetObjectAsUTF8(ZREObject object, uint32_t* length, const uint8_t** value);
ZREResult ZRENewObjectFromInt32(int32_t value, ZREObject* object);
ZREResult ZRENewObjectFromUint32(uint32_t value, ZREObject* object);
ZREResult ZRENewObjectFromDouble(double value, ZREObject* object);
ZREResult ZRENewObjectFromBool(uint32_t value, ZREObject* object);
ZREResult ZRENewObjectFromUTF8(uint32_t length, const uint8_t* value, ZREObject* object);

/* Objects */
ZREResult ZRENewObject(const uint8_t* className, uint32_t argc, ZREObject argv[], ZREObject* object,
                       ZREObject* thrownException);
ZREResult ZREGetObjectProperty(ZREObject object, const uint8_t* propertyName, ZREObject* propertyValue,
                               ZREObject* thrownException);
ZREResult ZRESetObjectProperty(ZREObject object, const uint8_t* propertyName, ZREObject propertyValue,
                               ZREObject* thrownException);

/* Arrays and vectors */
ZREResult ZREGetArrayLength(ZREObject arrayOrVector, uint32_t* length);
ZREResult ZRESetArrayLength(ZREObject arrayOrVector, uint32_t length);
ZREResult ZREGetArrayElementAt(ZREObject arrayOrVector, uint32_t index, ZREObject* value);
ZREResult ZRESetArrayElementAt(ZREObject arrayOrVector, uint32_t index, ZREObject value);

/* BitmapData: acquired pixels stay locked until released or until the call
   that acquired them returns. */
ZREResult ZREAcquireBitmapData(ZREObject object, ZREBitmapInfo* bitmapToSet);
ZREResult ZREInvalidateBitmapDataRect(ZREObject object, int32_t x, int32_t y, int32_t width, int32_t height);
ZREResult ZREReleaseBitmapData(ZREObject object);

/* ByteArray */
ZREResult ZREAcquireByteArray(ZREObject object, ZREByteArrayInfo* byteArrayToSet);
ZREResult ZREReleaseByteArray(ZREObject object);

/* Events */
ZREResult ZREDispatchStatusEventAsync(ZREContext context, const uint8_t* code, const uint8_t* level);

#ifdef __cplusplus
}
#endif

#endif
