#pragma once

// A context's GL table wrapped for a test: every call is counted by entry
// point and passed on, glGetError answers injected errors before GL's own,
// glGetString and glGetIntegerv answer the strings and numbers a test gives
// (null among the strings), storage of a refused sample count or format
// fails with the test's error as a driver without it does (the formats asked
// of renderbuffer storage are logged), glCheckFramebufferStatus may answer
// a chosen status, the texts given to glShaderSource are logged, and a
// refused entry point is null in the table, as on a library without it.
// One wrapper is in place at a time; it puts the context's own table back
// when it goes.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "host/eagl/EaglContext.h"

namespace host {

class GlApiWrapper {
public:
    explicit GlApiWrapper(EaglContext& context) : m_context(context), m_real(context.loadedGl())
    {
        EXPECT_EQ(s_active, nullptr) << "one GL table wrapper at a time";
        s_active = this;
        wrapEveryEntry();
        m_context.useGlTable(&m_wrapped);
    }
    ~GlApiWrapper()
    {
        m_context.useGlTable(nullptr);
        s_active = nullptr;
    }
    GlApiWrapper(const GlApiWrapper&) = delete;
    GlApiWrapper& operator=(const GlApiWrapper&) = delete;

    int32_t calls(const char* entry) const { return m_calls[index(entry)]; }
    // Calls of every entry point together.
    int32_t totalCalls() const
    {
        int32_t total = 0;
        for (int32_t count : m_calls)
            total += count;
        return total;
    }
    // Counts and the log of storage formats start again.
    void resetCalls()
    {
        m_calls.fill(0);
        m_storageFormats.clear();
        m_shaderSources.clear();
    }
    // glGetError answers these, in order, before asking GL.
    void injectError(GLenum code) { m_errors.push_back(code); }
    // glGetString(name) answers the text (null too) in place of GL's.
    void answerString(GLenum name, const char* text) { m_strings[name] = text ? std::string(text) : kNull; }
    // glGetIntegerv(name) answers the one value in place of GL's.
    void answerInteger(GLenum name, GLint value) { m_integers[name] = value; }
    // Multisampled renderbuffer storage of that sample count is not made
    // and the next glGetError answers the code; GL_NO_ERROR makes it again.
    void refuseSamples(GLsizei samples, GLenum code = GL_INVALID_OPERATION) { m_refusedSamples[samples] = code; }
    // Renderbuffer storage (plain or multisampled) and glTexImage2D of that
    // internal format are not made and the next glGetError answers the code;
    // GL_NO_ERROR makes them again.
    void refuseFormat(GLenum format, GLenum code = GL_INVALID_ENUM) { m_refusedFormats[format] = code; }
    // The internal formats asked of renderbuffer storage, refused ones too,
    // in call order.
    const std::vector<GLenum>& storageFormats() const { return m_storageFormats; }
    // Each glShaderSource call's strings joined, in call order; emptied
    // with the counts.
    const std::vector<std::string>& shaderSources() const { return m_shaderSources; }
    // glCheckFramebufferStatus answers the status in place of GL's; 0
    // answers GL's again.
    void answerFramebufferStatus(GLenum status) { m_framebufferStatus = status; }
    // glShaderSource hands GL a text that does not compile in place of
    // the one given (which is still logged).
    void breakShaderSources(bool broken) { m_breakShaders = broken; }
    // The entry is null in the wrapped table from now on.
    void refuse(const char* entry) { refuseAt(index(entry)); }

private:
    template <size_t Index, auto Member, typename Type = decltype(Member)>
    struct Trampoline;
    template <size_t Index, auto Member, typename Result, typename... Args>
    struct Trampoline<Index, Member, Result (*GlApi::*)(Args...)> {
        static Result call(Args... args) { return s_active->forward<Index, Member, Result>(args...); }
    };

    template <size_t Index, auto Member, typename Result, typename... Args>
    Result forward(Args... args)
    {
        ++m_calls[Index];
        if constexpr (Index == size_t(GlEntry::glGetError)) {
            if (!m_errors.empty()) {
                const GLenum code = m_errors.front();
                m_errors.pop_front();
                return code;
            }
        }
        if constexpr (Index == size_t(GlEntry::glGetString)) {
            auto answer = m_strings.find(args...);
            if (answer != m_strings.end())
                return answer->second == kNull ? nullptr : reinterpret_cast<const GLubyte*>(answer->second.c_str());
        }
        if constexpr (Index == size_t(GlEntry::glGetIntegerv)) {
            auto [name, out] = std::tuple(args...);
            if (auto answer = m_integers.find(name); answer != m_integers.end()) {
                *out = answer->second;
                return;
            }
        }
        if constexpr (Index == size_t(GlEntry::glCheckFramebufferStatus)) {
            if (m_framebufferStatus != 0)
                return m_framebufferStatus;
        }
        if constexpr (Index == size_t(GlEntry::glRenderbufferStorage)
                      || Index == size_t(GlEntry::glRenderbufferStorageOES)) {
            m_storageFormats.push_back(std::get<1>(std::tuple(args...)));
            if (refused(0, std::get<1>(std::tuple(args...))))
                return;
        }
        if constexpr (Index == size_t(GlEntry::glRenderbufferStorageMultisample)) {
            const auto call = std::tuple(args...);
            m_storageFormats.push_back(std::get<2>(call));
            if (refused(std::get<1>(call), std::get<2>(call)))
                return;
        }
        if constexpr (Index == size_t(GlEntry::glShaderSource)) {
            auto [shader, count, strings, lengths] = std::tuple(args...);
            std::string text;
            for (GLsizei i = 0; i < count; ++i)
                text += lengths && lengths[i] >= 0 ? std::string(strings[i], size_t(lengths[i])) : strings[i];
            m_shaderSources.push_back(std::move(text));
            if (m_breakShaders) {
                static const char* const kBroken = "this is not a shader;\n";
                return (m_real.*Member)(shader, 1, &kBroken, nullptr);
            }
        }
        if constexpr (Index == size_t(GlEntry::glTexImage2D)) {
            if (refused(0, GLenum(std::get<2>(std::tuple(args...)))))
                return;
        }
        return (m_real.*Member)(args...);
    }

    // Queues the error of a refused sample count or format.
    bool refused(GLsizei samples, GLenum format)
    {
        auto bySamples = m_refusedSamples.find(samples);
        auto byFormat = m_refusedFormats.find(format);
        if (samples > 0 && bySamples != m_refusedSamples.end() && bySamples->second != GL_NO_ERROR)
            m_errors.push_back(bySamples->second);
        else if (byFormat != m_refusedFormats.end() && byFormat->second != GL_NO_ERROR)
            m_errors.push_back(byFormat->second);
        else
            return false;
        return true;
    }

    void wrapEveryEntry()
    {
#define VYR_GL_WRAP_CORE(name, need) m_wrapped.name = &Trampoline<size_t(GlEntry::name), &GlApi::name>::call;
#define VYR_GL_WRAP_EXT(name, type, need) VYR_GL_WRAP_CORE(name, need)
        VYR_GL_ENTRY_POINTS(VYR_GL_WRAP_CORE, VYR_GL_WRAP_EXT)
#undef VYR_GL_WRAP_CORE
#undef VYR_GL_WRAP_EXT
    }

    void refuseAt(size_t entry)
    {
        switch (GlEntry(entry)) {
#define VYR_GL_REFUSE_CORE(name, need)                                                                             \
    case GlEntry::name:                                                                                            \
        m_wrapped.name = nullptr;                                                                                  \
        break;
#define VYR_GL_REFUSE_EXT(name, type, need) VYR_GL_REFUSE_CORE(name, need)
            VYR_GL_ENTRY_POINTS(VYR_GL_REFUSE_CORE, VYR_GL_REFUSE_EXT)
#undef VYR_GL_REFUSE_CORE
#undef VYR_GL_REFUSE_EXT
        case GlEntry::kCount:
            break;
        }
    }

    static size_t index(const char* entry)
    {
        const GlEntry found = GlApi::find(entry);
        EXPECT_NE(found, GlEntry::kCount) << entry << " is not in the GL table";
        return found == GlEntry::kCount ? 0 : size_t(found);
    }

    // Stands for a null answer among the strings.
    static inline const std::string kNull = std::string("\0null", 5);
    static inline GlApiWrapper* s_active = nullptr;

    EaglContext& m_context;
    GlApi m_real;
    GlApi m_wrapped;
    std::array<int32_t, size_t(GlEntry::kCount)> m_calls{};
    std::deque<GLenum> m_errors;
    std::map<GLenum, std::string> m_strings;
    std::map<GLenum, GLint> m_integers;
    std::map<GLsizei, GLenum> m_refusedSamples;
    std::map<GLenum, GLenum> m_refusedFormats;
    std::vector<GLenum> m_storageFormats;
    std::vector<std::string> m_shaderSources;
    GLenum m_framebufferStatus = 0;
    bool m_breakShaders = false;
};

} // namespace host
