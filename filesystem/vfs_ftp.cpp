// The FTP driver over the toolkit's sockets.
//
// The toolkit's FTP client object is the control connection's socket and
// holds the site's passive choice and the protocol log; every command,
// reply and data connection (passive or active) is this driver's own.
// Names travel as UTF-8 bytes, losslessly, the way the disk driver passes
// them to the host, whereas the client's own line reader accepts ASCII
// only. The client's own exchanges (its login, transfer type, data ports
// and QUIT) are never used: its line reader peeks at the socket, and a
// peek makes the socket non-blocking for a moment, which enrols it in the
// main thread's event loop for good. A worker's socket in that loop is
// handled there while the worker reads it, and once the worker closes it
// the loop fails on a descriptor that is gone. Every path sent is absolute
// from the server's root.
//
// One control connection carries one exchange at a time: while a command
// runs (`busy`) or a file transfer is open, every other command of the same
// file system fails at once instead of mixing its reply into the transfer's.
#include "filesystem/vfs_ftp.h"

#include <wx/log.h>
#include <wx/protocol/ftp.h>
#include <wx/protocol/log.h>
#include <wx/sckaddr.h>
#include <wx/socket.h>
#include <wx/thread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <new>
#include <string>
#include <vector>

#include "filesystem/ftp_listing.h"
#include "filesystem/vfs_driver.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_path.h"
#include "platform/fsname.h"

namespace {

const long kTimeoutSeconds = 120;
// A reply line longer than this is no FTP reply.
const size_t kMaxReplyLine = 64 * 1024;

// The control connection: the client object as a socket, with the bytes
// that came after the last reply line read (a server may send two replies
// in one packet) and the transfer type last set ('A', 'I', or 0 unknown).
struct ftp_connection : wxFTP {
  std::string pending;
  char type = 0;
  bool passive() const { return m_bPassive; }
};

struct ftp_fs : vfs_fs {
  ftp_connection* connection;
  uint8_t busy;
  uint8_t lost;             // the control connection ended or went out of step
  uint32_t open_transfers;  // 0 or 1: files whose transfer is not closed yet
};

ftp_fs* as_ftp(vfs_fs* fs) {
  return fs && fs->type == &g_ftpFsType ? static_cast<ftp_fs*>(fs) : nullptr;
}

// ---- control connection ----------------------------------------------------

// One line of the control connection. The socket is read as it comes (its
// flags never ask for a whole buffer), what follows the line is kept.
bool read_line(ftp_connection* c, std::string* line) {
  for (;;) {
    const size_t eol = c->pending.find('\n');
    if (eol != std::string::npos) {
      line->assign(c->pending, 0, eol);
      c->pending.erase(0, eol + 1);
      while (!line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
    if (c->pending.size() > kMaxReplyLine) return false;
    if (!c->WaitForRead()) return false;  // timed out
    char buffer[4096];
    c->Read(buffer, sizeof buffer);
    const size_t n = c->LastCount();
    if (n == 0) return false;  // closed
    c->pending.append(buffer, n);
  }
}

// A command or reply as the protocol log shows it: names are UTF-8 bytes on
// the wire, and bytes that are not UTF-8 must still show as something.
wxString logged(const std::string& text) {
  wxString shown = wxString::FromUTF8(text.data(), text.size());
  return shown.empty() && !text.empty() ? wxString(text.data(), wxConvISO8859_1, text.size())
                                        : shown;
}

bool starts_with_code(const std::string& line) {
  return line.size() >= 3 && line[0] >= '1' && line[0] <= '5' && line[1] >= '0' && line[1] <= '9' &&
         line[2] >= '0' && line[2] <= '9';
}

// One reply, multi-line ones included: its code, or 0 when the connection
// ended, timed out or spoke no FTP (it is then lost for good). `text` gets
// the first line's words after the code.
int read_reply(ftp_fs* fs, std::string* text = nullptr) {
  if (fs->lost) return 0;
  std::string line;
  wxProtocolLog* log = fs->connection->GetLog();
  if (!read_line(fs->connection, &line) || !starts_with_code(line)) {
    fs->lost = 1;
    return 0;
  }
  if (log) log->LogResponse(logged(line));
  int code = std::atoi(line.substr(0, 3).c_str());
  if (text) *text = line.size() > 4 ? line.substr(4) : std::string();
  if (line.size() > 3 && line[3] == '-') {
    std::string end = line.substr(0, 3) + " ";
    do {
      if (!read_line(fs->connection, &line)) {
        fs->lost = 1;
        return 0;
      }
      if (log) log->LogResponse(logged(line));
    } while (line.compare(0, 4, end) != 0);
  }
  return code;
}

bool send_all(wxSocketBase* s, const char* data, size_t size) {
  while (size) {
    if (!s->WaitForWrite()) return false;
    s->Write(data, static_cast<wxUint32>(size));
    size_t n = s->LastCount();
    if (n == 0 && s->Error()) return false;
    data += n;
    size -= n;
  }
  return true;
}

// Sends one command and returns the code of its reply (0 on failure).
int command(ftp_fs* fs, const std::string& text, std::string* reply = nullptr) {
  if (fs->lost) return 0;
  if (!fs->connection->IsConnected()) {
    fs->lost = 1;
    return 0;
  }
  std::string line = text + "\r\n";
  if (wxProtocolLog* log = fs->connection->GetLog())
    log->LogRequest(text.compare(0, 5, "PASS ") == 0 ? wxString("PASS ****") : logged(text));
  if (!send_all(fs->connection, line.data(), line.size())) {
    fs->lost = 1;
    return 0;
  }
  return read_reply(fs, reply);
}

bool positive(int code) { return code >= 200 && code < 300; }

// The transfer type, sent only when it changes.
bool set_type(ftp_fs* fs, char type) {
  if (fs->connection->type == type) return true;
  if (!positive(command(fs, std::string("TYPE ") + type))) return false;
  fs->connection->type = type;
  return true;
}

// The greeting (after any "wait" replies), then USER and, when the server
// asks for it, PASS. Nothing of the password reaches the protocol log.
bool log_in(ftp_fs* fs, const vfs_ftp_site* site) {
  int code = read_reply(fs);
  for (int waits = 0; code >= 100 && code < 200 && waits < 8; ++waits) code = read_reply(fs);
  if (!positive(code)) return false;
  std::string user = pvx_name_to_native(site->user.empty() ? L"ftp" : site->user.c_str());
  std::string password = pvx_name_to_native(site->password.c_str());
  if (user.find_first_of("\r\n") != std::string::npos ||
      password.find_first_of("\r\n") != std::string::npos)
    return false;
  code = command(fs, "USER " + user);
  if (code == 331 || code == 332) code = command(fs, "PASS " + password);
  return positive(code);
}

// A path as sent: '\\' turned into '/', trailing separators removed, a
// leading '/' added unless it is to stay relative, as UTF-8 bytes. Refused
// when it holds a line break, which would end the command early and start
// another one.
bool wire_path(const wchar_t* path, std::string* out, bool absolute = true) {
  std::wstring p = path ? path : L"";
  for (wchar_t& c : p)
    if (c == L'\\') c = L'/';
  while (!p.empty() && p.back() == L'/') p.pop_back();
  if (absolute && (p.empty() || p[0] != L'/')) p.insert(p.begin(), L'/');
  if (p.find_first_of(L"\r\n") != std::wstring::npos) return false;
  *out = pvx_name_to_native(p.c_str());
  return !out->empty();
}

// A command is allowed only while nothing else runs on the connection. The
// toolkit's own error messages are silenced meanwhile: the caller reports.
class command_scope {
 public:
  explicit command_scope(vfs_fs* fs) : fs_(as_ftp(fs)) {
    if (fs_ && (fs_->busy || fs_->open_transfers || fs_->lost || !fs_->connection)) fs_ = nullptr;
    if (fs_) fs_->busy = 1;
  }
  ~command_scope() {
    if (fs_) fs_->busy = 0;
  }
  ftp_fs* fs() const { return fs_; }

 private:
  ftp_fs* fs_;
  wxLogNull quiet_;
};

// ---- data connections -----------------------------------------------------

// A data connection's socket flags. Off the main thread (a copy's worker)
// it is blocking from the moment it is made, as the control connection is:
// the toolkit keeps blocking sockets out of the main thread's event loop,
// which must never handle a socket the worker is reading. On the main
// thread its waits run that loop, so the window stays live meanwhile.
wxSocketFlags data_flags() {
  return wxSOCKET_WAITALL | (wxThread::IsMain() ? wxSOCKET_NONE : wxSOCKET_BLOCK);
}

// A passive data connection, to the control connection's peer whatever
// address the reply names.
wxSocketBase* passive_port(ftp_fs* fs) {
  std::string reply;
  if (command(fs, "PASV", &reply) != 227) return nullptr;
  const size_t open = reply.find('(');
  unsigned n[6] = {};
  if (open == std::string::npos ||
      sscanf(reply.c_str() + open + 1, "%u,%u,%u,%u,%u,%u", &n[0], &n[1], &n[2], &n[3], &n[4],
             &n[5]) != 6 ||
      n[4] > 255 || n[5] > 255)
    return nullptr;
  wxIPV4address peer;
  if (!fs->connection->GetPeer(peer) ||
      !peer.Service(static_cast<unsigned short>(n[4] * 256 + n[5])))
    return nullptr;
  auto* client = new wxSocketClient(data_flags());
  client->SetTimeout(kTimeoutSeconds);
  if (!client->Connect(peer, true)) {
    delete client;
    return nullptr;
  }
  return client;
}

// An active data connection: a listening socket on the address the control
// connection leaves from, its port named to the server with PORT. Null when
// it cannot listen or the server refuses.
wxSocketServer* active_listener(ftp_fs* fs) {
  wxIPV4address local;
  if (!fs->connection->GetLocal(local) || !local.Service(0)) return nullptr;
  auto* listener = new wxSocketServer(local, data_flags());
  wxIPV4address bound;
  std::string address(local.IPAddress().ToStdString());
  if (!listener->IsOk() || !listener->GetLocal(bound) || bound.Service() == 0 ||
      address.find_first_not_of("0123456789.") != std::string::npos) {
    delete listener;
    return nullptr;
  }
  listener->SetTimeout(kTimeoutSeconds);
  for (char& c : address)
    if (c == '.') c = ',';
  const unsigned port = bound.Service();
  const std::string argument =
      address + "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
  if (!positive(command(fs, "PORT " + argument))) {
    delete listener;
    return nullptr;
  }
  return listener;
}

// The server's data connection to our listener, within the time-out. Only
// the server may connect: a connection from any other address than the
// control connection's peer is closed and the wait goes on. The accepted
// socket gets its flags before it exists, so that it never joins the main
// thread's event loop from a worker.
wxSocketBase* active_accept(ftp_fs* fs, wxSocketServer* listener) {
  wxIPV4address server;
  if (!fs->connection->GetPeer(server)) return nullptr;
  const wxString expected = server.IPAddress();
  const time_t deadline = time(nullptr) + kTimeoutSeconds;
  for (time_t now = time(nullptr); now < deadline; now = time(nullptr)) {
    if (!listener->WaitForAccept(static_cast<long>(deadline - now))) return nullptr;
    auto* s = new wxSocketBase(data_flags(), wxSOCKET_BASE);
    if (!listener->AcceptWith(*s, false)) {
      delete s;
      return nullptr;
    }
    wxIPV4address from;
    if (s->GetPeer(from) && from.IPAddress() == expected) return s;
    delete s;
  }
  return nullptr;
}

// Opens a data connection for a command that answers with a preliminary
// reply; null when the server refuses (the control connection stays usable).
wxSocketBase* open_data(ftp_fs* fs, const std::string& text) {
  if (fs->lost) return nullptr;
  wxSocketServer* listener = nullptr;
  wxSocketBase* s = nullptr;
  if (fs->connection->passive())
    s = passive_port(fs);
  else
    s = listener = active_listener(fs);
  if (!s) {
    if (!fs->connection->IsConnected()) fs->lost = 1;
    return nullptr;
  }
  int code = command(fs, text);
  if (code < 100 || code >= 200) {
    delete s;
    return nullptr;
  }
  if (listener) {
    s = active_accept(fs, listener);
    delete listener;
    // The server said it would connect and did not: what it answers next
    // is unknown, so no further command can trust its reply.
    if (!s) fs->lost = 1;
  }
  if (!s) return nullptr;
  s->SetTimeout(kTimeoutSeconds);
  return s;
}

// Runs a command whose data comes back whole (a listing).
bool receive_all(ftp_fs* fs, const std::string& text, std::string* out) {
  wxSocketBase* s = open_data(fs, text);
  if (!s) return false;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    s->Read(buffer.data(), static_cast<wxUint32>(buffer.size()));
    size_t n = s->LastCount();
    out->append(buffer.data(), n);
    if (n < buffer.size()) break;
  }
  delete s;
  return positive(read_reply(fs));
}

// Lists one folder: SYST, CWD folder, TYPE A, LIST, CWD "/". The lines are
// the raw bytes of the reply.
bool list_folder(ftp_fs* fs, const wchar_t* folder, std::vector<std::string>* lines) {
  if (!positive(command(fs, "SYST"))) return false;
  std::string dir;
  if (!wire_path(folder, &dir)) return false;
  if (!positive(command(fs, "CWD " + dir))) return false;
  std::string data;
  bool ok = set_type(fs, 'A') && receive_all(fs, "LIST", &data);
  if (!fs->lost) command(fs, "CWD /");
  if (!ok) return false;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines->push_back(line);
    start = end + 1;
  }
  return true;
}

// A listed name that can stand for one entry of the folder: not empty, not
// "." or "..", no separator, nothing that would break a command line.
bool usable_name(const wchar_t* name) {
  return !wcspbrk(name, L"/\\\r\n") && vfs_name_is_safe(name, L'/');
}

bool parse_usable(const std::string& line, vfs_time now, vfs_entry* out) {
  return vfs_ftp_entry_from_bytes(out, line.data(), line.size(), now) && usable_name(out->name);
}

// Splits a path into its folder and last name ("" folder = the root).
// False for the root itself.
bool split_path(const wchar_t* path, std::wstring* folder, std::wstring* name) {
  std::wstring p = path ? path : L"";
  for (wchar_t& c : p)
    if (c == L'\\') c = L'/';
  while (!p.empty() && p.back() == L'/') p.pop_back();
  size_t first = p.find_first_not_of(L'/');
  p.erase(0, first == std::wstring::npos ? p.size() : first);
  if (p.empty()) return false;
  size_t slash = p.rfind(L'/');
  *folder = slash == std::wstring::npos ? std::wstring() : p.substr(0, slash);
  *name = slash == std::wstring::npos ? p : p.substr(slash + 1);
  return true;
}

int compare_ignoring_case(const wchar_t* a, const wchar_t* b) {
  for (;; ++a, ++b) {
    wint_t x = towupper(static_cast<wint_t>(*a)), y = towupper(static_cast<wint_t>(*b));
    if (x != y || !*a) return x < y ? -1 : x > y ? 1 : 0;
  }
}

// Looks the name up in its folder: the exact name first, as servers are
// case-sensitive; a name that differs only in case is taken when no exact
// one exists. `exact_only` skips that second look.
int stat_path(ftp_fs* fs, const wchar_t* path, vfs_entry* out, bool exact_only = false) {
  std::wstring folder, name;
  if (!split_path(path, &folder, &name)) {
    if (out) {
      memset(out, 0, sizeof *out);
      out->st.mode = VFS_MODE_DIR;
    }
    return 0;
  }
  std::vector<std::string> lines;
  if (!list_folder(fs, folder.c_str(), &lines)) return -1;
  const vfs_time now = static_cast<vfs_time>(time(nullptr));
  vfs_entry* e = static_cast<vfs_entry*>(malloc(sizeof(vfs_entry)));
  if (!e) return -1;
  int result = -1;
  for (int pass = 0; pass < (exact_only ? 1 : 2) && result != 0; ++pass) {
    for (const std::string& line : lines) {
      if (!parse_usable(line, now, e)) continue;
      bool match = pass == 0 ? wcscmp(e->name, name.c_str()) == 0
                             : compare_ignoring_case(e->name, name.c_str()) == 0;
      if (match) {
        if (out) *out = *e;
        result = 0;
        break;
      }
    }
  }
  free(e);
  return result;
}

// ---- transfers ---------------------------------------------------------------

struct ftp_transfer {
  wxSocketBase* data;  // null once the data connection is closed
  bool writing;
  // Reads: the listing entry, its size made exact by the server's SIZE or,
  // failing that, by the end of the data; writes: what was written so far.
  vfs_entry entry;
  uint64_t position;
  uint8_t written;
  uint8_t failed;  // refused, cut short or not confirmed by the server
  uint8_t at_end;  // the data ended and the server's final reply was read
};

// The data connection of a download ended: the final reply tells whether
// it ended because the file was complete, and the bytes that came must be
// the size the file has. Without a known size the end of the data gives it.
void finish_download(ftp_fs* fs, ftp_transfer* t) {
  delete t->data;
  t->data = nullptr;
  t->at_end = 1;
  if (!positive(read_reply(fs))) t->failed = 1;
  if (t->entry.st.size == VFS_SIZE_UNKNOWN) {
    if (!t->failed) t->entry.st.size = t->position;
  } else if (t->position != t->entry.st.size) {
    t->failed = 1;
  }
}

// The exact size of a file from the server ("SIZE", in binary mode, where
// it counts the bytes a download gives); VFS_SIZE_UNKNOWN when the server
// does not say.
uint64_t ask_size(ftp_fs* fs, const std::string& path) {
  std::string reply;
  if (!set_type(fs, 'I') || command(fs, "SIZE " + path, &reply) != 213) return VFS_SIZE_UNKNOWN;
  size_t end = reply.find_first_not_of("0123456789");
  std::string digits = reply.substr(0, end);
  if (digits.empty() || digits.size() > 19) return VFS_SIZE_UNKNOWN;
  return std::strtoull(digits.c_str(), nullptr, 10);
}

void* io_open(void* opaque, const wchar_t* name, uint32_t mode) {
  ftp_fs* fs = static_cast<ftp_fs*>(opaque);
  std::string path;
  if (!fs || fs->lost || !wire_path(name, &path)) return nullptr;
  if (!set_type(fs, 'I')) return nullptr;
  const bool reading = (mode & (VFS_MODE_READ | VFS_MODE_EXISTING)) != 0;
  wxSocketBase* s = open_data(fs, (reading ? "RETR " : "STOR ") + path);
  if (!s) return nullptr;
  ftp_transfer* t = new (std::nothrow) ftp_transfer();
  if (!t) {
    delete s;
    return nullptr;
  }
  t->data = s;
  t->writing = !reading;
  fs->open_transfers++;
  return t;
}

size_t io_read(void* opaque, void* stream, void* buffer, size_t count) {
  ftp_fs* fs = static_cast<ftp_fs*>(opaque);
  ftp_transfer* t = static_cast<ftp_transfer*>(stream);
  if (!t || t->writing || !t->data || count == 0) return 0;
  size_t total = 0;
  char* p = static_cast<char*>(buffer);
  while (total < count) {
    // The socket counts in 32 bits.
    wxUint32 ask = static_cast<wxUint32>(count - total > 0x40000000 ? 0x40000000 : count - total);
    t->data->Read(p + total, ask);
    size_t got = t->data->LastCount();
    total += got;
    t->position += got;
    if (got < ask) {
      finish_download(fs, t);
      break;
    }
  }
  return total;
}

size_t io_write(void*, void* stream, const void* buffer, size_t count) {
  ftp_transfer* t = static_cast<ftp_transfer*>(stream);
  if (!t || !t->writing || !t->data || t->failed || count == 0) return 0;
  size_t total = 0;
  const char* p = static_cast<const char*>(buffer);
  while (total < count) {
    wxUint32 ask = static_cast<wxUint32>(count - total > 0x40000000 ? 0x40000000 : count - total);
    t->data->Write(p + total, ask);
    size_t put = t->data->LastCount();
    total += put;
    if (put < ask) {
      t->failed = 1;  // the server closed the data connection or stopped taking data
      break;
    }
  }
  t->position += total;
  if (total) t->written = 1;
  if (t->position > t->entry.st.size) t->entry.st.size = t->position;
  return total;
}

int64_t io_tell(void*, void* stream) {
  ftp_transfer* t = static_cast<ftp_transfer*>(stream);
  return t ? static_cast<int64_t>(t->position) : 0;
}

// A data connection moves forward only: a seek succeeds when it goes
// nowhere (a rewind before the first byte included).
int io_seek(void*, void* stream, int64_t offset, int origin) {
  ftp_transfer* t = static_cast<ftp_transfer*>(stream);
  if (!t) return -1;
  uint64_t position = t->position;
  if (origin == 2 && t->entry.st.size == VFS_SIZE_UNKNOWN) return -1;
  if (vfs_seek_compute(offset, origin, &position, t->entry.st.size) != 0) return -1;
  return position == t->position ? 0 : -1;
}

// Ends the transfer. An upload counts only when all its bytes went out and
// the server confirmed the stored file: a refused or cut upload is -1.
int io_close(void* opaque, void* stream) {
  ftp_fs* fs = static_cast<ftp_fs*>(opaque);
  ftp_transfer* t = static_cast<ftp_transfer*>(stream);
  if (!t) return -1;
  wxLogNull quiet;
  bool ok = !t->failed;
  if (t->data) {
    delete t->data;  // for an upload this ends the file
    t->data = nullptr;
    int code = read_reply(fs);
    // A download closed before its end is answered "aborted" or, when the
    // server had sent everything, "complete": both end the exchange.
    if (t->writing ? !positive(code) : code == 0) ok = false;
  }
  // The transfer type stays as it is: whatever needs another one sets it
  // first, and a run of transfers needs no exchange between its files.
  if (fs->open_transfers) fs->open_transfers--;
  delete t;
  return ok ? 0 : -1;
}

int io_error(void*, void* stream) {
  ftp_transfer* t = static_cast<ftp_transfer*>(stream);
  return t && t->failed ? 1 : 0;
}

void fill_io(vfs_io_callbacks* table, ftp_fs* fs) {
  table->open = io_open;
  table->read = io_read;
  table->write = io_write;
  table->tell = io_tell;
  table->seek = io_seek;
  table->close = io_close;
  table->error = io_error;
  table->opaque = fs;
}

// ---- per-file operations -----------------------------------------------------

ftp_transfer* transfer_of(vfs_file* f) { return static_cast<ftp_transfer*>(f->stream); }

int64_t file_close(vfs_file** file) {
  int64_t left;
  vfs_file* f = vfs_file_release_ref(file, &left);
  if (!f) return left;
  ftp_fs* fs = static_cast<ftp_fs*>(f->fs);
  const bool written = transfer_of(f) && transfer_of(f)->written;
  fs->busy = 1;
  int result = f->io->close(f->io->opaque, f->stream);
  fs->busy = 0;
  if (f->linked) f->linked->ops->close(&f->linked);
  if (written) vfs_fs_notify(fs, f->name);
  vfs_file_free(f);
  // The only place where a refused upload can show.
  return result == 0 ? 0 : -1;
}

int file_stat(vfs_file* f, vfs_entry* out) {
  if (!out) return -1;
  *out = transfer_of(f)->entry;
  return 0;
}

uint64_t file_get_size(vfs_file* f) { return transfer_of(f)->entry.st.size; }

size_t file_get_name(vfs_file* f, wchar_t* buffer, size_t capacity) {
  return vfs_copy_name(buffer, capacity, f->name);
}

// At the end when the position reached the file's size, or when the data
// connection ended (the only end a file of unknown size has).
int file_eof(vfs_file* f) {
  ftp_transfer* t = transfer_of(f);
  return t->at_end || (t->entry.st.size != VFS_SIZE_UNKNOWN && t->position >= t->entry.st.size);
}

int file_error(vfs_file* f) { return f->io->error(f->io->opaque, f->stream); }

constexpr vfs_file_ops make_ftp_file_ops() {
  vfs_file_ops o = vfs_member_file_ops();
  o.close = file_close;
  o.stat = file_stat;
  o.get_size = file_get_size;
  o.get_name = file_get_name;
  o.eof = file_eof;
  o.error = file_error;
  return o;
}

const vfs_file_ops ftp_file_ops = make_ftp_file_ops();

// ---- descriptor slots -----------------------------------------------------------

vfs_fs* ftp_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t,
                 void* options) {
  if (!context || !path || !options || parent) return nullptr;
  size_t length = wcslen(path);
  if (length >= VFS_MAX_PATH) return nullptr;
  ftp_fs* fs = static_cast<ftp_fs*>(calloc(1, sizeof(ftp_fs)));
  if (!fs) return nullptr;
  vfs_fs_init(fs, fs);
  fs->context = context;
  fs->type = &g_ftpFsType;
  fs->stat_layout = VFS_LAYOUT_STAT;
  fs->parent = nullptr;
  if (vfs_fs_set_root_path(fs, path) != 0) {
    vfs_fs_free(fs);
    return nullptr;
  }
  fs->connection = static_cast<ftp_connection*>(static_cast<wxFTP*>(options));
  return fs;
}

// An FTP site has no container file: detaching frees the record and ends
// the connection.
vfs_file* ftp_detach(vfs_fs** pfs) {
  ftp_fs* fs = pfs ? as_ftp(*pfs) : nullptr;
  if (pfs) *pfs = nullptr;
  if (!fs) return nullptr;
  wxFTP* connection = fs->connection;
  vfs_fs_free(fs);
  DeleteFtpConnection(&connection);
  return nullptr;
}

int64_t ftp_release(vfs_fs** pfs) {
  int64_t left;
  vfs_fs* fs = vfs_fs_release_ref(pfs, &left);
  if (!fs) return left;
  ftp_detach(&fs);
  return 0;
}

int ftp_mkdir(vfs_fs* vfs, const wchar_t* path, vfs_time) {
  command_scope scope(vfs);
  ftp_fs* fs = scope.fs();
  std::string p;
  if (!fs || !wire_path(path, &p)) return -1;
  if (!positive(command(fs, "MKD " + p))) return -1;
  vfs_fs_notify(fs, path);
  return 0;
}

// Never replaces an existing entry: callers rely on the refusal.
int ftp_rename(vfs_fs* vfs, const wchar_t* old_path, const wchar_t* new_path) {
  command_scope scope(vfs);
  ftp_fs* fs = scope.fs();
  std::string from, to;
  if (!fs || !wire_path(old_path, &from) || !wire_path(new_path, &to)) return -1;
  std::wstring folder, name;
  if (!split_path(new_path, &folder, &name)) return -1;
  if (stat_path(fs, new_path, nullptr, true) == 0 || fs->lost) return -1;
  int code = command(fs, "RNFR " + from);
  if (code < 300 || code >= 400) return -1;
  if (!positive(command(fs, "RNTO " + to))) return -1;
  vfs_fs_notify(fs, old_path);
  vfs_fs_notify(fs, new_path);
  return 0;
}

int ftp_remove(vfs_fs* vfs, const wchar_t* path) {
  command_scope scope(vfs);
  ftp_fs* fs = scope.fs();
  std::string p;
  if (!fs || !wire_path(path, &p)) return -1;
  if (!positive(command(fs, "DELE " + p)) && !positive(command(fs, "RMD " + p))) return -1;
  vfs_fs_notify(fs, path);
  return 0;
}

// A symbolic link is described by what it leads to, as the disk's stat
// does, so that a pane can enter a linked folder: a folder when the server
// changes into it, a file of the server's SIZE when it gives one. The server
// resolves the link (its target text may name a path outside what the site
// shows); a link it cannot follow (a missing target, a loop) stays the link
// itself.
void follow_link(ftp_fs* fs, const wchar_t* path, vfs_entry* e) {
  std::string wire;
  if (!wire_path(path, &wire)) return;
  if (positive(command(fs, "CWD " + wire))) {
    command(fs, "CWD /");
    e->st.mode = VFS_MODE_DIR;
    e->st.size = 0;
    return;
  }
  uint64_t size = ask_size(fs, wire);
  if (size != VFS_SIZE_UNKNOWN) {
    e->st.mode = 0;
    e->st.size = size;
  }
}

int ftp_stat(vfs_fs* vfs, const wchar_t* path, vfs_entry* out) {
  command_scope scope(vfs);
  ftp_fs* fs = scope.fs();
  if (!fs) return -1;
  if (stat_path(fs, path, out) != 0) return -1;
  if (out && (out->st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_LINK) follow_link(fs, path, out);
  return 0;
}

// The lines of one listing, turned into entries one by one.
struct listing {
  std::vector<std::string> lines;
  size_t next;
  vfs_time now;
};

void* listing_first(vfs_find_callbacks* callbacks, const wchar_t*) { return callbacks->user; }

int listing_next(void* handle, vfs_entry* out) {
  listing* l = static_cast<listing*>(handle);
  while (l->next < l->lines.size()) {
    if (parse_usable(l->lines[l->next++], l->now, out)) return 0;
  }
  return -1;
}

void listing_close(void** handle) {
  delete static_cast<listing*>(*handle);
  *handle = nullptr;
}

vfs_finder* ftp_find_first(vfs_fs* vfs, const wchar_t* path) {
  listing* l = new (std::nothrow) listing();
  if (!l) return nullptr;
  {
    command_scope scope(vfs);
    ftp_fs* fs = scope.fs();
    if (!fs || !list_folder(fs, path, &l->lines)) {
      delete l;
      return nullptr;
    }
  }
  l->next = 0;
  l->now = static_cast<vfs_time>(time(nullptr));
  vfs_find_callbacks callbacks{};
  callbacks.stat_layout = VFS_LAYOUT_STAT;
  callbacks.first = listing_first;
  callbacks.next = listing_next;
  callbacks.close = listing_close;
  callbacks.user = l;
  vfs_finder* finder = vfs_finder_from_callbacks(vfs, path, &callbacks);
  if (!finder) delete l;
  return finder;
}

int ftp_get_volume_label(vfs_fs*, wchar_t* buffer, size_t capacity) {
  if (!buffer || capacity < 4) return 0;
  wcscpy(buffer, L"ftp");
  return 1;
}

vfs_file* ftp_open_file(vfs_fs* vfs, const wchar_t* path, uint32_t mode, const vfs_entry* entry) {
  command_scope scope(vfs);
  ftp_fs* fs = scope.fs();
  if (!fs || !path) return nullptr;
  const bool reading = (mode & (VFS_MODE_READ | VFS_MODE_EXISTING)) != 0;
  const bool writing = (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) != 0;
  vfs_entry* e = static_cast<vfs_entry*>(calloc(1, sizeof(vfs_entry)));
  if (!e) return nullptr;
  if (reading) {
    if (entry) {
      *e = *entry;
    } else if (stat_path(fs, path, e) != 0) {
      free(e);
      return nullptr;
    }
    // A listing without sizes (EPLF without the size fact, VMS): the
    // server's SIZE, else the data is read to its end.
    std::string wire;
    if (e->st.size == VFS_SIZE_UNKNOWN && (e->st.mode & VFS_MODE_TYPE_MASK) != VFS_MODE_DIR &&
        wire_path(path, &wire))
      e->st.size = ask_size(fs, wire);
  } else {
    std::wstring folder, name;
    if (split_path(path, &folder, &name) && name.size() < VFS_MAX_NAME)
      wmemcpy(e->name, name.c_str(), name.size() + 1);
    e->st.atime = e->st.mtime = e->st.ctime = static_cast<vfs_time>(time(nullptr));
  }
  vfs_file* f = vfs_file_alloc(sizeof(vfs_file), fs, &ftp_file_ops, path);
  if (!f) {
    free(e);
    return nullptr;
  }
  fill_io(f->io, fs);
  ftp_transfer* t = static_cast<ftp_transfer*>(io_open(fs, path, mode));
  if (!t) {
    vfs_file_free(f);
    free(e);
    return nullptr;
  }
  t->entry = *e;
  free(e);
  f->stream = t;
  f->io->open = nullptr;
  if (writing) {
    fs->modified = 1;
    t->written = 1;
    vfs_fs_notify(fs, path);
  }
  return f;
}

constexpr vfs_fs_type make_ftp_type() {
  vfs_fs_type t = vfs_default_type();
  t.caps = 0x30;
  t.name = L"ftp";
  t.extension = nullptr;
  t.separator = L'/';
  t.separator_flag = 1;
  t.open = ftp_open;
  t.release = ftp_release;
  t.detach = ftp_detach;
  t.is_read_only = stub_return_zero<int, vfs_fs*>;
  t.mkdir = ftp_mkdir;
  t.rename = ftp_rename;
  t.remove = ftp_remove;
  t.stat = ftp_stat;
  t.find_first = ftp_find_first;
  t.get_volume_label = ftp_get_volume_label;
  t.open_file = ftp_open_file;
  return t;
}

}  // namespace

const vfs_fs_type g_ftpFsType = make_ftp_type();

wxFTP* vfs_ftp_connect(const vfs_ftp_site* site, std::wstring* folder_out) {
  if (folder_out) folder_out->clear();
  if (!site) return nullptr;
  wxLogNull quiet;
  ftp_connection* c = new ftp_connection();
  c->SetPassive(site->passive);
  c->SetTimeout(kTimeoutSeconds);
  // A connection made on another thread is blocking: the toolkit's socket
  // events are the main thread's, and its event loop must never handle a
  // socket the worker is reading at the same time.
  c->SetFlags(wxThread::IsMain() ? wxSOCKET_NOWAIT : wxSOCKET_BLOCK);
  wxIPV4address address;
  ftp_fs probe{};
  probe.connection = c;
  if (!address.Hostname(wxString(site->host)) || !address.Service(site->port) ||
      !c->wxSocketClient::Connect(address, true) || !log_in(&probe, site)) {
    wxFTP* failed = c;
    DeleteFtpConnection(&failed);
    return nullptr;
  }
  // No transfer type yet: the connection's is unknown until something
  // that needs one sets it (a listing ASCII, a transfer binary).
  if (!site->folder.empty()) {
    // The start folder is relative to where the server puts the user; it
    // goes out like every other name, so that it may hold any character.
    std::string dir;
    if (wire_path(site->folder.c_str(), &dir, false)) command(&probe, "CWD " + dir);
    if (folder_out) *folder_out = site->folder;
  }
  return c;
}

bool vfs_ftp_check_connection(wxFTP* connection, std::vector<std::wstring>* names) {
  if (names) names->clear();
  if (!connection) return false;
  wxLogNull quiet;
  ftp_fs probe{};
  probe.connection = static_cast<ftp_connection*>(connection);
  // Where the server put the user: '257 "<folder>" ...', a '"' in the
  // folder's name doubled.
  std::string reply;
  if (!positive(command(&probe, "PWD", &reply))) return false;
  std::string start;
  if (!reply.empty() && reply[0] == '"') {
    for (size_t i = 1; i < reply.size(); ++i) {
      if (reply[i] == '"') {
        if (i + 1 < reply.size() && reply[i + 1] == '"') {
          start += '"';
          ++i;
          continue;
        }
        break;
      }
      start += reply[i];
    }
  }
  std::vector<std::string> lines;
  const bool listed = list_folder(&probe, L"/", &lines);
  if (!start.empty() && start != "/" && start.find_first_of("\r\n") == std::string::npos &&
      !probe.lost)
    command(&probe, "CWD " + start);
  if (!listed || probe.lost) return false;
  if (names) {
    const vfs_time now = static_cast<vfs_time>(time(nullptr));
    for (const std::string& line : lines) {
      vfs_entry entry{};
      if (parse_usable(line, now, &entry)) names->push_back(entry.name);
    }
  }
  return true;
}

void DeleteFtpConnection(wxFTP** connection) {
  if (!connection || !*connection) return;
  wxLogNull quiet;
  ftp_connection* c = static_cast<ftp_connection*>(*connection);
  *connection = nullptr;
  if (c->IsConnected()) {
    ftp_fs probe{};
    probe.connection = c;
    command(&probe, "QUIT");
  }
  // Closed as a plain socket: the client's own close would say QUIT again
  // through its line reader (see the top of this file).
  c->wxSocketClient::Close();
  delete c;
}

int vfs_ftp_connection_lost(vfs_fs* fs) {
  ftp_fs* f = as_ftp(fs);
  if (!f) return 0;
  if (!f->lost && (!f->connection || !f->connection->IsConnected())) f->lost = 1;
  return f->lost ? 1 : 0;
}
