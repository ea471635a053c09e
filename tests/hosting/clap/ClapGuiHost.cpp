/*
 * Plays the host side of an embedded CLAP editor and drives a plug-in through its C tables.
 * GuiHost fills those tables with captureless lambdas that find their object through host_data and
 * record each request in its public members, where a test reads them. Nothing is acted on by
 * itself: timers and descriptors are served only when the test calls runMainLoopOnce, and flush or
 * resize requests are merely noted. GuiPlugin creates the plug-in on such a host, fetches its
 * extension tables once and wraps the calls that open and close the editor. The host must outlive
 * the plug-in, which keeps calling into it.
 */
#include "ClapGuiHost.hpp"
#include "ClapTestHost.hpp"

#ifndef _WIN32
#include <poll.h>
#endif

#include <cstring>

namespace hollowave::testhost {

namespace {

// The callbacks are plain C function pointers and cannot capture, so the object travels in
// host_data.
GuiHost& self(const clap_host_t* host)
{
    return *static_cast<GuiHost*>(host->host_data);
}

} // namespace

GuiHost::GuiHost(Offer offer) : fOffer(offer), fHost(), fGui(), fTimer(), fFd(), fParams()
{
    fHost.clap_version = {1, 1, 1};
    fHost.host_data = this;
    fHost.name = "hollowave gui test host";
    fHost.vendor = "Morvane";
    fHost.url = "";
    fHost.version = "1";
    // A withheld extension gets the same null answer as an unknown one, which is how a plug-in
    // learns that the host lacks it.
    fHost.get_extension = [](const clap_host_t* host, const char* id) -> const void* {
        GuiHost& h = self(host);
        if (h.fOffer.gui && std::strcmp(id, "clap.gui") == 0)
            return &h.fGui;
        if (h.fOffer.timer && std::strcmp(id, "clap.timer-support") == 0)
            return &h.fTimer;
        if (h.fOffer.fd && std::strcmp(id, "clap.posix-fd-support") == 0)
            return &h.fFd;
        if (h.fOffer.params && std::strcmp(id, "clap.params") == 0)
            return &h.fParams;
        return nullptr;
    };
    fHost.request_restart = [](const clap_host_t*) {};
    fHost.request_process = [](const clap_host_t*) {};
    // Like Qtractor: a callback request is never answered.
    fHost.request_callback = [](const clap_host_t*) {};

    fGui.resize_hints_changed = [](const clap_host_t* host) { ++self(host).hintChanges; };
    // Accepts every request but resizes no window; the test reads the list and decides.
    fGui.request_resize = [](const clap_host_t* host, uint32_t w, uint32_t h) {
        self(host).resizeRequests.emplace_back(w, h);
        return true;
    };
    fGui.request_show = [](const clap_host_t*) { return false; };
    fGui.request_hide = [](const clap_host_t*) { return false; };
    // Only a close with the destroyed flag is counted, but whenClosed runs either way, after the
    // count, and may call back into the plug-in.
    fGui.closed = [](const clap_host_t* host, bool destroyed) {
        if (destroyed)
            ++self(host).closedDestroyed;
        if (self(host).whenClosed)
            self(host).whenClosed();
    };

    // Ids count up from 7 and are not reused: register, unregister, register gives 7 and then 8,
    // so a stale id cannot hit a newer timer. A zero period or a null id pointer is refused before
    // anything is recorded.
    fTimer.register_timer = [](const clap_host_t* host, uint32_t period, clap_id* id) {
        GuiHost& h = self(host);
        if (period == 0 || id == nullptr)
            return false;
        *id = h.fNextTimer++;
        h.timers[*id] = period;
        ++h.timerRegistrations;
        return true;
    };
    fTimer.unregister_timer = [](const clap_host_t* host, clap_id id) { return self(host).timers.erase(id) == 1; };

    // emplace keeps an existing entry, so registering a descriptor twice returns false and leaves
    // its first flags; modify_fd is the way to change them.
    fFd.register_fd = [](const clap_host_t* host, int fd, uint32_t flags) {
        return self(host).fds.emplace(fd, flags).second;
    };
    fFd.modify_fd = [](const clap_host_t* host, int fd, uint32_t flags) {
        auto it = self(host).fds.find(fd);
        if (it == self(host).fds.end())
            return false;
        it->second = flags;
        return true;
    };
    fFd.unregister_fd = [](const clap_host_t* host, int fd) { return self(host).fds.erase(fd) == 1; };

    fParams.rescan = [](const clap_host_t*, uint32_t) {};
    fParams.clear = [](const clap_host_t*, clap_id, uint32_t) {};
    fParams.request_flush = [](const clap_host_t* host) { ++self(host).flushRequests; };
}

// Looks the plug-in's tables up on every pass and skips the callbacks of a table it does not
// offer.
void GuiHost::runMainLoopOnce(const clap_plugin_t* plugin)
{
    const auto* fdSupport =
        static_cast<const clap_plugin_posix_fd_support_t*>(plugin->get_extension(plugin, "clap.posix-fd-support"));
    const auto* timerSupport =
        static_cast<const clap_plugin_timer_support_t*>(plugin->get_extension(plugin, "clap.timer-support"));
    // Copies: the plug-in may (un)register from inside a callback.
#ifndef _WIN32
    const std::map<int, uint32_t> watched = fds;
    for (const auto& [fd, interest] : watched) {
        // The zero timeout makes poll return at once, so a pass never waits. Only read interest
        // (0x1) becomes POLLIN, and only readable descriptors are reported.
        pollfd p{fd, short((interest & 0x1) ? POLLIN : 0), 0};
        if (fdSupport != nullptr && poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0)
            fdSupport->on_fd(plugin, fd, 0x1);
    }
#else
    (void)fdSupport;
#endif
    // Taken after the descriptors are served, so a timer registered from on_fd already runs in
    // this pass, while one registered from on_timer waits for the next. Each timer fires once a
    // pass whatever its period; the caller sets the pace.
    const std::map<clap_id, uint32_t> running = timers;
    for (const auto& entry : running)
        if (timerSupport != nullptr)
            timerSupport->on_timer(plugin, entry.first);
}

// If creation fails, all tables stay null; open() then returns false and preferredEmbeddedApi() an
// empty string.
GuiPlugin::GuiPlugin(const clap_plugin_entry_t& entry, GuiHost& host)
{
    fPlugin = createInitializedPlugin(
        static_cast<const clap_plugin_factory_t*>(entry.get_factory("clap.plugin-factory")), host.host());
    if (fPlugin == nullptr)
        return;
    fGui = static_cast<const clap_plugin_gui_t*>(fPlugin->get_extension(fPlugin, "clap.gui"));
    fParams = static_cast<const clap_plugin_params_t*>(fPlugin->get_extension(fPlugin, "clap.params"));
    fTimer = static_cast<const clap_plugin_timer_support_t*>(fPlugin->get_extension(fPlugin, "clap.timer-support"));
    fFd = static_cast<const clap_plugin_posix_fd_support_t*>(fPlugin->get_extension(fPlugin, "clap.posix-fd-support"));
}

GuiPlugin::~GuiPlugin()
{
    if (fPlugin != nullptr)
        fPlugin->destroy(fPlugin);
}

#ifdef _WIN32
const char* const kPlatformWindowApi = "win32";
#else
const char* const kPlatformWindowApi = "x11";
#endif

// The handle is stored in a union, and api tells the plug-in which member to read, so the two must
// match.
clap_window_t platformWindow(uintptr_t handle)
{
    clap_window_t window{};
    window.api = kPlatformWindowApi;
#ifdef _WIN32
    window.win32 = reinterpret_cast<void*>(handle);
#else
    window.x11 = handle;
#endif
    return window;
}

// Each step runs only if the one before succeeded. When set_parent or show fails, the gui is
// already created and close() is still needed to destroy it.
bool GuiPlugin::open(uintptr_t parent)
{
    if (fGui == nullptr || !fGui->is_api_supported(fPlugin, kPlatformWindowApi, false) ||
        !fGui->create(fPlugin, kPlatformWindowApi, false))
        return false;
    const clap_window_t window = platformWindow(parent);
    return fGui->set_parent(fPlugin, &window) && fGui->show(fPlugin);
}

std::string GuiPlugin::preferredEmbeddedApi() const
{
    const char* api = nullptr;
    // Starts as true, so a plug-in that reports success without filling the flag does not pass as
    // preferring an embedded window.
    bool floating = true;
    if (fGui == nullptr || !fGui->get_preferred_api(fPlugin, &api, &floating) || api == nullptr || floating)
        return "";
    return api;
}

// Needs a plug-in with a gui table; unlike open(), it does not check for one.
void GuiPlugin::close()
{
    fGui->hide(fPlugin);
    fGui->destroy(fPlugin);
}

} // namespace hollowave::testhost
