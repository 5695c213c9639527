/*
 * Turns the kernel's text files, the network interfaces and the process environment into lines for
 * a two-column list. GatherSystemInfoLines reads the files and hands their text to small parsers,
 * which keep no state and can be given any text or folder. A fact that is missing comes back as an
 * empty string, a clock of 0 or a memory of -1, and the gatherer drops the memory and address
 * lines in that case. The environment takes two steps: reading the variables, then splitting name
 * from value.
 */
#include "tools/systemfacts.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <gtk/gtk.h>

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "core/coreutils.h"
#include "core/infolist.h"
#include "core/messages.h"
#include "helpers/drawtext.h"

// The array ends with a null pointer, which is what ReadOwnEnvironment stops at.
extern char** environ;

namespace {

// Read to its end, not by its size: the kernel's files (/proc, /sys) tell a
// size of 0. An unreadable fact is an empty one.
wxString ReadTextFile(const wxString& path) {
  // A file that cannot be opened leaves the stream failed, so the iterators meet at once and the
  // text is empty. Bytes that are not UTF-8 also give an empty string.
  std::ifstream in(path.fn_str(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return wxString::FromUTF8(bytes.data(), bytes.size());
}

// The value of "key : value" of the first block of a cpuinfo-like text.
wxString FieldOf(const wxString& text, const wxString& key) {
  // Blank lines must come back as tokens: the default mode skips them for this delimiter, and the
  // search would run on into the next processor's block.
  wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
  while (lines.HasMoreTokens()) {
    wxString line = lines.GetNextToken();
    // Trim changes the string it is called on, hence the copy.
    if (wxString(line).Trim().empty()) break;  // the end of the first processor
    const int colon = line.Find(':');
    if (colon == wxNOT_FOUND) continue;
    // The whole key has to match once the blanks before the colon are gone: "cpu MHz\t\t:
    // 2400.000" gives "2400.000" for "cpu MHz". Only the first colon splits, so a value may hold
    // others.
    if (line.Left(colon).Trim() == key) return line.Mid(colon + 1).Trim(false).Trim();
  }
  return wxString();
}

}  // namespace

wxString DescribeProcessor(const wxString& cpuinfo) {
  wxString vendor = FieldOf(cpuinfo, "vendor_id");
  if (vendor.empty()) vendor = FieldOf(cpuinfo, "model name");
  double mhz = 0;
  // Parsed with a decimal point whatever the user's locale; without the field mhz stays 0.
  FieldOf(cpuinfo, "cpu MHz").ToCDouble(&mhz);
  // Adding a half before the cast rounds to the nearest: 2399.996 becomes 2400, not 2399.
  return wxString::Format("%s ~%d MHz", vendor, static_cast<int>(mhz + 0.5));
}

wxString DescribeFirmware(const wxString& dmiFolder) {
  // Trim takes off the line end that follows the value in these files.
  const wxString vendor = ReadTextFile(dmiFolder + "/bios_vendor").Trim();
  const wxString version = ReadTextFile(dmiFolder + "/bios_version").Trim();
  if (vendor.empty()) return version;
  return version.empty() ? vendor : vendor + " - " + version;
}

int64_t ReadAvailableMemory(const wxString& meminfo) {
  // The order is the preference: free memory counts only when the first key is absent or its
  // number cannot be read.
  for (const char* key : {"MemAvailable:", "MemFree:"}) {
    const int at = meminfo.Find(key);
    if (at == wxNOT_FOUND) continue;
    unsigned long long kilobytes = 0;
    // "MemAvailable:    8000 kB" leaves "8000 kB" after the left trim, then "8000", and returns
    // 8192000 bytes.
    if (meminfo.Mid(at + strlen(key)).Trim(false).BeforeFirst(' ').ToULongLong(&kilobytes))
      return static_cast<int64_t>(kilobytes * 1024);
  }
  return -1;
}

wxString FindLocalIPAddress() {
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return wxString();
  wxString found;
  // The loop stops at the first address found. The text is copied into found, so it outlives the
  // list freed below.
  for (const ifaddrs* at = all; at && found.empty(); at = at->ifa_next) {
    // An interface may have an entry without an address, so the pointer is tested before the
    // family is read.
    if (!at->ifa_addr || at->ifa_addr->sa_family != AF_INET) continue;
    if ((at->ifa_flags & IFF_LOOPBACK) || !(at->ifa_flags & IFF_UP)) continue;
    char text[INET_ADDRSTRLEN] = "";
    const auto* address = reinterpret_cast<const sockaddr_in*>(at->ifa_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) found = text;
  }
  freeifaddrs(all);
  return found;
}

wxArrayString GatherSystemInfoLines() {
  wxArrayString lines;
  lines.Add(GetMessageText(95) + ":");
  lines.Add(FormatLabelValue(GetMessageText(96), wxGetHostName()));
  lines.Add(FormatLabelValue(GetMessageText(97), DescribeProcessor(ReadTextFile("/proc/cpuinfo"))));
  lines.Add(FormatLabelValue(GetMessageText(98), wxString::Format("%d", wxThread::GetCPUCount())));
  lines.Add(FormatLabelValue(GetMessageText(99), DescribeFirmware()));
  lines.Add(FormatLabelValue(GetMessageText(101), DescribeRunningSystem().Left(120)));
  // The toolkit's controls are GTK's here.
  lines.Add(wxString::Format("%s:\t%d.%02d", "GTK", static_cast<int>(gtk_get_major_version()),
                             static_cast<int>(gtk_get_minor_version())));
  const int64_t memory = ReadAvailableMemory(ReadTextFile("/proc/meminfo"));
  // Only -1 means unknown; a true 0 would still be listed.
  if (memory != -1)
    lines.Add(FormatLabelValue(GetMessageText(100), FormatSize(static_cast<uint64_t>(memory))));
  const wxString address = FindLocalIPAddress();
  if (!address.empty()) lines.Add(FormatLabelValue(GetMessageText(102), address));
  lines.Add(wxString());
  lines.Add(GetMessageText(103) + ":");
  lines.Add(FormatLabelValue(GetMessageText(104), wxGetUserId()));
  lines.Add(FormatLabelValue(GetMessageText(105), wxGetUserHome(wxString())));
  wxString wxwin;
  if (wxGetEnv("WXWIN", &wxwin)) lines.Add(FormatLabelValue("WXWIN", wxwin));
  lines.Add(FormatLabelValue(_("Current dir"), wxGetCwd()));
  lines.Add(FormatLabelValue("wxLog", wxLog::IsEnabled() ? _("Enabled") : _("Disabled")));
  return lines;
}

wxArrayString GatherEnvironmentLines(const wxArrayString& variables) {
  wxArrayString lines;
  // Each line is a copy, so the caller's array keeps its "=". "OPTS=a=b" becomes "OPTS", a tab and
  // "a=b"; a line without "=" passes unchanged.
  for (wxString line : variables) {
    const int equals = line.Find('=');
    if (equals != wxNOT_FOUND) line[static_cast<size_t>(equals)] = '\t';
    lines.Add(line);
  }
  return lines;
}

wxArrayString ReadOwnEnvironment() {
  wxArrayString variables;
  for (char** at = environ; at && *at; ++at) {
    // Bytes that are not UTF-8 convert to an empty string, so an empty result from a non-empty
    // entry is the sign of failure.
    wxString text = wxString::FromUTF8(*at);
    // A value that is no UTF-8 is shown in the locale's characters.
    if (text.empty() && **at) text = wxString(*at, wxConvLibc);
    variables.Add(text);
  }
  return variables;
}
