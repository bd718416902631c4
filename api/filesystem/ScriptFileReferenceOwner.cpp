#include "api/filesystem/ScriptFileReferenceOwner.h"

#include <cstring>

#include "api/events/EventRaising.h"
#include "api/filesystem/FileReferenceObject.h"
#include "player/net/file/FileReferenceCore.h"
#include "player/net/file/PlatformFileTransfer.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

razuvez::String* textOf(FileReferenceObject& object, const std::string& text)
{
    return object.toplevel()->core()->newStringFromUtf8(text.data(), int32_t(text.size()));
}

razuvez::String* intern(FileReferenceObject& object, const char* text)
{
    return object.toplevel()->core()->internCString(text);
}

} // namespace

ScriptFileReferenceOwner::ScriptFileReferenceOwner(FileReferenceObject& object) : m_object(object), m_hold(&object) {}

ScriptFileReferenceOwner::~ScriptFileReferenceOwner() = default;

void ScriptFileReferenceOwner::hold()
{
    m_hold.hold();
}

void ScriptFileReferenceOwner::release()
{
    m_hold.release();
}

void ScriptFileReferenceOwner::notify(const FileReferenceNotice& notice)
{
    if (!notice.scriptEvent)
        return;
    // A chosen file is the object's file before its listeners hear of it.
    if (std::strcmp(notice.scriptEvent, "select") == 0)
        m_object.adoptChosenPath();
    razuvez::String* type = intern(m_object, notice.scriptEvent);
    if (std::strcmp(notice.scriptEvent, "ioError") == 0)
        EventRaising::dispatchIOErrorEventWithUrl(&m_object, type, false, false, notice.errorId,
                                                  textOf(m_object, notice.firstText));
    else if (std::strcmp(notice.scriptEvent, "securityError") == 0)
        EventRaising::dispatchSecurityErrorEvent(&m_object, notice.errorId,
                                                 {textOf(m_object, notice.firstText), textOf(m_object, notice.secondText)});
    else
        EventRaising::dispatchSimpleEvent(&m_object, type, false, false);
}

void ScriptFileReferenceOwner::progress(double loaded, double total)
{
    EventRaising::dispatchProgressEvent(&m_object, intern(m_object, "progress"), false, false, uint64_t(loaded),
                                        uint64_t(total));
}

void ScriptFileReferenceOwner::uploadEnded(const UploadResponse& response, const std::string& url)
{
    const bool hearsResponseStatus = m_object.hasListenersFor(intern(m_object, "httpResponseStatus"), false);
    razuvez::String* target = textOf(m_object, url);
    for (const UploadEvent event : scriptUploadEvents(response, hearsResponseStatus)) {
        switch (event) {
        case UploadEvent::kResponseStatus:
            EventRaising::dispatchHTTPStatusEvent(&m_object, intern(m_object, "httpResponseStatus"), false, false,
                                                  response.status, target, target);
            break;
        case UploadEvent::kHttpStatus:
            EventRaising::dispatchHTTPStatusEvent(&m_object, intern(m_object, "httpStatus"), false, false,
                                                  response.status, target, target);
            break;
        case UploadEvent::kComplete:
            EventRaising::dispatchSimpleEvent(&m_object, intern(m_object, "complete"), false, false);
            break;
        case UploadEvent::kCompleteData:
            EventRaising::dispatchDataEvent(&m_object, intern(m_object, "uploadCompleteData"), false, false,
                                            textOf(m_object, response.text));
            break;
        case UploadEvent::kIOError:
            EventRaising::dispatchIOErrorEventWithUrl(&m_object, intern(m_object, "ioError"), false, false,
                                                      FileReferenceCore::kFileIOErrorId, target);
            break;
        }
    }
}

} // namespace coreplayer::api
