/*
 * Turns facts about operations, files, folders and drives into the texts that windows show. Many
 * labels and patterns are message-table entries split at "|" and picked by position, so a token
 * number here must match the order inside the message. Several property-line builders pass such
 * labels to the file-system library, and AppendLines copies the resulting array into the caller's
 * list and frees it. Preview text takes another path: bytes are decoded one by one and gathered in
 * PreviewLines until enough lines are complete.
 */
#include "core/descriptions.h"

#include <cwchar>
#include <algorithm>
#include <string>

#include <wx/datetime.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/stream.h>
#include <wx/window.h>

#include "core/coreutils.h"
#include "core/drivefolders.h"
#include "core/drives.h"
#include "core/messages.h"
#include "filesystem/sh_format.h"
#include "filesystem/sh_info.h"
#include "filesystem/sh_run.h"
#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_path.h"
#include "helpers/filechooser.h"
#include "helpers/drawtext.h"
#include "helpers/stocktext.h"
#include "helpers/volumes.h"

// Units are cut, not rounded, and each limit still belongs to the smaller unit: 1000 gives "1000
// ms", 1999 gives "1 sec.", 60000 gives "60 sec." and 125999 gives "2 min. 5 sec."
wxString FormatOperationTime(const wxString& operation, long ms) {
  if (ms > 60000) {
    const long seconds = ms / 1000;
    return wxString::Format("%s operation took %d min. %d sec.", operation,
                            static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
  }
  if (ms > 1000)
    return wxString::Format("%s operation took %d sec.", operation, static_cast<int>(ms / 1000));
  return wxString::Format("%s operation took %d ms", operation, static_cast<int>(ms));
}

void ReportOperationTime(wxWindow* window, const wxString& operation, long milliseconds) {
  // The cast gives null when the top-level parent is a dialog, so an operation started from one
  // reports nothing, as does a frame without a status bar.
  wxFrame* frame = window ? wxDynamicCast(wxGetTopLevelParent(window), wxFrame) : nullptr;
  if (frame && frame->GetStatusBar())
    frame->SetStatusText(FormatOperationTime(operation, milliseconds), 0);
}

size_t GetMessageTokens(unsigned message, wxArrayString& tokens) {
  // An escape character of 0 turns escaping off in wxSplit: a backslash in a message stays as it
  // is and every "|" separates.
  tokens = wxSplit(GetMessageText(message), '|', 0);
  return tokens.size();
}

namespace {

// A translated one-argument format filled with a text: the argument takes the
// place of the first "%s" and is never itself read as a format, so neither a
// translation nor a file name can make the formatting go wrong.
wxString FillTextFormat(const wxString& format, const wxString& argument) {
  wxString text = format;
  text.Replace("%s", argument, false);
  return text;
}

}  // namespace

wxString FormatQuickViewText(int index, const wxString& name) {
  const wxString token = GetStringToken(GetMessageText(71), index);
  if (index == 0) return token;
  return FillTextFormat(token, name);
}

void FormatFolderName(wxString& name, const COptions& options) {
  if (options.Word(OPT_FOLDER_UPCASE)) name.MakeUpper();
  if (options.Word(OPT_FOLDER_BRACKETS)) name = "[" + name + "]";
}

wxString FormatSizeText(uint64_t size, bool exact, bool scaled) {
  wchar_t text[128];
  sh_format_size_both(size, text, 128, exact ? 1 : 0, scaled ? 1 : 0);
  return text;
}

wxString FormatToday() { return wxDateTime::Now().Format("%Y-%m-%d"); }

bool GetVolumeLabel(const wxString& root, wxString& label, bool placeholder) {
  if (!wxFileName::DirExists(root)) return false;
  // The root "/" has no last component to serve as a name, so it counts as unnamed.
  label = root == "/" ? wxString() : GetVolumeDisplayName(root);
  if (label.empty() && placeholder) label = wxString::Format("<%s>", GetStockText(12));
  return true;
}

bool FormatDriveSummary(const wxString& root, const wxString& currentFolder, wxString& text) {
  unsigned long long freeBytes = 0, total = 0;
  wxString label;
  if (!GetDriveSpace(root, &freeBytes, &total) || !GetVolumeLabel(root, label, false)) return false;
  const wxString labels = GetMessageText(82);
  // Built apart and assigned at the end, so `text` keeps its old value when either query above
  // fails.
  wxString result;
  result << FormatLabelValue(GetStringToken(labels, 4), label) << "\n"
         << FormatLabelValue(GetStringToken(labels, 2), FormatSize(total)) << "\n"
         << FormatLabelValue(GetStringToken(labels, 3), FormatSize(freeBytes)) << "\n"
         << FormatLabelValue(GetStringToken(labels, 5), currentFolder);
  result.Replace("\t", " ");
  text = result;
  return true;
}

wxString GetDriveToolTipText(const WorkDirMap& workDirs, const wxString& root, wxChar separator) {
  wxString folder = root;
  wxFileName remembered;
  if (LookupWorkDir(workDirs, root, remembered)) folder = remembered.GetFullPath();
  while (folder.length() > 1 && folder.EndsWith("/")) folder.RemoveLast();
  // Must follow the loop above, which looks for "/" alone: with the separators changed first, a
  // trailing one would stay. The loop turns "/media/disk/" into "/media/disk", and its length test
  // keeps a lone "/".
  if (separator != '/') SetPathSeparators(folder, separator);
  wxString text;
  return FormatDriveSummary(root, folder, text) ? text : wxString();
}

// ---- property lines ----

namespace {

// Takes over a line array of the file-system library.
size_t AppendLines(wxArrayString& lines, wchar_t** array) {
  if (!array) return 0;
  size_t count = 0;
  // The array ends at its first null pointer. Add copies each text, so the array can be freed once
  // the loop is done, but not earlier.
  for (wchar_t** p = array; *p; ++p, ++count) lines.Add(*p);
  vfs_free_string_array(&array);
  return count;
}

}  // namespace

size_t GetFileSystemInfoLines(wxArrayString& lines, vfs_fs* fs) {
  // The count is the growth of the list, so lines that were there before are kept and not counted.
  const size_t before = lines.size();
  BuildFsInfoText(nullptr, &lines, fs, nullptr, VFS_LAYOUT_DOS);
  return lines.size() - before;
}

size_t GetNameLocationLines(wxArrayString& lines, const wxString& path) {
  return AppendLines(lines,
                     sh_make_name_location_lines(path.wc_str(), GetMessageText(86).wc_str()));
}

size_t GetExecutableInfoLines(wxArrayString& lines, const wxString& name, uint64_t size,
                              const unsigned char header[128], uint64_t unit) {
  // The bound in the parameter list is not enforced, since the function receives a plain pointer:
  // a caller with a header must supply all 128 bytes, and one without passes null and gets no
  // lines.
  if (!header) return 0;
  return AppendLines(lines, sh_make_amsdos_info_lines(name.wc_str(), size, header, unit,
                                                      GetMessageText(84).wc_str()));
}

size_t GetFileInfoLines(wxArrayString& lines, uint32_t layout, const vfs_entry& entry,
                        unsigned flags) {
  return AppendLines(lines,
                     sh_make_entry_info_lines(layout, &entry, flags, GetMessageText(83).wc_str(),
                                              GetMessageText(112).wc_str()));
}

size_t GetEntryTimeLines(wxArrayString& lines, uint32_t layout, const vfs_entry& entry,
                         unsigned flags) {
  // Both size flags are cleared and the others passed on, so the library is asked for no form of
  // the size and only the time lines remain.
  return GetFileInfoLines(lines, layout, entry,
                          flags & ~static_cast<unsigned>(SH_INFO_SIZE_SCALED | SH_INFO_SIZE_EXACT));
}

size_t GetDriveInfoLines(wxArrayString& lines, const DriveFacts& facts, const wxString& folder,
                         wxChar separator) {
  wxString shown = folder;
  // An empty folder stays empty, so that its line is left out instead of showing a lone separator.
  // The separators are changed before the first character is compared: with a backslash, "docs/a"
  // becomes "docs\a" and then "\docs\a", while "/home" becomes "\home" and needs nothing more. A
  // separator of 0 is compared as a backslash.
  if (!shown.empty()) {
    SetPathSeparators(shown, separator);
    // Folders on this system are absolute already; only one relative to its
    // drive needs the separator in front.
    if (shown[0] != (separator ? separator : wxChar('\\'))) PrependSeparator(shown, separator);
  }
  return AppendLines(
      lines, sh_make_drive_info_lines(
                 facts.driveType.wc_str(), facts.networkPath.wc_str(), facts.volumeLabel.wc_str(),
                 shown.wc_str(), facts.location.wc_str(), facts.fileSystem.wc_str(),
                 facts.serialNumber.wc_str(), facts.capacityKnown, facts.remote, facts.total,
                 facts.freeBytes, GetMessageText(82).wc_str()));
}

// Either pointer may be null. A line that is not given keeps its old content, even when the result
// is true for the other one, so a caller that must tell them apart clears both strings first.
bool FormatNameAndLocation(const wxString& path, wxString* nameLine, wxString* locationLine) {
  wchar_t name[VFS_MAX_PATH], folder[VFS_MAX_PATH];
  if (sh_split_name_location(path.wc_str(), name, VFS_MAX_PATH, folder, VFS_MAX_PATH) != 0)
    return false;
  const wxString labels = GetMessageText(86);
  bool given = false;
  if (nameLine && name[0]) {
    *nameLine = FormatLabelValue(GetStringToken(labels, 0), name);
    given = true;
  }
  if (locationLine && folder[0]) {
    *locationLine = FormatLabelValue(GetStringToken(labels, 1), folder);
    given = true;
  }
  return given;
}

// ---- entry texts and questions ----

bool DescribeFileType(wxString* text, bool folder, const wxString& path, const wxString& extension,
                      bool label, bool registryOnly) {
  // The result is collected here and handed over at the end; a null `text` merely asks whether a
  // type can be found.
  wxString found;
  // Only a full path names one file: a bare name would be looked up in the
  // program's working folder and describe whatever lies there.
  if (!registryOnly && path.StartsWith("/")) {
    wchar_t type[256];
    if (sh_get_display_and_type_name(path.wc_str(), nullptr, 0, type, 256) && type[0]) found = type;
  }
  // The folder test comes first, so a folder named "src.d" is not described by its extension. For
  // a file, the given extension wins over the path's; if GetFileTypeDescription fails for "a.xyz",
  // "XYZ" is filled into token 1.
  if (found.empty()) {
    const wxString tokens = GetMessageText(15);
    const wxString ext = extension.empty() ? wxFileName(path).GetExt() : extension;
    if (folder)
      found = GetStringToken(tokens, 0);
    else if (ext.empty())
      found = GetStringToken(tokens, 2);
    else if (!GetFileTypeDescription(found, path, ext, nullptr))
      found = FillTextFormat(GetStringToken(tokens, 1), ext.Upper());
  }
  if (found.empty()) return false;
  if (label) found = FormatLabelValue(GetStringToken(GetMessageText(82), 10), found);
  if (text) *text = found;
  return true;
}

wxString FormatEntryLine(uint32_t layout, const vfs_entry& entry, bool folderCreation, bool utc,
                         bool relativeDays, const wxString& fullPath) {
  const wxString labels = GetMessageText(87);
  const bool folder = vfs_entry_is_dir(layout, &entry);
  wxString type;
  // Tokens 5 and 6 of the labels stand in when not even the extension led to a type text.
  if (!DescribeFileType(&type, folder, fullPath.empty() ? wxString(entry.name) : fullPath,
                        wxString(), false, false))
    type = GetStringToken(labels, folder ? 5 : 6);
  wchar_t text[261];
  sh_format_entry_tooltip(layout, type.wc_str(), &entry, text, 261, folderCreation, utc,
                          relativeDays, labels.wc_str());
  return text;
}

wxString FormatSelectionSummary(uint32_t layout, const vfs_entry* const* marked, size_t count,
                                const vfs_entry* current, bool upperFolders, bool utc,
                                bool folderCreation, int sizeDigits) {
  wxArrayString tokens;
  GetMessageTokens(74, tokens);
  // The structure below needs five texts. A message with fewer tokens is padded with empty
  // strings, so no index runs past the end. The pointers refer to the strings in `tokens`, which
  // must stay unchanged until the library call returns.
  tokens.resize(5);
  const sh_summary_texts texts = {tokens[0].wc_str(), tokens[1].wc_str(), tokens[2].wc_str(),
                                  tokens[3].wc_str(), tokens[4].wc_str()};
  wchar_t text[81];
  sh_format_selection_summary(layout, text, 81, marked, count, current, upperFolders, utc, 0,
                              folderCreation, &texts, sizeDigits);
  return text;
}

wxString FormatOverwriteQuestion(uint32_t layout, const vfs_entry& entry) {
  wxArrayString tokens;
  GetMessageTokens(237, tokens);
  // Padded to five for the same reason as in FormatSelectionSummary.
  tokens.resize(5);
  const sh_warning_texts texts = {tokens[0].wc_str(), tokens[1].wc_str(), tokens[2].wc_str(),
                                  tokens[3].wc_str(), tokens[4].wc_str()};
  wchar_t text[256];
  sh_format_attribute_warning(layout, &entry, text, 256, &texts);
  return text;
}

// ---- small texts ----

size_t CopyRelativeDayName(int index, wchar_t* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  const wxString name = GetRelativeDayName(index);
  // One place is kept for the final null: a size of 5 takes at most four characters. The test for
  // size 0 above also keeps `size - 1` from wrapping round to a huge value.
  const size_t length = std::min(name.length(), size - 1);
  wmemcpy(buffer, name.wc_str(), length);
  buffer[length] = 0;
  return length;
}

void AppendAdministratorSuffix(wxString& title) {
  // Nothing checks for an earlier suffix, so a title passed in twice would carry it twice.
  if (sh_is_process_elevated()) title << " (" << GetStockText(13) << ")";
}

namespace {

// Collects preview characters into lines: every character the preview cannot
// show plainly is one ".", whatever its encoded length.
struct PreviewLines {
  PreviewLines(size_t lineCount, size_t columns) : lineCount(lineCount), columns(columns) {}
  size_t lineCount, columns;
  wxString text, line;
  size_t lines = 0;
  bool Full() const { return lines >= lineCount; }
  // Dropping "\r" makes "\r\n" and "\n" end a line alike. Characters past the column limit are
  // dropped until the next "\n", but that "\n" still counts as a line.
  void Put(wxUniChar c) {
    if (c == '\r') return;
    if (c == '\n') {
      text << line << "\r\n";
      line.clear();
      ++lines;
      return;
    }
    if (line.length() < columns) line << ((c > 126 || c == '`') ? wxUniChar('.') : c);
  }
  wxString Finish() {
    // Adds a last line that had no "\n" of its own; the loop after it also removes blank lines at
    // the end.
    if (!Full() && !line.empty()) text << line;
    while (!text.empty() && (text.Last() == '\n' || text.Last() == '\r')) text.RemoveLast();
    return text;
  }
};

}  // namespace

bool ReadPreviewText(wxString& text, wxInputStream& stream, bool wide, size_t lineCount,
                     size_t columns) {
  PreviewLines preview(lineCount, columns);
  unsigned char buffer[4096];
  bool any = false;
  // These states live outside the read loop because a unit or a sequence may be split between two
  // buffers.
  unsigned char pair[2];    // a UTF-16 unit, whose bytes may come in two reads
  bool pending = false;     // the first byte of the pair is in
  bool inSequence = false;  // inside a UTF-8 sequence or after a high surrogate
  while (!preview.Full()) {
    stream.Read(buffer, sizeof buffer);
    const size_t got = stream.LastRead();
    if (got == 0) break;
    any = true;
    for (size_t i = 0; i < got && !preview.Full(); ++i) {
      if (!wide) {
        const unsigned char b = buffer[i];
        // In UTF-8, the bytes C3 A9 give one ".": C3 puts it and opens the sequence, A9 is
        // skipped. A continuation byte without a lead byte gets its own ".".
        if (b >= 0x80 && b < 0xC0 && inSequence) continue;  // continuation of a shown "."
        inSequence = b >= 0xC0;
        preview.Put(b < 0x80 ? wxUniChar(b) : wxUniChar('.'));
        continue;
      }
      // `pending` serves as the index: the first byte goes to pair[0], the second to pair[1],
      // which completes the unit. A single byte left at the end of the stream is never shown.
      pair[pending] = buffer[i];
      pending = !pending;
      if (pending) continue;
      uint16_t unit = 0;
      vfs_get_u16le(pair, sizeof pair, 0, &unit);
      // The second half of a surrogate pair is skipped, as D83D DE00 is one character and D83D has
      // already put its ".".
      if (unit >= 0xDC00 && unit < 0xE000 && inSequence) {
        inSequence = false;
        continue;
      }
      inSequence = unit >= 0xD800 && unit < 0xDC00;
      preview.Put(unit < 0x80 ? wxUniChar(unit) : wxUniChar('.'));
    }
  }
  text = preview.Finish();
  return any;
}

void ShortenTextForWindow(wxWindow* window, wxString& text) {
  if (!window) return;
  wxClientDC dc(window);
  dc.SetFont(window->GetFont());
  const int width = window->GetClientSize().x;
  if (dc.GetTextExtent(text).x <= width) return;
  // The most characters of `part` kept around "..." (its start and its end)
  // for the whole, followed by `after`, to fit the width.
  auto cutMiddle = [&](const wxString& part, const wxString& after) {
    // Of n kept characters the start gets the odd one: n = 5 turns "abcdefgh" into "abc...gh".
    auto kept = [&](size_t n) {
      return part.Left((n + 1) / 2) + "..." + part.Right(n / 2) + after;
    };
    size_t low = 0, high = part.length();
    // Binary search for the largest n that fits. Rounding the middle up is needed for it to end:
    // with low 3 and high 4, rounding down would give 3 again and `low` would not move.
    while (low < high) {
      const size_t middle = (low + high + 1) / 2;
      if (dc.GetTextExtent(kept(middle)).x <= width)
        low = middle;
      else
        high = middle - 1;
    }
    return kept(low);
  };
  // A path keeps its last part whole, which is what the reader looks for:
  // the folders before it give way in their middle.
  const size_t slash = text.find_last_of("/\\");
  // The last part includes its separator, so "/home/user/a.txt" keeps "/a.txt". A slash at
  // position 0 has no folders before it to shorten, and a last part too wide even after "..."
  // falls through to the cut below.
  if (slash != wxString::npos && slash > 0) {
    const wxString name = text.Mid(slash);
    if (dc.GetTextExtent("..." + name).x <= width) {
      text = cutMiddle(text.Left(slash), name);
      return;
    }
  }
  // In a very narrow window the search can end at 0, and "..." is then the result even if it does
  // not fit either.
  text = cutMiddle(text, wxString());
}
