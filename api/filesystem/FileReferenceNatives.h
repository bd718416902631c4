#pragma once

// The natives of a script FileReference (and so of File): its file's
// properties, the dialogs, uploads, downloads, loads and saves through its
// core and the player's manager, each behind the sandbox's and the
// settings' checks, with the filter table a browse hands the dialog.

#include <cstdint>
#include <vector>

#include "host/dialogs/FileDialogs.h"

namespace razuvez {
class ArrayObject;
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
class String;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class FileReferenceObject;

class FileReferenceNatives {
public:
    static razuvez::String* permissionStatus(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    static void requestPermission(FileReferenceObject* self, razuvez::MethodEnv* env);
    // IOError 2038 for a size Numbers cannot hold exactly.
    static double size(FileReferenceObject* self, razuvez::MethodEnv* env);
    static razuvez::String* type(FileReferenceObject* self, razuvez::MethodEnv* env);
    // Null: the platform keeps no creator codes.
    static razuvez::String* creator(FileReferenceObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* creationDate(FileReferenceObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* modificationDate(FileReferenceObject* self, razuvez::MethodEnv* env);
    static bool browse(FileReferenceObject* self, razuvez::ArrayObject* typeFilter, razuvez::MethodEnv* env);
    static void upload(FileReferenceObject* self, razuvez::VmObject* request, razuvez::String* fieldName,
                       bool testUpload, razuvez::MethodEnv* env);
    static void uploadUnencoded(FileReferenceObject* self, razuvez::VmObject* request, razuvez::MethodEnv* env);
    static void download(FileReferenceObject* self, razuvez::VmObject* request, razuvez::String* defaultName,
                         razuvez::MethodEnv* env);
    static void cancel(FileReferenceObject* self, razuvez::MethodEnv* env);
    // Null until a load completed.
    static razuvez::ByteArrayObject* data(FileReferenceObject* self, razuvez::MethodEnv* env);
    static void load(FileReferenceObject* self, razuvez::ByteArrayObject* target, razuvez::MethodEnv* env);
    static void save(FileReferenceObject* self, razuvez::ByteArrayObject* source, razuvez::String* defaultName,
                     razuvez::MethodEnv* env);

    // File's dialogs; a player whose platform has none tells "ioError" 3230.
    static void browseForOpen(FileReferenceObject* self, razuvez::String* title, razuvez::ArrayObject* typeFilter,
                              razuvez::MethodEnv* env);
    static void browseForOpenMultiple(FileReferenceObject* self, razuvez::String* title,
                                      razuvez::ArrayObject* typeFilter, razuvez::MethodEnv* env);
    static void browseForSave(FileReferenceObject* self, razuvez::String* title, razuvez::MethodEnv* env);
    static void browseForDirectory(FileReferenceObject* self, razuvez::String* title, razuvez::MethodEnv* env);

    static constexpr int32_t kErrFilterFormat = 2097;
    // The rows of the filters up to the first that is no usable FileFilter;
    // false (2097) for none, or for macTypes given to some only. Never raises.
    static bool readFilters(razuvez::ArrayObject* typeFilter, std::vector<host::DialogFilter>& rows,
                            razuvez::MethodEnv* env);
    // The checks of a browse before its dialog, raised; false for a worker,
    // whose browses do nothing.
    static bool checkBrowse(const char* operation, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
