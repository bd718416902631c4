#pragma once

// What a movie load tells its script Loader (when it has one) and the player's
// warning output; the script API's Loader and the player implement it.

#include <cstdint>

namespace razuvez {
class DomainEnv;
class VmObject;
}

namespace coreplayer {

class SecurityContext;
class SObject;

class LoaderLink {
public:
    // What the load decided about reading its content: the content's own
    // security context (null before its sandbox is known), the URL it was
    // loaded from (null for bytes in memory) and whether the sandbox let
    // the loading code read the content.
    struct LoadRecord {
        const SecurityContext* context = nullptr;
        const char* url = nullptr;
        bool contentAccessGranted = false;
    };
    // The loader's answer when asked whether an object of its movie may be
    // read: kRecordDecides with the record filled, or 0 when it has none.
    static constexpr int32_t kRecordDecides = 2;

    virtual ~LoaderLink() = default;
    // A Loader object exists for this load.
    virtual bool hasLoader() const = 0;
    virtual void dispatchSecurityError(int32_t errorId, const char* message) = 0;
    // The movie's import from a movie of the other script engine was
    // refused: the Loader's "securityError" with both URLs.
    virtual void dispatchImportRefused(const char* importerUrl, const char* exporterUrl) {}
    virtual void dispatchOpen() = 0;
    virtual void dispatchProgress(int32_t bytesLoaded, int32_t bytesTotal) = 0;
    virtual void setLoaderBytesTotal(int32_t bytesTotal) = 0;
    // The player's localized warning output (kind 3: to the debugger).
    virtual void reportLocalizedWarning(int32_t kind, int32_t messageId, const char* argument) = 0;
    // The domain environment the Loader chose for the movie's code; null
    // when the movie's code goes into its security domain's.
    virtual razuvez::DomainEnv* chosenDomainEnv() const { return nullptr; }
    // The LoaderInfo of the Loader the movie reports to; null without one.
    virtual razuvez::VmObject* loaderInfo() const { return nullptr; }
    virtual int32_t accessQuery(const SObject& object, LoadRecord& record) const { return 0; }
};

} // namespace coreplayer
