/*
 * Gathers small helpers that link the toolkit's strings, controls and streams with the C
 * interfaces of the system and the file system library. Most stand alone; the address helpers
 * serve GetLocalIpAddress, and the callback helpers serve the hex dump. None keeps state between
 * calls. Buffers and lists obtained from C calls are released before returning, while the tree
 * from MakeNodeChain passes to the caller.
 */
#include "core/commonutils.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <net/if.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include <wx/mimetype.h>
#include <wx/stream.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "filesystem/sh_checksum.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_host.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_tree.h"
#include "helpers/smallcontrols.h"
#include "helpers/stdpaths.h"
#include "helpers/stocktext.h"
#include "helpers/streamadaptor.h"
#include "platform/fsname.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

// Adding the hashes makes the result independent of the order of the strings, and an empty list
// gives 0. The sum is unsigned because its overflow wraps, which signed arithmetic does not
// guarantee.
int HashStrings(const wxArrayString& strings, bool caseSensitive) {
  uint32_t sum = 0;
  for (const wxString& text : strings) sum += vfs_hash_name(text.wc_str(), caseSensitive ? 1 : 0);
  return static_cast<int>(sum);
}

// Splits at the first match: "a::b::c" with "::" leaves "a" in text and puts "b::c" in rest. On
// false both strings are unchanged.
bool SplitAtSubstring(wxString& text, wxString& rest, const wxString& separator) {
  if (separator.empty()) return false;
  const size_t at = text.find(separator);
  if (at == wxString::npos) return false;
  // The tail has to be copied before text is cut.
  rest = text.Mid(at + separator.length());
  text.Truncate(at);
  return true;
}

bool SelectBaseName(wxTextCtrl* text) {
  if (!text) return false;
  long from = 0, to = 0;
  GetBaseNameRange(text->GetValue(), &from, &to);
  text->SetSelection(from, to);
  return true;
}

void SplitFourTokens(const wxString& text, wxString tokens[4]) {
  for (int i = 0; i < 4; ++i) tokens[i] = GetStringToken(text, i, '|');
}

// Appends without clearing the list and counts only what it adds. The entries end at a null
// pointer, and environ may itself be null, which gives 0.
size_t GetEnvironmentStrings(wxArrayString& strings) {
  size_t added = 0;
  for (char** entry = environ; entry && *entry; ++entry, ++added)
    strings.Add(wxString(pvx_name_from_native(*entry)));
  return added;
}

bool IsModifierKeyDown(int kind) {
  switch (kind) {
    case 1: return wxGetKeyState(WXK_CONTROL);
    case 2: return wxGetKeyState(WXK_ALT);
    case 3: return wxGetKeyState(WXK_SHIFT);
    default: return false;
  }
}

namespace {

// The address is stored in network byte order. After ntohl the first octet is on top, so
// 0x7F000001 shifted right by 24 gives 127, and the whole 127 block counts as loopback.
bool IsLoopback(const in_addr& address) { return (ntohl(address.s_addr) >> 24) == 127; }

// With a null text this only tests whether the address can be formatted.
bool FormatAddress(const in_addr& address, wxString* text) {
  char buffer[INET_ADDRSTRLEN];
  if (!inet_ntop(AF_INET, &address, buffer, sizeof buffer)) return false;
  if (text) *text = wxString::FromAscii(buffer);
  return true;
}

bool ResolveHostName(in_addr* address) {
  char host[256];
  if (gethostname(host, sizeof host) != 0) return false;
  // A name that had to be cut may come back without a terminator.
  host[sizeof host - 1] = 0;
  addrinfo hints{};
  // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

bool FirstInterfaceAddress(in_addr* address) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* item = list; item && !found; item = item->ifa_next) {
    // An interface without an address has a null ifa_addr, so that is tested before the family is
    // read.
    if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET) continue;
    if (!(item->ifa_flags & IFF_UP) || (item->ifa_flags & IFF_LOOPBACK)) continue;
    const in_addr candidate = reinterpret_cast<sockaddr_in*>(item->ifa_addr)->sin_addr;
    if (IsLoopback(candidate)) continue;
    *address = candidate;
    found = true;
  }
  // The loop stops through its condition instead of a return, so the list is freed whether or not
  // an address was found.
  freeifaddrs(list);
  return found;
}

}  // namespace

bool GetLocalIpAddress(wxString* text) {
  // Many systems map their own host name to a loopback address, which no
  // other computer can reach; an interface's address is then the answer.
  in_addr address{};
  const bool resolved = ResolveHostName(&address);
  if (resolved && !IsLoopback(address)) return FormatAddress(address, text);
  in_addr interface {};
  if (FirstInterfaceAddress(&interface)) return FormatAddress(interface, text);
  // As a last resort, the loopback address of the host name is given, if it resolved at all.
  return resolved && FormatAddress(address, text);
}

bool HasRegisteredFileType(const wxString& path) {
  const wxString extension = wxFileName(path).GetExt();
  if (extension.empty()) return false;
  // The caller owns the returned object, and null means the extension is not registered.
  wxFileType* type = wxTheMimeTypesManager->GetFileTypeFromExtension(extension);
  delete type;
  return type != nullptr;
}

size_t JoinFileNames(uint32_t /*layout*/, const vfs_tree* chain, wxString* text, size_t maximum) {
  if (text) text->clear();
  if (!chain || !chain->count) return 0;
  const bool several = chain->nodes[0].next_sibling != -1;
  wxString joined;
  size_t count = 0;
  for (int32_t i = 0; i != -1; i = chain->nodes[i].next_sibling) {
    // The limit is tested before a name is added, so the last one may run past it. With a maximum
    // of 10 and names of 8 characters without spaces, the length goes from 8 to 17 and the loop
    // ends with two names.
    if (joined.length() >= maximum) break;
    const wxString name(vfs_tree_name(chain, i));
    if (count) joined += ' ';
    // Quotes are needed only to tell names apart: a single name with a space stays bare.
    if (several && name.Contains(" ")) {
      joined += '"' + name + '"';
    } else {
      joined += name;
    }
    ++count;
  }
  if (text) *text = joined;
  return count;
}

vfs_tree* MakeNodeChain(uint32_t layout, const wxArrayString& fileNames, wxPathFormat format) {
  vfs_tree* tree = vfs_tree_new(layout);
  if (!tree) return nullptr;
  auto entry = std::make_unique<vfs_entry>();
  for (const wxString& name : fileNames) {
    const wxString path = GetFolderPath(wxFileName(name), format);
    // Names that are too long or cannot be read are skipped, so the tree may hold fewer nodes than
    // the list has names.
    if (path.empty() || path.length() >= VFS_MAX_NAME) continue;
    // One entry is reused for every name; clearing it keeps fields of the previous file from
    // carrying over.
    std::memset(entry.get(), 0, sizeof(vfs_entry));
    // The disk's own status call: links are described, not followed, as
    // every file operation treats them.
    if (vfs_host_stat(path.wc_str(), entry.get()) != 0) continue;
    if (layout != VFS_LAYOUT_STAT) vfs_entry_convert(entry.get(), VFS_LAYOUT_STAT, layout);
    vfs_tree_add(tree, entry.get(), path.wc_str(), -1);
  }
  if (!tree->count) vfs_tree_free(&tree);
  return tree;
}

namespace {

// Reports no error whatever the stream's state, so failures have to show in the results of the
// other callbacks.
int NoError(void*, void*) { return 0; }

}  // namespace

// The filling comes first because it may set the error member too, which is then replaced.
void MakeInputStreamCallbacks(vfs_io_callbacks* table) {
  FillInputStreamIoCallbacks(table);
  table->error = NoError;
}

void MakeOutputStreamCallbacks(vfs_io_callbacks* table) {
  FillOutputStreamIoCallbacks(table);
  table->error = NoError;
}

bool WriteHexDump(wxInputStream& input, wxOutputStream& output) {
  vfs_io_callbacks in, out;
  MakeInputStreamCallbacks(&in);
  MakeOutputStreamCallbacks(&out);
  // The streams are passed as plain pointers, so each must be paired with the table made for its
  // kind. A negative result means failure.
  return sh_hex_dump(&input, &in, &output, &out, 0, std::numeric_limits<uint64_t>::max()) >= 0;
}

size_t WriteBase64(const void* data, size_t length, wxOutputStream& output) {
  // The encoder reads a zero-terminated string for a length of 0.
  if (!data || length == 0) return 0;
  char* text = nullptr;
  const long size = base64_encode(data, length, &text);
  if (size < 0 || !text) return 0;
  // LastWrite counts the bytes this call really wrote, so a full disk shows as a count below size.
  const size_t written = output.Write(text, static_cast<size_t>(size)).LastWrite();
  std::free(text);
  return written;
}

// Returns 0 for text that cannot be decoded and for text that decodes to nothing, so a caller
// cannot tell the two apart.
size_t WriteBase64Decoded(const wxString& text, wxOutputStream& output) {
  unsigned char* bytes = nullptr;
  const long size = base64_decode(text.ToAscii(), &bytes);
  if (size <= 0 || !bytes) {
    // The decoder may have allocated a buffer even when its result is unusable, and free accepts
    // null.
    std::free(bytes);
    return 0;
  }
  const size_t written = output.Write(bytes, static_cast<size_t>(size)).LastWrite();
  std::free(bytes);
  return written;
}
