/*
 * Mounts, unmounts and lists network folders through GIO and offers the asynchronous calls as
 * blocking ones. Mounting and unmounting start a GIO call while a PrivateWait has its own context
 * in place; the call's callback hands the result to Finish, which ends the wait. The server's
 * questions are answered from the caller's prompts during that same wait. The lookups and listings
 * use GIO's synchronous calls instead, with no time limit of their own here. Addresses are sorted
 * into network and other ones by their scheme alone.
 */
#include "platform/netmount.h"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const char* const kNetworkSchemes[] = {"smb", "sftp", "ftp", "ftps", "dav", "davs", "afp", "nfs"};

std::string SchemeOf(const std::string& uri) {
  char* scheme = g_uri_parse_scheme(uri.c_str());
  std::string result = scheme ? scheme : "";
  g_free(scheme);
  for (char& c : result) c = static_cast<char>(g_ascii_tolower(c));
  return result;
}

// Takes over a string that GLib allocated and frees it; null becomes an empty string.
std::string Take(char* text) {
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

// Holds one reference to a GFile for the length of a scope. Making the GFile does no input or
// output, so it also works for an address that is not mounted. Do not copy it: both copies would
// release the same reference.
struct FileRef {
  explicit FileRef(const std::string& uri) : file(g_file_new_for_uri(uri.c_str())) {}
  ~FileRef() { g_object_unref(file); }
  GFile* file;
};

// One asynchronous GIO call waited for on a context of its own: the answers
// of the call and of the mount operation's questions arrive there, so the
// caller's window loop is not run behind its back. A tick every 50 ms asks
// the caller whether to go on, and the whole wait is bounded.
class PrivateWait {
 public:
  PrivateWait(int timeout_seconds, std::function<bool()> keep_waiting)
      : context_(g_main_context_new()),
        cancel_(g_cancellable_new()),
        keep_waiting_(std::move(keep_waiting)) {
    // GIO delivers an asynchronous result to the context that is the thread's default when the
    // call starts. The object must therefore exist before the call is started, and be destroyed on
    // the same thread.
    g_main_context_push_thread_default(context_);
    // A limit of zero or less becomes one second.
    timeout_ = g_timeout_source_new_seconds(timeout_seconds > 0 ? timeout_seconds : 1);
    g_source_set_callback(timeout_, &PrivateWait::OnTimeout, this, nullptr);
    g_source_attach(timeout_, context_);
    tick_ = g_timeout_source_new(50);
    g_source_set_callback(tick_, &PrivateWait::OnTick, this, nullptr);
    g_source_attach(tick_, context_);
  }
  ~PrivateWait() {
    // The timers go first, so that the draining below cannot call the caller's keep_waiting again
    // or cancel anything.
    for (GSource* source : {timeout_, tick_}) {
      g_source_destroy(source);
      g_source_unref(source);
    }
    // Whatever the call left queued is dispatched before the context goes.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    // The context must still be the thread's default and on top of its stack here, so waits on one
    // thread have to end in the reverse order of their start.
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
    g_object_unref(cancel_);
    if (error_) g_error_free(error_);
  }
  PrivateWait(const PrivateWait&) = delete;
  PrivateWait& operator=(const PrivateWait&) = delete;

  GCancellable* cancellable() const { return cancel_; }
  // Blocks until Finish has been called. The timeout and a refusal to go on merely cancel the
  // call; the loop still runs until the call reports back, because its callback holds a pointer to
  // this object.
  void Run() {
    while (!done_) g_main_context_iteration(context_, TRUE);
  }
  // Takes ownership of the error, which may be null; the destructor frees it. It is meant to be
  // called once, from the callback of the finished call.
  void Finish(bool ok, GError* error) {
    ok_ = ok;
    error_ = error;
    done_ = true;
  }
  bool ok() const { return ok_; }
  const GError* error() const { return error_; }
  bool timed_out() const { return timed_out_; }
  bool stopped() const { return stopped_; }

  // The reason of a failure in the user's words; "" when the user ended it.
  std::string Reason() const {
    // These two flags come before the error, because a timeout also ends the call with a
    // "cancelled" error, which further down would pass for the user's own cancel and give no text.
    if (timed_out_) return "The server did not answer in time.";
    if (stopped_) return "";
    if (!error_) return "The share could not be reached.";
    // GIO uses this code when the user has already dealt with the failure, as after an aborted
    // password question, so no further message is due.
    if (g_error_matches(error_, G_IO_ERROR, G_IO_ERROR_FAILED_HANDLED)) return "";
    if (g_error_matches(error_, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return "";
    return error_->message;
  }

 private:
  static gboolean OnTimeout(gpointer data) {
    auto* self = static_cast<PrivateWait*>(data);
    self->timed_out_ = true;
    g_cancellable_cancel(self->cancel_);
    // The timer fires once. The reference in timeout_ keeps the source valid for the destructor,
    // which destroys it again without harm.
    return G_SOURCE_REMOVE;
  }
  static gboolean OnTick(gpointer data) {
    auto* self = static_cast<PrivateWait*>(data);
    // A tick can still be dispatched in the same round as the finished call, and done_ then keeps
    // the caller from being asked. An empty keep_waiting means that the timeout alone can end the
    // wait early.
    if (!self->done_ && self->keep_waiting_ && !self->keep_waiting_()) {
      self->stopped_ = true;
      g_cancellable_cancel(self->cancel_);
    }
    return G_SOURCE_CONTINUE;
  }

  GMainContext* context_;
  GCancellable* cancel_;
  GSource* timeout_ = nullptr;
  GSource* tick_ = nullptr;
  // Called on the waiting thread from inside Run, so it may update a window but must return for
  // the wait to go on.
  std::function<bool()> keep_waiting_;
  bool done_ = false, ok_ = false, timed_out_ = false, stopped_ = false;
  GError* error_ = nullptr;
};

// Answers GIO's "ask-password" signal from the caller's login prompt. The data pointer leads to
// the caller's prompts, which must outlive the mount call. Each path replies to the operation
// once; without a reply the mount would hang until the timeout.
void OnAskPassword(GMountOperation* op, const char* message, const char* default_user,
                   const char* default_domain, GAskPasswordFlags flags, gpointer data) {
  const auto* prompts = static_cast<const pvx_net_prompts*>(data);
  pvx_net_login login;
  login.user = default_user ? default_user : "";
  login.domain = default_domain ? default_domain : "";
  // GIO's flags are translated bit by bit, so the prompt sees just the four that the header
  // declares.
  unsigned need = 0;
  if (flags & G_ASK_PASSWORD_NEED_PASSWORD) need |= PVX_NET_NEED_PASSWORD;
  if (flags & G_ASK_PASSWORD_NEED_USERNAME) need |= PVX_NET_NEED_USERNAME;
  if (flags & G_ASK_PASSWORD_NEED_DOMAIN) need |= PVX_NET_NEED_DOMAIN;
  if (flags & G_ASK_PASSWORD_ANONYMOUS_SUPPORTED) need |= PVX_NET_ANONYMOUS_OK;
  // A missing prompt counts as a cancel, like a prompt that returns false.
  if (!prompts->login || !prompts->login(message ? message : "", need, login)) {
    g_mount_operation_reply(op, G_MOUNT_OPERATION_ABORTED);
    return;
  }
  // An anonymous login is taken only where the server offers it; otherwise the user name and
  // password are sent, even when they are empty.
  if (login.anonymous && (flags & G_ASK_PASSWORD_ANONYMOUS_SUPPORTED)) {
    g_mount_operation_set_anonymous(op, TRUE);
  } else {
    g_mount_operation_set_username(op, login.user.c_str());
    g_mount_operation_set_password(op, login.password.c_str());
    if (flags & G_ASK_PASSWORD_NEED_DOMAIN) g_mount_operation_set_domain(op, login.domain.c_str());
  }
  g_mount_operation_set_password_save(
      op, login.remember ? G_PASSWORD_SAVE_PERMANENTLY : G_PASSWORD_SAVE_FOR_SESSION);
  // The answer leaves our memory once handed over.
  std::fill(login.password.begin(), login.password.end(), '\0');
  g_mount_operation_reply(op, G_MOUNT_OPERATION_HANDLED);
}

// Answers GIO's "ask-question" signal with the index of the chosen answer, under the same rules
// for the data pointer and the reply as the password question.
void OnAskQuestion(GMountOperation* op, const char* message, GStrv choices, gpointer data) {
  const auto* prompts = static_cast<const pvx_net_prompts*>(data);
  std::vector<std::string> list;
  for (int i = 0; choices && choices[i]; ++i) list.emplace_back(choices[i]);
  const int chosen = prompts->question ? prompts->question(message ? message : "", list) : -1;
  // With two choices 0 and 1 are accepted, while -1 and 2 abort the mount. An empty list aborts
  // whatever the prompt returns.
  if (chosen < 0 || chosen >= static_cast<int>(list.size())) {
    g_mount_operation_reply(op, G_MOUNT_OPERATION_ABORTED);
    return;
  }
  g_mount_operation_set_choice(op, chosen);
  g_mount_operation_reply(op, G_MOUNT_OPERATION_HANDLED);
}

// Whether the session's GIO mounts the scheme: its file-system layer is
// gvfs (GIO's local-only layer knows "file" alone).
bool SchemeSupported(const std::string& scheme) {
  // The list ends with a null pointer and belongs to GIO, so it is not freed.
  const char* const* schemes = g_vfs_get_supported_uri_schemes(g_vfs_get_default());
  for (int i = 0; schemes && schemes[i]; ++i)
    if (scheme == schemes[i]) return true;
  return false;
}

// Gives a reference that the caller must release, or null when no mount holds the file or the
// lookup fails; the reason is dropped.
GMount* EnclosingMount(GFile* file) { return g_file_find_enclosing_mount(file, nullptr, nullptr); }

}  // namespace

bool pvx_net_available() {
  // Asked without touching the bus (menus ask it at every update, and a
  // program that only starts and ends must not connect): the gvfs daemon is
  // installed for the bus to start, and the session has a bus.
  static const bool installed = [] {
    // This part runs once per process and its answer is kept, so a gvfs installed later is not
    // noticed. The bus check further down is made anew at each call.
    std::string dirs = g_getenv("XDG_DATA_DIRS") ? g_getenv("XDG_DATA_DIRS") : "";
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    size_t start = 0;
    for (;;) {
      const size_t end = dirs.find(':', start);
      // Cuts out one folder of the list: for "/a:/b" the first round takes "/a" and goes on at 3,
      // the second finds no colon and takes "/b". Empty pieces are skipped.
      const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
      if (!dir.empty() && g_file_test((dir + "/dbus-1/services/org.gtk.vfs.Daemon.service").c_str(),
                                      G_FILE_TEST_EXISTS))
        return true;
      if (end == std::string::npos) return false;
      start = end + 1;
    }
  }();
  if (!installed) return false;
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) {
    // GLib's own default: the bus of the user's runtime folder.
    const std::string bus = std::string(g_get_user_runtime_dir()) + "/bus";
    return g_file_test(bus.c_str(), G_FILE_TEST_EXISTS);
  }
  // A socket path that is not there is no bus; other forms are taken as
  // they are given.
  const std::string text = address;
  if (text.rfind("unix:path=", 0) == 0) {
    // The prefix has 10 characters, and the path ends at a comma or semicolon:
    // "unix:path=/run/bus,guid=1" has its comma at 18, which leaves 8 characters, "/run/bus".
    // Without either one the count stays huge and substr takes the rest.
    const std::string path = text.substr(10, text.find_first_of(",;", 10) - 10);
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
  }
  return true;
}

bool pvx_net_is_network_uri(const std::string& uri) {
  const std::string scheme = SchemeOf(uri);
  for (const char* known : kNetworkSchemes)
    if (scheme == known) return true;
  return false;
}

// Checks the scheme, starts the mount, waits for it and turns the outcome into true or a reason.
// The prompts are used by reference and called on this thread before the function returns.
bool pvx_net_mount(const std::string& uri, const pvx_net_prompts& prompts, int timeout_seconds,
                   std::string* error) {
  if (error) error->clear();
  if (!pvx_net_is_network_uri(uri)) {
    if (error) *error = "Not the address of a network folder: " + uri;
    return false;
  }
  // Asked first, so that a session without gvfs gets a clear reason instead of GIO's general "not
  // supported" error.
  if (!SchemeSupported(SchemeOf(uri))) {
    if (error) *error = "The desktop's gvfs service does not answer on the session bus.";
    return false;
  }
  FileRef target(uri);
  // Must come before the mount call, which picks up the wait's context as it starts.
  PrivateWait wait(timeout_seconds, prompts.keep_waiting);
  GMountOperation* op = g_mount_operation_new();
  g_signal_connect(op, "ask-password", G_CALLBACK(OnAskPassword),
                   const_cast<pvx_net_prompts*>(&prompts));
  g_signal_connect(op, "ask-question", G_CALLBACK(OnAskQuestion),
                   const_cast<pvx_net_prompts*>(&prompts));
  g_file_mount_enclosing_volume(
      target.file, G_MOUNT_MOUNT_NONE, op, wait.cancellable(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Runs inside wait.Run(). The error passes to the wait object, so it is not freed here.
        GError* failure = nullptr;
        const bool ok = g_file_mount_enclosing_volume_finish(G_FILE(source), result, &failure);
        static_cast<PrivateWait*>(data)->Finish(ok, failure);
      },
      &wait);
  wait.Run();
  // GIO may still hold the operation after our reference is gone, and a late signal would then
  // reach prompts that no longer exist.
  g_signal_handlers_disconnect_by_data(op, const_cast<pvx_net_prompts*>(&prompts));
  g_object_unref(op);
  if (wait.ok()) return true;
  // A share mounted before (by the desktop, or by an earlier call) is what
  // was asked for.
  if (wait.error() && g_error_matches(wait.error(), G_IO_ERROR, G_IO_ERROR_ALREADY_MOUNTED))
    return true;
  // Stays empty after a user's cancel, which lets the caller tell it from a failure that is worth
  // a message.
  if (error) *error = wait.Reason();
  return false;
}

// Finds the mount that holds the address, which may lie deeper than the mount's root, and
// disconnects that whole mount.
bool pvx_net_unmount(const std::string& uri, int timeout_seconds, std::string* error) {
  if (error) error->clear();
  FileRef target(uri);
  GMount* mount = EnclosingMount(target.file);
  if (!mount) {
    if (error) *error = "The network folder is not connected: " + uri;
    return false;
  }
  bool ok;
  std::string reason;
  {
    // The inner block ends the wait, and frees its error, before the mount is released; the reason
    // is therefore copied out. No question can be asked here, and the time limit is the one thing
    // that cancels the call.
    PrivateWait wait(timeout_seconds, nullptr);
    g_mount_unmount_with_operation(
        mount, G_MOUNT_UNMOUNT_NONE, nullptr, wait.cancellable(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
          GError* failure = nullptr;
          const bool done =
              g_mount_unmount_with_operation_finish(G_MOUNT(source), result, &failure);
          static_cast<PrivateWait*>(data)->Finish(done, failure);
        },
        &wait);
    wait.Run();
    ok = wait.ok();
    if (!ok) {
      const bool busy = wait.error() && g_error_matches(wait.error(), G_IO_ERROR, G_IO_ERROR_BUSY);
      reason = busy ? "The network folder is in use." : wait.Reason();
      // Reason() is empty for a cancelled call, but there is no user's cancel here, so a text is
      // filled in.
      if (reason.empty()) reason = "The network folder was not disconnected.";
    }
  }
  g_object_unref(mount);
  if (!ok && error) *error = reason;
  return ok;
}

bool pvx_net_is_mounted(const std::string& uri) {
  // Tested first, so that other addresses cost no mount lookup.
  if (!pvx_net_is_network_uri(uri)) return false;
  FileRef target(uri);
  GMount* mount = EnclosingMount(target.file);
  if (mount) g_object_unref(mount);
  return mount != nullptr;
}

// An address that is not mounted gives an empty string before any path is asked for. GIO's null
// for a mount without a local folder becomes the same empty string.
std::string pvx_net_local_path(const std::string& uri) {
  if (!pvx_net_is_mounted(uri)) return std::string();
  FileRef target(uri);
  return Take(g_file_get_path(target.file));
}

std::vector<pvx_net_mount_info> pvx_net_list_mounts() {
  std::vector<pvx_net_mount_info> result;
  GVolumeMonitor* monitor = g_volume_monitor_get();
  GList* mounts = g_volume_monitor_get_mounts(monitor);
  for (GList* node = mounts; node; node = node->next) {
    GMount* mount = G_MOUNT(node->data);
    GFile* root = g_mount_get_root(mount);
    pvx_net_mount_info info;
    info.uri = Take(g_file_get_uri(root));
    // The monitor also reports local volumes such as USB sticks; the scheme of the root address
    // sorts them out.
    if (pvx_net_is_network_uri(info.uri)) {
      info.name = Take(g_mount_get_name(mount));
      info.path = Take(g_file_get_path(root));
      result.push_back(info);
    }
    g_object_unref(root);
  }
  // The list and the reference held on each mount in it are both ours to release.
  g_list_free_full(mounts, g_object_unref);
  g_object_unref(monitor);
  return result;
}

std::vector<pvx_net_place> pvx_net_list_places(const std::string& uri) {
  std::vector<pvx_net_place> result;
  FileRef place(uri);
  GFileEnumerator* children = g_file_enumerate_children(place.file,
                                                        G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME
                                                        "," G_FILE_ATTRIBUTE_STANDARD_TARGET_URI
                                                        "," G_FILE_ATTRIBUTE_STANDARD_NAME,
                                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  if (!children) return result;
  // An error while reading ends the loop just as the last child does, so the entries read so far
  // are returned.
  while (GFileInfo* info = g_file_enumerator_next_file(children, nullptr, nullptr)) {
    pvx_net_place entry;
    const char* shown = g_file_info_get_display_name(info);
    entry.name = shown ? shown : "";
    // Browsable places hold links whose real address is in this attribute. Other children get an
    // address built from their file name, not from the display name, which may have been altered
    // for showing.
    const char* target =
        g_file_info_get_attribute_string(info, G_FILE_ATTRIBUTE_STANDARD_TARGET_URI);
    if (target) {
      entry.uri = target;
    } else {
      GFile* child = g_file_get_child(place.file, g_file_info_get_name(info));
      entry.uri = Take(g_file_get_uri(child));
      g_object_unref(child);
    }
    result.push_back(entry);
    g_object_unref(info);
  }
  g_object_unref(children);
  return result;
}

std::string pvx_net_list_shares(const std::string& server) {
  std::string place = server;
  if (SchemeOf(place).empty()) {
    // "\\server", "//server" or a bare name: the Windows network's form.
    size_t start = 0;
    while (start < place.size() && (place[start] == '\\' || place[start] == '/')) ++start;
    place = "smb://" + place.substr(start);
  }
  if (place.empty() || place.back() != '/') place += '/';
  std::string joined;
  for (const pvx_net_place& share : pvx_net_list_places(place)) {
    if (!joined.empty()) joined += '\n';
    joined += share.uri;
  }
  return joined;
}

// Lists the network place and resolves each computer's name in turn. The name lookups block, so
// many unreachable computers can make this slow.
std::string pvx_net_list_servers() {
  std::string joined;
  for (const pvx_net_place& computer : pvx_net_list_places("network:///")) {
    // The host is the address's, or the name shown when the place has none.
    std::string host;
    // An address that cannot be parsed gives null and leaves the host empty, which the next test
    // replaces with the shown name.
    if (GUri* parsed = g_uri_parse(computer.uri.c_str(), G_URI_FLAGS_NONE, nullptr)) {
      if (const char* h = g_uri_get_host(parsed)) host = h;
      g_uri_unref(parsed);
    }
    if (host.empty()) host = computer.name;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type keeps the resolver from listing the same address once per type. The IPv4
    // family above is what makes the cast to sockaddr_in valid.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) continue;
    char address[INET_ADDRSTRLEN] = "";
    // The first address found stands for the computer, even when the name has several.
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, address,
              sizeof address);
    freeaddrinfo(found);
    if (!joined.empty()) joined += '\n';
    joined += host + '\t' + address;
  }
  return joined;
}
