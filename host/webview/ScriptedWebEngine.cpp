/*
 * Plays a web engine in memory, with pages that are only a URL and a content string. Loads, clicks
 * and history moves go through navigate, which asks the delegate, and then through load, which
 * reports start and end within one call. Errors queued for a URL are used up by its loads, one
 * each. Scripts wait in a queue until completeScripts ends them, and the journal records requests
 * in the order they came.
 */
#include "host/webview/ScriptedWebEngine.h"

#include <algorithm>
#include <utility>

namespace host {

using NavigationType = WebEngineDelegate::NavigationType;

// Without a delegate the load goes ahead unasked. With one, the decision counts as pending until
// the callback runs, which may be later; it uses this engine and lowers the count, so it must come
// once and while the engine lives.
void ScriptedWebEngine::navigate(const std::string& url, NavigationType type, Page page, Step step,
                                 int32_t historyIndex)
{
    if (!m_delegate) {
        load(std::move(page), step, historyIndex);
        return;
    }
    ++m_undecided;
    m_delegate->decidePolicy({url, type, true}, [this, page = std::move(page), step, historyIndex](bool allow) {
        --m_undecided;
        if (allow)
            load(page, step, historyIndex);
    });
}

// A failed load leaves the URL, content and history of the page shown before. The index parameter
// matters only for a history step; a reload changes neither list nor index.
void ScriptedWebEngine::load(Page page, Step step, int32_t historyIndex)
{
    if (page.content.empty())
        journal.push_back("fetch " + page.url);
    m_loading = true;
    if (m_delegate)
        m_delegate->loadStarted();
    auto failure = m_failures.find(page.url);
    // An emptied queue stays in the map, so finding the URL isn't enough. Each queued error serves
    // one load, and later loads of the URL succeed.
    if (failure != m_failures.end() && !failure->second.empty()) {
        Error error = std::move(failure->second.front());
        failure->second.pop_front();
        m_loading = false;
        // A test may name another URL as the failing one; left empty, it becomes the page's own.
        if (error.failingUrl.empty())
            error.failingUrl = page.url;
        if (m_delegate)
            m_delegate->loadFailed(error);
        return;
    }
    m_url = page.url;
    m_shownContent = page.content;
    if (step == Step::kNew) {
        // A new page drops those ahead of the current one. With three pages and index 0, the list
        // shrinks to one, grows to two and the index becomes 1. At the start, index -1 gives size
        // 0.
        m_history.resize(size_t(m_index + 1));
        m_history.push_back(page);
        m_index = int32_t(m_history.size()) - 1;
    } else if (step == Step::kHistory) {
        m_index = historyIndex;
    }
    // Cleared before the delegate hears of the end, so isLoading() already answers false inside
    // loadFinished.
    m_loading = false;
    if (m_delegate)
        m_delegate->loadFinished();
}

void ScriptedWebEngine::click(const std::string& url)
{
    // A fragment of the shown page moves within it.
    navigate(url, NavigationType::kLinkActivated, Page{url, ""}, Step::kNew, 0);
}

void ScriptedWebEngine::loadURL(const std::string& url)
{
    navigate(url, NavigationType::kOther, Page{url, ""}, Step::kNew, 0);
}

void ScriptedWebEngine::loadContent(const std::string& content, const std::string& mimeType,
                                    const std::string& baseUrl)
{
    journal.push_back("content " + baseUrl + " " + mimeType);
    // Empty content marks a page to be fetched, so an empty document is stored as one space to
    // keep load from recording a fetch.
    navigate(baseUrl, NavigationType::kOther, Page{baseUrl, content.empty() ? " " : content}, Step::kNew, 0);
}

void ScriptedWebEngine::stopLoading() { journal.push_back("stop"); }

void ScriptedWebEngine::reload()
{
    // Nothing has been loaded yet, so there is no page to repeat.
    if (m_index < 0)
        return;
    navigate(m_history[size_t(m_index)].url, NavigationType::kReload, m_history[size_t(m_index)], Step::kSame, 0);
}

void ScriptedWebEngine::goBack()
{
    if (!canGoBack())
        return;
    const Page& page = m_history[size_t(m_index - 1)];
    // The index moves in load, once the delegate has allowed the step; a refusal leaves the
    // history where it was.
    navigate(page.url, NavigationType::kBackForward, page, Step::kHistory, m_index - 1);
}

void ScriptedWebEngine::goForward()
{
    if (!canGoForward())
        return;
    const Page& page = m_history[size_t(m_index + 1)];
    navigate(page.url, NavigationType::kBackForward, page, Step::kHistory, m_index + 1);
}

void ScriptedWebEngine::evaluateScript(const std::string& source, std::function<void(const std::string&)> done)
{
    journal.push_back("script " + source);
    m_scripts.push_back(std::move(done));
}

void ScriptedWebEngine::completeScripts(const std::string& error)
{
    while (!m_scripts.empty()) {
        auto done = std::move(m_scripts.front());
        // Taken off the queue before it is called, so a callback may queue another script, which
        // this same loop then ends with the same error.
        m_scripts.pop_front();
        done(error);
    }
}

void ScriptedWebEngine::alert(const std::string& message)
{
    if (m_delegate)
        m_delegate->scriptAlert(message);
}

std::optional<bool> ScriptedWebEngine::confirm(const std::string& message)
{
    std::optional<bool> answer;
    // The callback writes to a local variable, so the delegate has to answer before scriptConfirm
    // returns. An empty result means that it gave no answer or that there is no delegate.
    if (m_delegate)
        m_delegate->scriptConfirm(message, [&answer](bool ok) { answer = ok; });
    return answer;
}

// The outer optional is empty when no answer came, the inner one when the delegate answered
// without a text. As in confirm, the answer must come during the call.
std::optional<std::optional<std::string>> ScriptedWebEngine::prompt(const std::string& message,
                                                                    const std::string& defaultText)
{
    std::optional<std::optional<std::string>> answer;
    if (m_delegate)
        m_delegate->scriptPrompt(message, defaultText,
                                 [&answer](std::optional<std::string> text) { answer = std::move(text); });
    return answer;
}

void ScriptedWebEngine::allowCertificate(const std::string& host, const std::string& certificatePem)
{
    journal.push_back("allow " + host + (certificatePem.empty() ? " without certificate" : ""));
    m_allowedHosts.push_back(host);
}

bool ScriptedWebEngine::allowed(const std::string& host) const
{
    return std::find(m_allowedHosts.begin(), m_allowedHosts.end(), host) != m_allowedHosts.end();
}

void ScriptedWebEngine::setFrame(int32_t x, int32_t y, int32_t width, int32_t height)
{
    journal.push_back("frame " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " "
                      + std::to_string(height));
}

// The shown page is one colour: the low bytes of its text's hash.
bool ScriptedWebEngine::snapshot(int32_t width, int32_t height, uint32_t* pixels, int32_t stride)
{
    if (m_index < 0)
        return false;
    // The hash is taken of the URL, so different contents under one URL look alike. The top byte
    // is set to make the colour opaque.
    const uint32_t colour = 0xff000000u | uint32_t(std::hash<std::string>{}(m_url)&0xffffffu);
    // Stride counts pixels, not bytes, and those between width and stride are left alone.
    for (int32_t y = 0; y < height; ++y)
        std::fill(pixels + int64_t(y) * stride, pixels + int64_t(y) * stride + width, colour);
    return true;
}

} // namespace host
