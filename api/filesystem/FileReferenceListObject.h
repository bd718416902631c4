#pragma once

// The native part of a script FileReferenceList: the FileReference objects
// of its last selection, and the sandbox that asked for it, whose files
// they become.

#include <memory>
#include <string>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "player/net/file/FileListReceiver.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
} // namespace razuvez

namespace coreplayer {
class SecurityContext;
}

namespace coreplayer::api {


class FileReferenceListObject final : public EventDispatcherObject {
public:
    FileReferenceListObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~FileReferenceListObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // ---- Natives ----
    static razuvez::ArrayObject* fileList(FileReferenceListObject* self, razuvez::MethodEnv* env);
    static bool browse(FileReferenceListObject* self, razuvez::ArrayObject* typeFilter, razuvez::MethodEnv* env);

private:
    class Receiver;
    void setFileList(razuvez::ArrayObject* list);

    razuvez::ArrayObject* m_fileList = nullptr;
    SecurityContext* m_securityContext = nullptr;
    std::unique_ptr<Receiver> m_receiver;
};

} // namespace coreplayer::api
