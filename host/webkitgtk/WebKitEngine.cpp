/*
 * Puts a WebKitGTK view behind the engine interface and turns its GLib signals into delegate
 * calls. The factory starts a run loop timer before it makes an engine. Each tick of that timer
 * runs GLib, and there the signal handlers and the answers to scripts, titles and snapshots
 * arrive. Loads go out at once and come back as signals, but the report of a finished load waits
 * for one more script that reads the title. Script and title answers can outlive the engine, so
 * each holds a shared flag that the destructor clears.
 */
#include "host/webkitgtk/WebKitEngine.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

namespace host {

// The literals join into one line of script, so each statement needs its own semicolon and a line
// comment inside would swallow the rest.
const char* const WebKitEngine::kViewportScript =
    "var meta = document.createElement('meta');"
    "meta.name = 'viewport';"
    "meta.content = 'width = device-width, initial-scale = 1.0, user-scalable = yes';"
    "document.getElementsByTagName('head')[0].appendChild(meta);"
    "var style = document.createElement('style');"
    "style.innerHTML = 'body { -webkit-text-size-adjust:auto; }';"
    "document.getElementsByTagName('head')[0].appendChild(style);";

namespace {

// Raised by the constructor and lowered by the destructor; the factory stops its timer when this
// is zero, so both must stay paired.
int32_t g_liveEngines = 0;

using NavigationType = WebEngineDelegate::NavigationType;

NavigationType navigationTypeOf(WebKitNavigationType type)
{
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return NavigationType::kLinkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return NavigationType::kFormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return NavigationType::kBackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return NavigationType::kReload;
    default:
        return NavigationType::kOther;
    }
}

std::string hostOf(const char* uri)
{
    std::string text = uri ? uri : "";
    const size_t start = text.find("://");
    if (start == std::string::npos)
        return "";
    const size_t end = text.find_first_of(":/?#", start + 3);
    return text.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

} // namespace

// The handlers get the engine as their data pointer and, being nested in its class, may touch its
// private fields. TRUE tells WebKit that the signal is dealt with; FALSE leaves it to WebKit's
// default.
struct WebKitEngine::Signals {
    static gboolean decidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data)
    {
        auto* engine = static_cast<WebKitEngine*>(data);
        // A response decision is of another GObject type and has no navigation action, so it must
        // leave before the cast below.
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE || !engine->m_delegate)
            return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(request);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // No new view is made: the request loads in this one.
            webkit_policy_decision_ignore(decision);
            webkit_web_view_load_uri(view, uri);
            return TRUE;
        }
        WebEngineDelegate::NavigationAction asked{uri ? uri : "",
                                                  navigationTypeOf(webkit_navigation_action_get_navigation_type(action)),
                                                  true};
        // The delegate may answer after this handler has returned, so the decision is held until
        // then. The answer drops that reference and must therefore come exactly once. It captures
        // the decision alone, so it doesn't need the engine to be alive.
        g_object_ref(decision);
        engine->m_delegate->decidePolicy(asked, [decision](bool allow) {
            if (allow)
                webkit_policy_decision_use(decision);
            else
                webkit_policy_decision_ignore(decision);
            g_object_unref(decision);
        });
        return TRUE;
    }

    static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
    {
        auto* engine = static_cast<WebKitEngine*>(data);
        if (event == WEBKIT_LOAD_STARTED) {
            // Without this reset, one failed load would silence the finish of the loads after it.
            // The title kept from the document before goes too.
            engine->m_failed = false;
            engine->m_documentTitle.clear();
            if (engine->m_delegate)
                engine->m_delegate->loadStarted();
        } else if (event == WEBKIT_LOAD_FINISHED && !engine->m_failed) {
            // The delegate hears of the end from the title query's callback, not from here.
            engine->finishWithTitle();
        }
    }

    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data)
    {
        auto* engine = static_cast<WebKitEngine*>(data);
        // Set before the delegate is told, because WebKit still sends FINISHED after a failure and
        // loadChanged must pass over it.
        engine->m_failed = true;
        WebEngineDelegate::LoadError failure;
        failure.description = error->message;
        failure.failingUrl = uri ? uri : "";
        // Cancelled and interrupted loads are told apart from real failures; other errors keep the
        // kind that LoadError starts with.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
            failure.kind = WebEngineDelegate::ErrorKind::kCancelled;
        else if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
            failure.kind = WebEngineDelegate::ErrorKind::kInterrupted;
        if (engine->m_delegate)
            engine->m_delegate->loadFailed(failure);
        // TRUE also keeps WebKit from showing its own error page.
        return TRUE;
    }

    static gboolean loadFailedWithTlsErrors(WebKitWebView*, gchar* uri, GTlsCertificate* certificate,
                                            GTlsCertificateFlags, gpointer data)
    {
        auto* engine = static_cast<WebKitEngine*>(data);
        // WebKit reports a bad certificate here instead of through loadFailed, as long as this
        // returns TRUE, so the flag has to be set here as well.
        engine->m_failed = true;
        gchar* pem = nullptr;
        // The property comes back as a new string that is freed below. Host and PEM go into the
        // error in the form allowCertificate takes them.
        g_object_get(certificate, "certificate-pem", &pem, nullptr);
        WebEngineDelegate::LoadError failure{WebEngineDelegate::ErrorKind::kCertificate,
                                             "The certificate for this server is invalid.", uri ? uri : "",
                                             hostOf(uri), pem ? pem : ""};
        g_free(pem);
        if (engine->m_delegate)
            engine->m_delegate->loadFailed(failure);
        return TRUE;
    }

    // An alert is over when the handler returns. Confirm and prompt hold a reference to the
    // dialog, so the delegate may answer later while the page's script waits. Their answer sets
    // the result, closes the dialog and releases it, in that order, and must come once.
    static gboolean scriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data)
    {
        auto* engine = static_cast<WebKitEngine*>(data);
        if (!engine->m_delegate)
            return FALSE;
        const std::string message = webkit_script_dialog_get_message(dialog);
        switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            engine->m_delegate->scriptAlert(message);
            return TRUE;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            webkit_script_dialog_ref(dialog);
            engine->m_delegate->scriptConfirm(message, [dialog](bool ok) {
                webkit_script_dialog_confirm_set_confirmed(dialog, ok);
                webkit_script_dialog_close(dialog);
                webkit_script_dialog_unref(dialog);
            });
            return TRUE;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            webkit_script_dialog_ref(dialog);
            engine->m_delegate->scriptPrompt(message, webkit_script_dialog_prompt_get_default_text(dialog),
                                             [dialog](std::optional<std::string> text) {
                                                 // With no text set, the page's prompt() returns
                                                 // null, which differs from an empty string typed by
                                                 // the user.
                                                 if (text)
                                                     webkit_script_dialog_prompt_set_text(dialog, text->c_str());
                                                 webkit_script_dialog_close(dialog);
                                                 webkit_script_dialog_unref(dialog);
                                             });
            return TRUE;
        // Other dialogs, such as the one before leaving a page, stay with WebKit.
        default:
            return FALSE;
        }
    }
};

std::unique_ptr<WebKitEngine> WebKitEngine::create(const WebKitPlacement& placement)
{
    // Unlike gtk_init, this returns when no display can be opened instead of ending the process.
    if (!gtk_init_check(nullptr, nullptr))
        return nullptr;
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new(kViewportScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    // The script is added before the view exists, so the first document gets it too. Manager and
    // view keep their own references, and the local ones are dropped.
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    GtkWidget* widget = webkit_web_view_new_with_user_content_manager(content);
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(widget));
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // A popup over a window of another connection needs that window's
    // server; elsewhere the view stays offscreen.
    WebKitPlacement placed = placement;
    // The cleared value is what the engine stores, so setFrame later takes its offscreen branch
    // and makes no X11 calls on, say, a Wayland display.
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default()))
        placed.overWindow = 0;
    // Window managers leave a popup alone, so it stays where setFrame moves it.
    GtkWidget* window = placed.overWindow ? gtk_window_new(GTK_WINDOW_POPUP) : gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window), widget);
    gtk_widget_set_size_request(widget, 1, 1);
    if (placed.overWindow) {
        gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
        // A point of the page is a point of the stage.
        webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(widget), placed.pixelsPerPoint);
        // Only the view is shown here. The popup itself stays hidden until setFrame gives it a
        // frame that isn't empty, while an offscreen window is shown at once so that it can
        // render.
        gtk_widget_show(widget);
    } else {
        gtk_widget_show_all(window);
    }
    // The constructor is private, out of reach of make_unique. From here on the engine answers for
    // destroying the window, and the view with it.
    return std::unique_ptr<WebKitEngine>(new WebKitEngine(window, WEBKIT_WEB_VIEW(widget), placed));
}

WebKitEngine::WebKitEngine(GtkWidget* window, WebKitWebView* view, const WebKitPlacement& placement)
    : m_window(window), m_view(view), m_placement(placement)
{
    // These connections carry a bare pointer to the engine, which the destructor has to
    // disconnect.
    g_signal_connect(view, "decide-policy", G_CALLBACK(&Signals::decidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(&Signals::loadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(&Signals::loadFailed), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(&Signals::loadFailedWithTlsErrors), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(&Signals::scriptDialog), this);
    ++g_liveEngines;
}

// The flag falls first, so that pending script and title callbacks find the engine gone. The
// handlers are disconnected before the window is destroyed, or signals sent during its teardown
// would reach a half destroyed engine.
WebKitEngine::~WebKitEngine()
{
    *m_alive = false;
    g_signal_handlers_disconnect_by_data(m_view, this);
    gtk_widget_destroy(m_window);
    --g_liveEngines;
}

int32_t WebKitEngine::liveCount() { return g_liveEngines; }

void WebKitEngine::pump()
{
    // Null means GLib's default context and FALSE means don't block; the loop ends at the first
    // turn that dispatched nothing.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// The condition is tested before the clock, so one that already holds gives true even with a
// timeout of 0. The thread sleeps a millisecond only when GLib had nothing to do. Any GLib
// callback can run in here, delegate calls included.
bool WebKitEngine::pumpUntil(const std::function<bool()>& done, int32_t timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    }
    return true;
}

void WebKitEngine::loadURL(const std::string& url) { webkit_web_view_load_uri(m_view, url.c_str()); }

void WebKitEngine::loadContent(const std::string& content, const std::string& mimeType, const std::string& baseUrl)
{
    if (g_ascii_strcasecmp(mimeType.c_str(), "text/html") == 0) {
        webkit_web_view_load_html(m_view, content.c_str(), baseUrl.c_str());
        return;
    }
    // Types other than HTML go as counted bytes, so content with zero bytes in it arrives whole.
    // GBytes copies the data, so the caller's string needn't outlive the call.
    GBytes* bytes = g_bytes_new(content.data(), content.size());
    webkit_web_view_load_bytes(m_view, bytes, mimeType.c_str(), "utf-8", baseUrl.c_str());
    g_bytes_unref(bytes);
}

void WebKitEngine::stopLoading() { webkit_web_view_stop_loading(m_view); }
void WebKitEngine::reload() { webkit_web_view_reload(m_view); }
void WebKitEngine::goBack() { webkit_web_view_go_back(m_view); }
void WebKitEngine::goForward() { webkit_web_view_go_forward(m_view); }
bool WebKitEngine::canGoBack() const { return webkit_web_view_can_go_back(m_view); }
bool WebKitEngine::canGoForward() const { return webkit_web_view_can_go_forward(m_view); }

std::string WebKitEngine::url() const
{
    const char* uri = webkit_web_view_get_uri(m_view);
    return uri ? uri : "";
}

std::string WebKitEngine::title() const
{
    const char* title = webkit_web_view_get_title(m_view);
    // WebKit's own title wins once it is there; until then the one read by finishWithTitle stands
    // in.
    return title && *title ? title : m_documentTitle;
}

namespace {

// The engine pointer may be followed only while the flag reads true. The shared pointer keeps the
// flag itself readable after the engine is destroyed.
struct TitleQuery {
    WebKitEngine* engine;
    std::shared_ptr<bool> alive;
};

} // namespace

// WebKit tells a page's title a little after its load's end: the document
// is asked for it first, so that whoever hears the end reads the title.
void WebKitEngine::finishWithTitle()
{
    // Ownership passes to the callback, which frees the query on each of its paths.
    auto* query = new TitleQuery{this, m_alive};
    webkit_web_view_evaluate_javascript(
        m_view, "document.title", -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<TitleQuery> asked(static_cast<TitleQuery*>(data));
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            // This test comes before the first use of the engine; the value must be released even
            // when the engine is gone.
            if (!*asked->alive) {
                if (value)
                    g_object_unref(value);
                return;
            }
            WebKitEngine& engine = *asked->engine;
            // If the script failed or gave no string, the title stays as it was and the finish is
            // still reported.
            if (value && jsc_value_is_string(value)) {
                gchar* text = jsc_value_to_string(value);
                engine.m_documentTitle = text ? text : "";
                g_free(text);
            }
            if (value)
                g_object_unref(value);
            // The delegate's call comes last, since the engine isn't touched after it.
            if (engine.m_delegate)
                engine.m_delegate->loadFinished();
        },
        query);
}

bool WebKitEngine::isLoading() const { return webkit_web_view_is_loading(m_view); }

namespace {

struct Evaluation {
    std::function<void(const std::string&)> done;
    std::shared_ptr<bool> alive;
};

// Gives done an empty string when the script ran and WebKit's message when it didn't. If the
// engine was destroyed meanwhile, done is dropped without a call, so callers can't count on it for
// cleanup.
void evaluated(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const std::string text = error ? error->message : "";
    if (error)
        g_error_free(error);
    if (value)
        g_object_unref(value);
    if (*evaluation->alive)
        evaluation->done(text);
}

} // namespace

void WebKitEngine::evaluateScript(const std::string& source, std::function<void(const std::string&)> done)
{
    auto* evaluation = new Evaluation{std::move(done), m_alive};
    webkit_web_view_evaluate_javascript(m_view, source.c_str(), gssize(source.size()), nullptr, nullptr, nullptr,
                                        &evaluated, evaluation);
}

// The exception is set on the web context, so it holds for the other views of that context too.
// PEM text that can't be parsed changes nothing, and no reload is started from here.
void WebKitEngine::allowCertificate(const std::string& host, const std::string& certificatePem)
{
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(certificatePem.c_str(), -1, &error);
    if (!certificate) {
        g_error_free(error);
        return;
    }
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(m_view), certificate,
                                                      host.c_str());
    g_object_unref(certificate);
}

// Offscreen, only the size counts, raised to at least 1 by 1. Over a window, points become pixels
// cut to whole numbers: at 1.5 pixels per point, with the window's origin at 100,200, the frame
// 10,20,101,50 gives a popup of 151 by 75 at 115,230.
void WebKitEngine::setFrame(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!m_placement.overWindow) {
        gtk_widget_set_size_request(GTK_WIDGET(m_view), std::max(width, 1), std::max(height, 1));
        gtk_window_resize(GTK_WINDOW(m_window), std::max(width, 1), std::max(height, 1));
        return;
    }
    if (width <= 0 || height <= 0) {
        gtk_widget_hide(m_window);
        return;
    }
    // The stage's window may have moved since the last frame: the popup is
    // placed from where it stands now.
    GdkWindow* over = gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), m_placement.overWindow);
    // GDK gives null when the X window no longer exists, and then there is nothing to show the
    // popup over.
    if (!over) {
        gtk_widget_hide(m_window);
        return;
    }
    gint originX = 0, originY = 0;
    gdk_window_get_origin(over, &originX, &originY);
    g_object_unref(over);
    const double k = m_placement.pixelsPerPoint;
    // A small frame can be cut to 0, as 1 point at 0.5 is, and GTK needs at least 1.
    const gint pixelsWide = std::max(1, gint(width * k)), pixelsHigh = std::max(1, gint(height * k));
    gtk_widget_set_size_request(GTK_WIDGET(m_view), pixelsWide, pixelsHigh);
    gtk_window_resize(GTK_WINDOW(m_window), pixelsWide, pixelsHigh);
    gtk_window_move(GTK_WINDOW(m_window), originX + gint(x * k), originY + gint(y * k));
    // Shown after the resize and the move, so that it doesn't first appear at its old place.
    gtk_widget_show(m_window);
}

namespace {

// On the heap: a snapshot the wait gave up on still comes back later, and
// then frees itself.
struct Snapshot {
    cairo_surface_t* surface = nullptr;
    bool done = false;
    // Tells snapshotTaken that the waiter has left and that freeing is now its task. Both sides
    // run on the same thread, so plain flags do.
    bool abandoned = false;
};

void snapshotTaken(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* taken = static_cast<Snapshot*>(data);
    GError* error = nullptr;
    taken->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error)
        g_error_free(error);
    taken->done = true;
    if (taken->abandoned) {
        if (taken->surface)
            cairo_surface_destroy(taken->surface);
        delete taken;
    }
}

} // namespace

// The engine renders in its own process; the picture comes back on GLib's
// loop, which runs here until it does (bounded).
bool WebKitEngine::snapshot(int32_t width, int32_t height, uint32_t* pixels, int32_t stride)
{
    auto* taken = new Snapshot;
    webkit_web_view_get_snapshot(m_view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 &snapshotTaken, taken);
    // After five seconds without a picture, the struct and any late surface belong to
    // snapshotTaken; deleting it here would leave that callback a dangling pointer.
    if (!pumpUntil([&] { return taken->done; }, 5000)) {
        taken->abandoned = true;
        return false;
    }
    const std::unique_ptr<Snapshot> owned(taken);
    if (!taken->surface)
        return false;
    // Painting into an image of the asked size settles format and bounds: a larger picture is
    // cropped, a smaller one leaves the rest transparent, and nothing is scaled.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_surface(cr, taken->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo asks for a flush before the pixels are read directly.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int32_t rowBytes = cairo_image_surface_get_stride(image);
    // The caller's stride counts pixels and cairo's counts bytes, so rows are copied singly; what
    // lies past width in the caller's rows stays untouched.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(pixels + int64_t(y) * stride, data + int64_t(y) * rowBytes, size_t(width) * 4);
    cairo_surface_destroy(image);
    cairo_surface_destroy(taken->surface);
    return true;
}

// The timer holds a bare pointer to this factory, so it can't be left running.
WebKitEngineFactory::~WebKitEngineFactory() { stopPumping(); }

std::unique_ptr<WebEngine> WebKitEngineFactory::createEngine()
{
    // The timer comes first because an engine without it would never hear from GLib. If no engine
    // comes of it and none is alive, the timer is taken back.
    if (!m_pumpTimer)
        m_pumpTimer = m_loop.addTimer(kPumpIntervalMs, &WebKitEngineFactory::pumpTick, this);
    std::unique_ptr<WebKitEngine> engine = m_pumpTimer ? WebKitEngine::create(m_placement) : nullptr;
    if (!engine && WebKitEngine::liveCount() == 0)
        stopPumping();
    return engine;
}

void WebKitEngineFactory::stopPumping()
{
    if (m_pumpTimer)
        m_loop.removeTimer(m_pumpTimer);
    // Zero stands for no timer, which makes a second call harmless and lets the next createEngine
    // start a new one.
    m_pumpTimer = 0;
}

// The last engine's going still has GLib work (its web process ending):
// one more turn runs it before the timer stops.
void WebKitEngineFactory::pumpTick(void* self)
{
    auto* factory = static_cast<WebKitEngineFactory*>(self);
    // Engines may be destroyed by callbacks during this turn, so the count is read after it.
    WebKitEngine::pump();
    if (WebKitEngine::liveCount() == 0)
        factory->stopPumping();
}

} // namespace host
