/*
 * Fetches an XML list of releases over http or https and shows it as an HTML table in a dialog,
 * compared with the installed date. CheckForUpdatesAt starts a check on the main thread and hands
 * a PendingCheck to a worker; the worker runs FetchUpdateInfo and queues FinishCheck back to the
 * main thread, where parsing and window work take place. FinishCheck collects rows in m_rows
 * through AddRelease, and ShowReleases turns them into the page. Destroying the panel sets a
 * shared stop flag, which both transfer paths look at through t_cancel, and then joins the worker.
 */
#include "helpers/updateinfo.h"

#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/platinfo.h>
#include <wx/sstream.h>
#include <wx/uri.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "helpers/messagebox.h"
#include "helpers/shellutil.h"
#include "helpers/smallwin.h"
#include "helpers/stocktext.h"
#include "helpers/tableexport.h"
#include "helpers/winplacement.h"
#include "helpers/winutil.h"

namespace {

wxString AppName() { return wxTheApp ? wxTheApp->GetAppName() : wxString(); }

// The document's two short names are mapped by hand; other names go through the toolkit's own
// table. AddRelease later compares the code with that of the running system.
int PlatformCode(const wxString& os) {
  if (os == "Windows") return wxOS_WINDOWS_NT;
  if (os == "GTK") return wxOS_UNIX_LINUX;
  return wxPlatformInfo::GetOperatingSystemId(os);
}

// A date "year-month-day"; invalid for anything else.
wxDateTime ParseReleaseDate(const wxString& text) {
  int year = 0, month = 0, day = 0;
  char rest = 0;
  // The trailing %c catches anything after the day: "2024-05-01x" converts four items instead of
  // three and is refused.
  if (wxSscanf(text, "%d-%d-%d%c", &year, &month, &day, &rest) != 3) return wxDateTime();
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return wxDateTime();
  const auto m = static_cast<wxDateTime::Month>(month - 1);
  // The day is checked against the real month, leap years included, before a date is built, so
  // February 30 gives an invalid date.
  if (day > wxDateTime::GetNumberOfDays(m, year)) return wxDateTime();
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), m, year);
}

// Only the web's own schemes become links; anything else in the document
// (file:, javascript:, a program's own targets) stays text.
bool IsWebAddress(const wxString& address) {
  const wxString lower = address.Lower();
  return lower.StartsWith("http://") || lower.StartsWith("https://");
}

}  // namespace

// Expects one element per release under the root: the tag is the release's name, the attributes
// hold the rest. Releases are appended as they are read, so after a false return the array may
// already hold the earlier ones.
bool ParseUpdateInfo(wxInputStream& stream, const wxString& rootName,
                     UpdateReleaseArray& releases) {
  wxXmlDocument document;
  {
    wxLogNull quiet;  // a bad document is reported by the caller
    if (!document.Load(stream, "UTF-8")) return false;
  }
  const wxXmlNode* root = document.GetRoot();
  if (!root || root->GetName() != rootName) return false;
  for (const wxXmlNode* node = root->GetChildren(); node; node = node->GetNext()) {
    // Comments and text between the elements are passed over.
    if (node->GetType() != wxXML_ELEMENT_NODE) continue;
    UpdateRelease release;
    release.name = node->GetName();
    int major = 0, minor = 0, patch = 0;
    const int count = wxSscanf(node->GetAttribute("version"), "%d.%d.%d", &major, &minor, &patch);
    // "3.2" converts two numbers and gets patch 0; a lone "3" or a missing attribute leaves the
    // version fields as the release was created.
    if (count >= 2) {
      release.major = major;
      release.minor = minor;
      release.patch = count >= 3 ? patch : 0;
    }
    release.date = ParseReleaseDate(node->GetAttribute("date"));
    // One missing or malformed date rejects the whole document, because the comparison with the
    // installed version rests on it.
    if (!release.date.IsValid()) return false;
    release.url = node->GetAttribute("url");
    release.label = node->GetAttribute("name");
    if (release.label.empty()) release.label = release.name;
    release.platform = PlatformCode(node->GetAttribute("os"));
    releases.push_back(release);
  }
  return true;
}

wxString GetVersionComparisonText(wxLongLong first, wxLongLong second, bool* same) {
  // The token is 0 when second is the earlier one, 1 when it is the later one and 2 when both are
  // equal; the words in the stock text must stand in that order.
  const int token = second < first ? 0 : second > first ? 1 : 2;
  if (same) *same = token == 2;
  return GetStringToken(GetStockText(24, true), token);
}

namespace {

// A socket closed when it goes out of scope.
struct SocketFd {
  // -1 means that nothing is owned. ConnectTo sets it back to -1 to hand the descriptor to its
  // caller without closing it.
  int fd = -1;
  SocketFd() = default;
  SocketFd(const SocketFd&) = delete;
  SocketFd& operator=(const SocketFd&) = delete;
  ~SocketFd() {
    if (fd >= 0) close(fd);
  }
};

// The flag that stops the fetch running on this thread (null: none).
thread_local const std::atomic<bool>* t_cancel = nullptr;

// Without a flag the fetch cannot be stopped and runs until it ends or times out.
bool Cancelled() { return t_cancel && t_cancel->load(); }

// Whether fd became ready for `events` within the time-out; false at once
// when the fetch is stopped (the wait looks at the flag ten times a second).
bool WaitReady(int fd, short events, int timeoutSeconds) {
  pollfd wanted{fd, events, 0};
  // A fixed end point keeps the total wait within the time-out however often the loop goes round.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    if (Cancelled()) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    // Waits in slices of at most 100 ms so that the stop flag is seen soon: with 250 ms left the
    // slices are 100, 100 and about 50.
    const int ready = poll(&wanted, 1, static_cast<int>(std::min<long long>(left, 100)));
    if (ready < 0 && errno == EINTR) continue;
    // A result of 0 is the end of a slice and goes round again. A positive one may also report an
    // error or hang-up on the socket; the caller's next socket call brings that to light.
    if (ready != 0) return ready > 0;
  }
}

// A connected non-blocking socket to host:port, or -1.
int ConnectTo(const std::string& host, unsigned short port, int timeoutSeconds) {
  addrinfo hints{};
  // Accepts IPv4 and IPv6 addresses alike.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, freeaddrinfo);
  // Tries the host's addresses in the order given until one connects; the time-out applies to each
  // address anew.
  for (const addrinfo* at = found; at; at = at->ai_next) {
    // Declared inside the loop so that a failed attempt is closed before the next address is
    // tried.
    SocketFd socket_fd;
    socket_fd.fd =
        socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (socket_fd.fd < 0) continue;
    bool connected = connect(socket_fd.fd, at->ai_addr, at->ai_addrlen) == 0;
    // A non-blocking connect normally answers EINPROGRESS. The socket becomes writable when the
    // attempt is over, whether it worked or not, so SO_ERROR has to be asked for the outcome.
    if (!connected && errno == EINPROGRESS && WaitReady(socket_fd.fd, POLLOUT, timeoutSeconds)) {
      int failure = 0;
      socklen_t length = sizeof failure;
      connected =
          getsockopt(socket_fd.fd, SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure == 0;
    }
    if (connected) {
      const int fd = socket_fd.fd;
      // Gives up ownership; otherwise the destructor would close the socket that is being
      // returned.
      socket_fd.fd = -1;
      return fd;
    }
  }
  return -1;
}

bool SendAll(int fd, const std::string& text, int timeoutSeconds) {
  size_t sent = 0;
  while (sent < text.size()) {
    // The time-out starts again for each piece, so it limits a standstill and not the whole
    // sending.
    if (!WaitReady(fd, POLLOUT, timeoutSeconds)) return false;
    // MSG_NOSIGNAL turns a connection closed by the server into an error return; without it
    // SIGPIPE would end the program.
    const ssize_t done = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (done < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (done <= 0) return false;
    // send may take just part of the text; the next round goes on behind it.
    sent += static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

namespace {

// What AppendBody needs for one transfer. tooLarge records that the limit ended it, which the
// library's own result code does not tell.
struct CurlBody {
  wxMemoryBuffer* data;
  size_t maxBytes;
  bool tooLarge = false;
};

// A non-zero answer stops the transfer: the page that asked is gone.
int StopWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return cancel && static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

size_t AppendBody(char* bytes, size_t size, size_t count, void* user) {
  auto* body = static_cast<CurlBody*>(user);
  const size_t length = size * count;
  // Checked before appending, so data never grows past maxBytes; an answer of exactly that size is
  // still accepted.
  if (body->data->GetDataLen() + length > body->maxBytes) {
    body->tooLarge = true;
    return 0;  // ends the transfer
  }
  body->data->AppendData(bytes, length);
  return length;
}

// The https half of FetchUpdateInfo. A failure leaves data empty and the reason in error; t_cancel
// must already be set for this thread.
bool FetchHttps(const wxString& address, wxMemoryBuffer& data, wxString* error, int timeoutSeconds,
                size_t maxBytes) {
  static std::once_flag initialised;
  // libcurl's global set-up has to be done once before any handle is made, and several workers
  // could arrive here together.
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  data.Clear();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  auto fail = [error, &data](const wxString& why) {
    data.Clear();
    if (error) *error = why;
    return false;
  };
  if (!curl) return fail(_("No answer from the server"));
  const std::string url = address.ToStdString(wxConvUTF8);
  // libcurl writes its detailed message here. It stays empty when there is none, which is tested
  // after the transfer.
  char message[CURL_ERROR_SIZE] = "";
  CurlBody body{&data, maxBytes};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  // Only https, also after a redirection; the peer is checked (libcurl's
  // defaults, stated so that no later change drops them).
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  // Without this a redirection could lead to another protocol, since the first option covers just
  // the address given.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // A worker thread: no signals for the time-outs.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Limits the transfer as a whole, unlike the http path, where every single wait gets the full
  // time.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds));
  // Refuses at the start when the server announces too large a size; AppendBody counts the bytes
  // that arrive when it does not.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AppendBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  // The progress function is not called unless NOPROGRESS is switched off, and stopping depends on
  // it.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &StopWhenCancelled);
  // The option takes a plain pointer, hence the cast; StopWhenCancelled does no more than read the
  // flag.
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(t_cancel));
  const CURLcode result = curl_easy_perform(c);
  // Has to come before the general test: when AppendBody stops the transfer the library reports a
  // write error, which would hide the real reason.
  if (body.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
    return fail(wxString::Format(_("The answer is larger than %zu bytes"), maxBytes));
  if (result != CURLE_OK)
    return fail(wxString::FromUTF8(*message ? message : curl_easy_strerror(result)));
  long status = 0;
  // The transfer counts as successful for an error page too, so the status is asked for
  // separately. After redirections it is that of the last answer.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return fail(wxString::Format(_("The server answered %ld"), status));
  return true;
}

}  // namespace

// Plain POSIX sockets on the calling thread: the toolkit's sockets register
// with the main loop even when blocking, so one used by a worker could have
// its descriptor's events handled by the main thread after it was closed.
bool FetchUpdateInfo(const wxString& address, wxMemoryBuffer& data, wxString* error,
                     int timeoutSeconds, size_t maxBytes, const std::atomic<bool>* cancel) {
  // Makes the flag known to the helpers of both paths and takes it away again on every return, so
  // that no pointer to it stays behind on the thread.
  struct CancelScope {
    explicit CancelScope(const std::atomic<bool>* flag) { t_cancel = flag; }
    ~CancelScope() { t_cancel = nullptr; }
  } scope(cancel);
  auto fail = [error, &data](const wxString& why) {
    data.Clear();
    if (error) *error = why;
    return false;
  };
  const wxURI uri(address);
  if (uri.GetScheme().Lower() == "https" && !uri.GetServer().empty())
    return FetchHttps(address, data, error, timeoutSeconds, maxBytes);
  if (uri.GetScheme().Lower() != "http" || uri.GetServer().empty())
    return fail(wxString::Format(_("Not an http or https address: %s"), address));
  unsigned short port = 80;
  if (uri.HasPort()) {
    unsigned long number = 0;
    // Takes 1 to 65535; "0", "70000" and text that is no number are refused before the narrowing
    // below.
    if (!uri.GetPort().ToULong(&number) || number == 0 || number > 65535)
      return fail(wxString::Format(_("Bad port in %s"), address));
    port = static_cast<unsigned short>(number);
  }
  wxString path = uri.GetPath();
  // The request line needs a path, so an address that is just a host asks for "/".
  if (path.empty()) path = "/";
  if (uri.HasQuery()) path += "?" + uri.GetQuery();
  wxString host = uri.GetServer();
  // An IPv6 address is written in brackets, "[::1]", but getaddrinfo wants it without them. The
  // Host line further down keeps the form from the address.
  if (host.StartsWith("[") && host.EndsWith("]")) host = host.Mid(1, host.length() - 2);
  // The address is sent as it was given: a line break in it would add lines
  // to the request.
  if (path.find_first_of("\r\n") != wxString::npos || host.find_first_of("\r\n ") != wxString::npos)
    return fail(wxString::Format(_("Not an http address: %s"), address));

  SocketFd connection;
  connection.fd = ConnectTo(host.ToStdString(wxConvUTF8), port, timeoutSeconds);
  if (connection.fd < 0) return fail(wxString::Format(_("Cannot connect to %s"), uri.GetServer()));
  // HTTP/1.0: the answer is never chunked and ends where the connection does.
  const std::string request = "GET " + path.ToStdString(wxConvUTF8) +
                              " HTTP/1.0\r\nHost: " + uri.GetServer().ToStdString(wxConvUTF8) +
                              (uri.HasPort() ? ":" + std::to_string(port) : std::string()) +
                              "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
  if (!SendAll(connection.fd, request, timeoutSeconds)) return fail(_("No answer from the server"));

  // Limits the header, so a server that never sends the blank line cannot make head grow without
  // end.
  constexpr size_t kMaxHead = 64 * 1024;
  std::string head;
  bool inBody = false;
  long long expected = -1;  // Content-Length, when given
  data.Clear();
  char buffer[16384];
  for (;;) {
    // Each wait gets the full time-out; it limits the silence between two pieces of the answer.
    if (!WaitReady(connection.fd, POLLIN, timeoutSeconds))
      return fail(inBody ? _("The transfer broke off") : _("No answer from the server"));
    const ssize_t got = recv(connection.fd, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) return fail(inBody ? _("The transfer broke off") : _("No answer from the server"));
    // The server has closed the connection, which in HTTP/1.0 marks the end of the answer. Whether
    // it came too early is checked after the loop.
    if (got == 0) break;
    const char* body = buffer;
    size_t bodyLength = static_cast<size_t>(got);
    if (!inBody) {
      head.append(buffer, static_cast<size_t>(got));
      // Searches all that has been collected, not just the new piece, because the blank line may
      // be split between two reads.
      size_t end = head.find("\r\n\r\n");
      size_t skip = 4;
      if (end == std::string::npos) {
        // Also takes bare line feeds as line ends, and then two characters are skipped instead of
        // four.
        end = head.find("\n\n");
        skip = 2;
      }
      if (end == std::string::npos) {
        if (head.size() > kMaxHead) return fail(_("No answer from the server"));
        continue;
      }
      int major = 0, minor = 0, status = 0;
      if (sscanf(head.c_str(), "HTTP/%d.%d %d", &major, &minor, &status) != 3 || status <= 0)
        return fail(_("No answer from the server"));
      // Redirections are not followed on this path: a 301 ends here as an error.
      if (status != 200) return fail(wxString::Format(_("The server answered %d"), status));
      const std::string fields = head.substr(0, end);
      // Starts at the first line end, which skips the status line; each field then begins at line
      // + 1.
      for (size_t line = fields.find('\n'); line != std::string::npos;
           line = fields.find('\n', line + 1)) {
        static const char kLength[] = "content-length:";
        const size_t n = sizeof kLength - 1;
        // Field names are compared without regard to case. For "Content-Length: 512" atoll skips
        // the blank and gives 512.
        if (fields.size() - (line + 1) > n &&
            strncasecmp(fields.c_str() + line + 1, kLength, n) == 0)
          expected = atoll(fields.c_str() + line + 1 + n);
      }
      inBody = true;
      const std::string rest = head.substr(end + skip);
      data.AppendData(rest.data(), rest.size());
      // The start of the body came with the header and has just been appended from rest; clearing
      // these keeps the shared code below from adding it again.
      body = nullptr;
      bodyLength = 0;
    }
    if (bodyLength) data.AppendData(body, bodyLength);
    // Tested after appending, so data can pass the limit by at most one buffer before the fetch
    // fails and clears it.
    if (data.GetDataLen() > maxBytes)
      return fail(wxString::Format(_("The answer is larger than %zu bytes"), maxBytes));
  }
  if (!inBody) return fail(_("No answer from the server"));
  // Without a Content-Length a broken connection cannot be told from a finished one and the answer
  // is accepted; with it the sizes must be equal.
  if (expected >= 0 && static_cast<long long>(data.GetDataLen()) != expected)
    return fail(_("The transfer broke off"));
  return true;
}

wxIMPLEMENT_DYNAMIC_CLASS(wxHtmlWindowLink, wxHtmlWindow);

wxHtmlWindowLink::wxHtmlWindowLink() { AddOwnHandlers(); }

wxHtmlWindowLink::wxHtmlWindowLink(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                   const wxSize& size, long style, const wxString& name)
    : wxHtmlWindow(parent, id, position, size, style, name) {
  AddOwnHandlers();
}

// Registers the built-in link target "wx", which shows the toolkit's information box. Both
// constructors call it, since a window made from a resource uses the default one.
void wxHtmlWindowLink::AddOwnHandlers() {
  m_handlers["wx"] = [](wxWindow* parent) { wxInfoMessageBox(parent); };
}

bool wxHtmlWindowLink::IsFollowClick(const wxHtmlLinkInfo& link) {
  const wxMouseEvent* event = link.GetEvent();
  // A link without a mouse event counts as a click; with one, the release of the left button is
  // required.
  return !event || event->GetEventType() == wxEVT_LEFT_UP;
}

void wxHtmlWindowLink::FollowLink(const wxString& target) {
  // Registered targets go first and get the parent window. A target that is neither registered nor
  // a web address does nothing.
  const auto found = m_handlers.find(target);
  if (found != m_handlers.end()) {
    found->second(GetParent());
  } else if (IsWebAddress(target)) {
    OpenWebPage(target, wxString(), 0);
  }
}

void wxHtmlWindowLink::OnLinkClicked(const wxHtmlLinkInfo& link) {
  if (IsFollowClick(link)) FollowLink(link.GetHref());
}

void wxHtmlWindowLink::SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int noUnitsX,
                                     int noUnitsY, int xPos, int yPos, bool noRefresh) {
  wxHtmlWindow::SetScrollbars(pixelsPerUnitX, pixelsPerUnitY, noUnitsX, noUnitsY, xPos, yPos,
                              noRefresh);
  // Keeps the height of the whole content, scrolled parts included: 10 pixels times 45 units is
  // 450. The update panel uses it to grow until the table fits.
  m_contentHeight = pixelsPerUnitY * noUnitsY;
}

wxSize wxHtmlWindowLink::DoGetBestSize() const { return wxWindow::DoGetBestSize(); }

wxIMPLEMENT_DYNAMIC_CLASS(wxUpdateHtmlWindow, wxHtmlWindowLink);

// Asks before following a link: Cancel does nothing, No opens the link, and Yes opens it and then
// closes the dialog and the program.
void wxUpdateHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link) {
  if (!IsFollowClick(link)) return;
  wxWindow* dialog = wxGetTopLevelParent(this);
  const int answer = MessageBoxPrintf(dialog, wxYES | wxNO | wxCANCEL | wxICON_QUESTION,
                                      GetStockText(11), AppName());
  if (answer == wxCANCEL) return;
  FollowLink(link.GetHref());
  if (answer == wxYES) {
    if (auto* modal = dynamic_cast<wxDialog*>(dialog)) {
      // EndModal may be called on a dialog only while it is shown modally. It comes before the
      // exit command so that the dialog is already on its way out.
      if (modal->IsModal()) modal->EndModal(wxID_CANCEL);
    }
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
      PostMenuCommand(top, XRCID("exitnow"));
  }
}

// The download button runs the check again after the automatic first one.
wxBEGIN_EVENT_TABLE(CUpdatePanelBase, wxPanel)
  EVT_BUTTON(XRCID("download"), CUpdatePanelBase::OnCheck)
wxEND_EVENT_TABLE()

CUpdatePanelBase::CUpdatePanelBase() {
  // The first check starts by itself once the page is up.
  CallAfter([this] { CheckForUpdates(); });
}

void CUpdatePanelBase::OnCheck(wxCommandEvent&) { CheckForUpdates(); }

// Adds one tab-separated row to m_rows, and the heading row in front of the first. Texts are
// escaped here piece by piece, because the finished row contains markup of its own.
void CUpdatePanelBase::AddRelease(const UpdateRelease& release, const wxDateTime& installed,
                                  const wxString& label) {
  const wxString header = GetStockText(22);
  // The position in this list picks the translated word from the stock text, so both must keep the
  // same order. A label not listed is shown as it is.
  static const char* const channels[] = {"Stable", "Beta", "Preview", "Beta/preview"};
  wxString shownLabel = label;
  for (int i = 0; i < 4; ++i) {
    if (label == channels[i]) shownLabel = GetStringToken(GetStockText(23), i);
  }
  wxString version;
  // A release with neither major nor minor number gets an empty version cell; a patch of 0 is left
  // out, so 3.2.0 shows as "3.2".
  if (release.major || release.minor) {
    version = release.patch
                  ? wxString::Format("%d.%d.%d", release.major, release.minor, release.patch)
                  : wxString::Format("%d.%d", release.major, release.minor);
  }
  const wxString date = release.date.IsValid() ? release.date.Format("%x") : wxString();
  wxString status;
  if (installed.IsValid()) {
    // Release dates have no time of day. Without dropping it here, a version installed at noon on
    // the release day would count as newer than the release.
    const wxDateTime installedDay = installed.GetDateOnly();
    status = GetVersionComparisonText(release.date.GetValue(), installedDay.GetValue(), nullptr);
    if (release.platform == wxPlatformInfo::Get().GetOperatingSystemId())
      status = "<b>" + EscapeHtmlText(status) + "</b>";
    else
      status = EscapeHtmlText(status);
  }
  wxString platform;
  const auto os = static_cast<wxOperatingSystemId>(release.platform);
  // Must come before the general Windows test, whose mask includes this system as well.
  if (release.platform & wxOS_WINDOWS_9X) {
    platform = wxPlatformInfo::GetOperatingSystemIdName(wxOS_WINDOWS_9X);
  } else if (release.platform & wxOS_WINDOWS) {
    platform = wxPlatformInfo::GetOperatingSystemFamilyName(wxOS_WINDOWS);
  } else if (release.platform & wxOS_UNIX) {
    platform = wxPlatformInfo::GetOperatingSystemIdName(os) + "/GTK";
  }
  if (m_rows.empty()) {
    wxString row;
    for (int i = 0; i < 6; ++i) {
      if (i) row += '\t';
      // The sixth heading stays empty: token 5 of the heading text is the caption of the download
      // links, not a column title.
      row += "<b>" + (i < 5 ? EscapeHtmlText(GetStringToken(header, i)) : wxString()) + "</b>";
    }
    m_rows.Add(row);
  }
  const wxString download = EscapeHtmlText(GetStringToken(header, 5));
  const wxString link =
      IsWebAddress(release.url)
          ? wxString::Format("<a href=\"%s\">%s</a>", EscapeHtmlText(release.url), download)
          : EscapeHtmlText(release.url);
  // version is built from numbers, and status and link were escaped above; escaping them again
  // would show their tags as text.
  m_rows.Add(wxString::Format("%s\t%s\t%s\t%s\t%s\t%s", EscapeHtmlText(platform), version,
                              EscapeHtmlText(shownLabel), EscapeHtmlText(date), status, link));
}

void CUpdatePanelBase::ShowReleases() {
  const wxString table = MakeHtmlTable(m_rows, wxString(), 1, false);
  // Emptied for the next check, which then writes its heading row anew.
  m_rows.clear();
  if (auto* html = dynamic_cast<wxHtmlWindow*>(FindWindow("html"))) {
    RelateHtmlToStatusBar(html, nullptr, 0);
    // Holds the UTF-8 bytes until the page has been shown; the pointer passed on points into this
    // buffer.
    const wxScopedCharBuffer utf8 = table.utf8_str();
    ShowHtmlFromMemory(html, "update.html", utf8.data());
    // Link targets show in the main window's status bar, when there is one.
    if (dynamic_cast<wxFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
      RelateHtmlToMainStatusBar(html);
    html->InvalidateBestSize();
  }
  if (wxWindow* dialog = GetParent()) {
    // Fits twice: the first pass lays out the HTML window, which records its content height, and
    // the second uses the panel's best size worked out again from that height.
    dialog->Fit();
    InvalidateBestSize();
    dialog->Fit();
    dialog->Centre(wxBOTH);
  }
}

void CUpdatePanelBase::EnableControls(bool busy) {
  wxWindow* dialog = wxGetTopLevelParent(this);
  wxWindow* close = dialog ? dialog->FindWindow(wxID_CANCEL) : nullptr;
  // Any of the three may be missing. While a check runs they are disabled; afterwards the close
  // button is activated.
  for (wxWindow* window : {FindWindow("download"), FindWindow("html"), close}) {
    if (window) window->Enable(!busy);
  }
  if (!busy && close) ActivateWindow(close);
}

wxString CUpdatePanelBase::GetUpdateAddress() {
  wxWindow* button = FindWindow("download");
  // The address is kept as the tool tip of the download button, so changing that tip changes where
  // the check goes.
  return button ? button->GetToolTipText() : wxString();
}

// Shared by the worker and the main thread without a lock: the worker writes the results before it
// queues FinishCheck, and the main thread reads them after that.
struct CUpdatePanelBase::PendingCheck {
  wxString address;
  wxString rootName;
  wxDateTime installed;
  bool fetched = false;
  wxMemoryBuffer data;
  wxString error;
};

CUpdatePanelBase::~CUpdatePanelBase() {
  *m_alive = false;
  // A check still on its way stops at its next look at the flag: the window
  // that closes does not wait for the server's time-out.
  *m_cancel = true;
  // A std::thread destroyed while joinable ends the program. A FinishCheck still queued finds
  // alive false and does not touch the page.
  if (m_worker.joinable()) m_worker.join();
}

bool CUpdatePanelBase::CheckForUpdatesAt(const wxString& address, const wxString& rootName,
                                         const wxDateTime& installed) {
  // The thread stays joinable until FinishCheck has joined it, so a second check is refused for as
  // long as the first is under way.
  if (m_worker.joinable()) return false;
  EnableControls(true);
  auto check = std::make_shared<PendingCheck>();
  check->address = address;
  check->rootName = rootName;
  check->installed = installed;
  // The flags are held by shared pointers of their own, because the queued call may run after the
  // page and its members are gone.
  std::shared_ptr<bool> alive = m_alive;
  std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
  // Copied here so that the worker reads no member of the page.
  const int timeout = m_timeoutSeconds;
  m_worker = std::thread([this, check, alive, cancel, timeout] {
    // Limits the answer to 1024 * 1024 = 1048576 bytes.
    check->fetched = FetchUpdateInfo(check->address, check->data, &check->error, timeout,
                                     1024 * 1024, cancel.get());
    // The answer is handled on the main thread; the page may be gone by then.
    wxTheApp->CallAfter([this, check, alive] {
      if (*alive) FinishCheck(*check);
    });
  });
  return true;
}

void CUpdatePanelBase::FinishCheck(const PendingCheck& check) {
  // The worker queued this call as its last step, so the wait is short; it also makes way for the
  // next check.
  if (m_worker.joinable()) m_worker.join();
  if (!check.fetched) {
    wxMessageBox(wxString::Format("%s\n\n%s\n%s", GetStockText(28), check.address, check.error),
                 AppName(), wxOK | wxCENTRE, this);
  } else {
    // Reads straight from the fetched bytes without a copy; the queued call keeps them alive until
    // this method returns.
    wxMemoryInputStream stream(check.data.GetData(), check.data.GetDataLen());
    UpdateReleaseArray releases;
    if (!ParseUpdateInfo(stream, check.rootName, releases)) {
      wxMessageBox(GetStockText(27), AppName(), wxOK | wxCENTRE, this);
    } else {
      // Reached when the whole document was accepted, so a partly read list is never shown.
      for (const UpdateRelease& release : releases)
        AddRelease(release, GetInstalledTime(release, check.installed), release.label);
      ShowReleases();
    }
  }
  // Runs after success and after both kinds of failure, since the controls would otherwise stay
  // disabled.
  EnableControls(false);
}

wxSize CUpdatePanelBase::DoGetBestSize() const {
  wxSize size = GetSizer() ? GetSizer()->GetMinSize() : wxPanel::DoGetBestSize();
  if (auto* html = dynamic_cast<wxHtmlWindowLink*>(FindWindow("html"))) {
    const int best = html->GetBestSize().y;
    // Adds the part of the page that would need scrolling, plus 4 pixels: with a best height of
    // 150 and a content of 400 the panel asks for 254 more.
    if (best < html->GetContentHeight()) size.y += html->GetContentHeight() - best + 4;
  }
  return size;
}

bool CUpdateDialog::Create(wxWindow* parent) {
  m_buttonFlags = wxCLOSE;
  if (!wxDialog::Create(parent, wxID_ANY, GetStockText(21), wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER,
                        "dialog"))
    return false;
  wxObject* loaded = wxXmlResource::Get()->LoadObject(this, "panel_update", "wxPanel");
  // The resource decides which class is made. An object that is a window but not an update panel
  // is destroyed below, as the dialog has no use for it.
  m_panel = dynamic_cast<CUpdatePanelBase*>(loaded);
  if (m_panel) {
    m_panel->InitUpdateLink();
  } else if (auto* window = dynamic_cast<wxWindow*>(loaded)) {
    window->Destroy();
  }
  SetSizerWithChild(this, m_panel, true, 5);
  return true;
}

// Returns when the dialog is closed. The dialog lives on the stack, so leaving the function
// destroys the panel too and stops a check still running.
void ShowUpdateDialog(wxWindow* parent, const wxIcon& icon) {
  CUpdateDialog dialog;
  if (!dialog.Create(parent)) return;
  if (icon.IsOk()) dialog.SetIcon(icon);
  dialog.ShowModal();
}
