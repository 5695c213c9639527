// Commands that hand files or texts to other tools and windows: comparing
// two files, the folder listing, a terminal and the search tool in the
// pane's folder, exporting the settings, and text results shown as
// documents. Names always go to the programs as whole arguments: nothing
// here builds a line for a shell.
#include <cstring>
#include <memory>
#include <utility>

#include <glib.h>
#include <wx/docview.h>
#include <wx/bitmap.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>
#include <wx/stockitem.h>
#include <wx/xrc/xmlres.h>

#include "core/commonutils.h"
#include "core/coreutils.h"
#include "core/descriptions.h"
#include "core/externalprogs.h"
#include "core/filters.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "core/smalldialogs.h"
#include "panes/commanddialogs.h"
#include "core/smallops.h"
#include "filesystem/sh_checksum.h"
#include "filesystem/vfs_entry.h"
#include "helpers/clipboard.h"
#include "helpers/configfile.h"
#include "helpers/dirlisting.h"
#include "helpers/filechooser.h"
#include "formats/htmldiff.h"
#include "helpers/messagebox.h"
#include "helpers/smallwin.h"
#include "helpers/stdpaths.h"
#include "helpers/stocktext.h"
#include "helpers/streamadaptor.h"
#include "panes/pane.h"
#include "panes/panecommands.h"

namespace {

// The folder listing's choices, kept for the run of the program.
FolderListingOptions g_listing;
// The last kind chosen for the settings export.
int g_settingsKind = 10;

// The full path of the file (not a folder, not "..") under the cursor.
bool CurrentDiskFile(CPane* pane, wxString& path) {
  path.clear();
  COVFileSystem* folder = nullptr;
  PaneFileRecord* record = pane->GetCurrentRecord(&folder);
  if (!record || !folder || wcscmp(record->entry.name, L"..") == 0) return false;
  const uint32_t layout = folder->UsesStatLayout() ? VFS_LAYOUT_STAT : VFS_LAYOUT_DOS;
  if (vfs_entry_is_dir(layout, &record->entry)) return false;
  path = folder->MakeItemPath(record->entry.name, true, '/');
  return true;
}

// The selected files (no folders, no "..") of a pane.
wxArrayString SelectedFiles(const CPane* pane) {
  wxArrayString names;
  if (!pane || !pane->HasFolder()) return names;
  CPaneSelection selection(pane, 1, 4);
  for (size_t i = 0; i < selection.Count(); ++i)
    if (!selection.IsDir(i)) names.Add(selection.Name(i));
  return names;
}

// The two files to compare as full paths: two selected here, or one here
// and one in the other pane. False when the selection is neither.
bool ComparedPaths(const CPane* pane, wxString& first, wxString& second) {
  const wxArrayString here = SelectedFiles(pane);
  const CPane* other = pane->GetOtherPane();
  auto full = [](const CPane* owner, const wxString& name) {
    return owner->GetFolder()->MakeItemPath(name.wc_str(), true, '/');
  };
  if (here.size() == 2) {
    first = full(pane, here[0]);
    second = full(pane, here[1]);
    return true;
  }
  if (here.size() != 1 || !other || !other->IsShown()) return false;
  const wxArrayString there = SelectedFiles(other);
  if (there.size() != 1) return false;
  first = full(pane, here[0]);
  second = full(other, there[0]);
  return true;
}

bool IsText(wxInputStream& stream) {
  vfs_io_callbacks table{};
  FillInputStreamIoCallbacks(&table);
  const bool text = sh_stream_is_text(&stream, &table, false);
  stream.SeekI(0);
  return text;
}

PageOpener& ComparePageOpener() {
  static PageOpener opener;
  return opener;
}

// The built-in comparison: the page goes to the user's data folder and
// opens in the web browser; texts that agree line for line are said so.
// False, with nothing said and an earlier page kept, when a file is too
// large for the page.
bool CompareToPage(CPane* pane, wxInputStream& a, wxInputStream& b, const wxString& first,
                   const wxString& second) {
  const wxString folder = GetStandardFolder(STD_FOLDER_USER_DATA, true).GetPath();
  const wxString page = MakeFilePath(folder, "diff", "html");
  int changes = -1;
  {
    wxLogNull quiet;  // the failure is told below, once
    // Written beside the page and put in its place only when whole.
    wxTempFileOutputStream out(page);
    if (out.IsOk()) {
      changes = CompareFilesToHtml(a, b, first, second, out);
      if (changes == kPageTooLarge) {
        out.Discard();
        return false;
      }
      if (changes >= 0 && !out.Commit()) changes = -1;
    }
  }
  if (changes < 0) {
    MessageBoxPrintf(pane, wxOK | wxICON_ERROR, GetMessageText(319), page);
    return true;
  }
  if (changes == 0) {
    ShowMessageBox(pane, wxOK | wxICON_INFORMATION, nullptr, wxString(), GetMessageText(65));
    return true;
  }
  const PageOpener& opener = ComparePageOpener();
  const bool opened = opener
                          ? opener(page)
                          : OpenWebPage(wxFileName::FileNameToURL(wxFileName(page)), wxString(), 0);
  if (!opened) MessageBoxPrintf(pane, wxOK | wxICON_ERROR, GetMessageText(320), page);
  return true;
}

// True when the stream is known to be longer than the page takes.
bool LongerThanPage(wxInputStream& stream) {
  const wxFileOffset length = stream.GetLength();
  return length != wxInvalidOffset && static_cast<wxULongLong_t>(length) > kComparePageLimit;
}

void CompareFiles(CPane* pane) {
  wxString first, second;
  if (!ComparedPaths(pane, first, second)) return;
  // Each file is read through the folder its path opened: a member of an
  // archive compares like a file on the disk.
  COVFileSystem folders[2];
  wxString names[2];
  if (!ShowCompareDialog(pane, first, second, folders, names)) return;
  wxBusyCursor busy;
  std::unique_ptr<wxInputStream> a(
      folders[0].OpenInputStream(names[0], VFS_MODE_READ_EXISTING, false));
  std::unique_ptr<wxInputStream> b(
      folders[1].OpenInputStream(names[1], VFS_MODE_READ_EXISTING, false));
  // A side that cannot be read is said, not passed over in silence.
  for (const auto* side : {&a, &b}) {
    if (!*side) {
      MessageBoxPrintf(pane, wxOK | wxICON_ERROR, GetMessageText(320), side == &a ? first : second);
      return;
    }
  }
  COptions* options = GetOptions();
  // Files too large for the page go to the comparison program, or are
  // refused with the reason when there is none.
  wxString tooLarge;
  if (options && options->words[OPT_INT_DIFF] && IsText(*a) && IsText(*b)) {
    if (LongerThanPage(*a) || LongerThanPage(*b))
      tooLarge = LongerThanPage(*a) ? first : second;
    else if (CompareToPage(pane, *a, *b, first, second))
      return;
    else
      tooLarge = first + "\n" + second;  // one of them grew past the limit while read
  }
  a.reset();
  b.reset();
  const ToolEntry* tool = options ? &options->tools[TOOL_FILE_COMPARE] : nullptr;
  if (tool && tool->enable && !tool->path.empty()) {
    if (!RunExternalTool(pane, *tool, &first, &second))
      MessageBoxPrintf(pane, wxOK | wxICON_ERROR, "%s", GetStockText(25, false));
    return;
  }
  if (!tooLarge.empty())
    MessageBoxPrintf(pane, wxOK | wxICON_INFORMATION, "%s",
                     wxString::Format(_("Too large for the comparison page, which shows files of "
                                        "up to %u MiB:\n%s\n\nA program chosen under \"File "
                                        "compare\" among the external tools of the options "
                                        "compares files of any size."),
                                      static_cast<unsigned>(kComparePageLimit >> 20), tooLarge));
  // No tool to show the differences: the options open at the tools page.
  Service<CSettingsServices>().SetOptionsPage(7);
  if (wxWindow* top = wxTheApp->GetTopWindow())
    wxQueueEvent(top, new wxCommandEvent(wxEVT_MENU, wxID_PREFERENCES));
}

// The names the clipboard was last saved under, for the program's run.
wxString g_clipboardTextFile;
wxString g_clipboardImageFile;

// "Save Clipboard As": a picture on the clipboard is saved as an image (its
// kind from the name's extension), else its text; nothing to save, or a
// file that cannot be written, says "Failed".
void SaveClipboardAs(CPane* pane) {
  wxBitmap bitmap;
  wxString text;
  const bool image = GetClipboardBitmap(&bitmap) && bitmap.IsOk();
  if (!image && !GetClipboardText(&text, CLIPBOARD_TARGET_CLIPBOARD)) {
    MessageBoxPrintf(pane, wxOK | wxICON_ERROR, "%s", GetStockText(25, false));
    return;
  }
  wxString file = ProposedClipboardFile(pane, image);
  int kind = image ? 0 : 3;
  const int textKinds[] = {3, 0};
  const int imageKinds[] = {0};
  if (!ShowFileDialog(pane, image ? imageKinds : textKinds, image ? 1 : 2, file, kind, wxString(),
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT))
    return;
  (image ? g_clipboardImageFile : g_clipboardTextFile) = file;
  const bool saved =
      image ? WriteClipboardImage(bitmap.ConvertToImage(), file) : WriteClipboardText(text, file);
  if (!saved) MessageBoxPrintf(pane, wxOK | wxICON_ERROR, "%s", GetStockText(25, false));
}

void ListFolder(CPane* pane) {
  if (!pane->IsDisk()) return;
  const wxString folder = pane->GetFolder()->GetPath('/');
  // Proposed afresh on every run, with the path quoted for the word
  // splitting: whatever the folder's name, it stays one argument. find
  // walks the folder (and can leave the files out, as the "Show files" box
  // asks); ls gives each entry's details with its name as it is.
  g_listing.command = "find " + QuoteWord(folder) + " -exec ls -ld {} +";
  FolderListingOptions chosen = g_listing;
  if (!ShowDirListDialog(pane, chosen)) return;
  g_listing = chosen;
  wxString text;
  wxString problem;
  // The listings the program writes itself are a text tree or XML; the
  // command's output is text too.
  const wxString title = g_listing.kind == 2 ? "dir.xml" : "dir.txt";
  {
    wxBusyCursor busy;
    bool made;
    if (g_listing.kind == 1 || g_listing.kind == 2)
      made = MakeDirectoryListing(folder, g_listing.flags, g_listing.kind == 2, &text);
    else
      made = RunForOutput(g_listing.command, folder, text, problem);
    if (!made) {
      MessageBoxPrintf(pane, wxOK | wxICON_ERROR, "%s", FormatFileFailure(319, title, problem));
      return;
    }
  }
  if (text.empty()) text = " ";
  if (!OpenTextStringInViewer(pane, title, text, folder) && !HasService<CViewerServices>())
    MessageBoxPrintf(pane, wxOK | wxICON_ERROR, GetMessageText(319), title);
}

void OpenTerminal(CPane* pane) {
  if (!pane->IsDisk()) return;
  const wxString title = wxString::Format("%s - %s", GetMessageText(59), GetAppName());
  StartCommandInterpreter(title, pane->GetFolder()->GetPath('/'));
}

// "Open With...": the desktop's applications for the file under the cursor,
// the type's own first and then every other, one to choose; the file goes
// to it by its path.
void OpenCurrentWith(CPane* pane) {
  wxString path;
  if (!pane->IsDisk() || !CurrentDiskFile(pane, path)) return;
  ShowOpenWithDialog(pane, path, wxString(), true, true);
}

// The pane's folder in the desktop's file manager (whatever opens folders).
void OpenInFileManager(CPane* pane) {
  if (!pane->IsDisk()) return;
  const wxString folder = pane->GetFolder()->GetPath('/');
  bool opened;
  {
    wxBusyCursor busy;
    opened = OpenWithShell(folder);
  }
  if (!opened) MessageBoxPrintf(pane, wxOK | wxICON_ERROR, GetMessageText(320), folder);
}

void SearchFolder(CPane* pane) {
  if (!pane->IsDisk()) return;
  const wxString folder = pane->GetFolder()->GetPath('/');
  COptions* options = GetOptions();
  const ToolEntry* tool = options ? &options->tools[TOOL_SEARCH] : nullptr;
  if (tool && tool->enable && !tool->path.empty()) {
    if (RunExternalTool(pane, *tool, &folder, nullptr)) return;
    MessageBoxPrintf(pane, wxOK | wxICON_ERROR, "%s", GetStockText(25, false));
  }
  ShellSearchInFolder(pane, folder);
}

void ExportSettings(CPane* pane) {
  if (!pane->IsDisk()) return;
  wxString file = ProposedSettingsFile(pane);
  const int kinds[] = {10, 0};
  if (!ShowFileDialog(pane, kinds, 2, file, g_settingsKind, wxString(),
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT))
    return;
  if (!WriteSettingsFile(file))
    MessageBoxPrintf(pane, wxOK | wxICON_ERROR, GetMessageText(321), file);
}

}  // namespace

void SetComparePageOpener(PageOpener opener) { ComparePageOpener() = std::move(opener); }

wxString ProposedClipboardFile(const CPane* pane, bool image) {
  const wxString& remembered = image ? g_clipboardImageFile : g_clipboardTextFile;
  if (!remembered.empty()) return remembered;
  const wxString folder = pane && pane->IsDisk() ? pane->GetDirectoryPath() : wxGetHomeDir();
  return MakeFilePath(folder, GetMessageText(image ? 165 : 164), image ? "png" : "txt");
}

bool WriteClipboardText(const wxString& text, const wxString& file) {
  wxLogNull quiet;  // the caller tells the failure
  // Written beside the file and put in its place only when complete: a
  // failed save leaves an existing file as it was.
  wxTempFileOutputStream out(file);
  if (!out.IsOk()) return false;
  const wxScopedCharBuffer bytes = text.utf8_str();
  out.Write(bytes.data(), bytes.length());
  return out.LastWrite() == bytes.length() && out.Commit();
}

bool WriteClipboardImage(const wxImage& image, const wxString& file) {
  wxLogNull quiet;
  if (!image.IsOk()) return false;
  wxImageHandler* handler = nullptr;
  const wxString extension = wxFileName(file).GetExt();
  if (!extension.empty()) handler = wxImage::FindHandler(extension, wxBITMAP_TYPE_ANY);
  if (!handler) handler = wxImage::FindHandler(wxBITMAP_TYPE_PNG);
  if (!handler) return false;
  wxTempFileOutputStream out(file);
  if (!out.IsOk() || !image.SaveFile(out, handler->GetType())) return false;
  return out.Commit();
}

wxString ProposedSettingsFile(const CPane* pane) {
  return MakeFilePath(pane->GetFolder()->GetPath('/'),
                      wxString::Format("%s-%s", GetAppName(), FormatToday()), wxString());
}

bool WriteSettingsFile(const wxString& file) {
  wxOrviskModule* module = GetModule();
  if (!module) return false;
  // The current settings go to their own store first, then into the file.
  module->SaveOptions(module->GetConfig());
  std::unique_ptr<wxFileConfig> config(CreateFileConfig(wxFileName(file)));
  if (!config) return false;
  module->SaveOptions(config.get());
  return config->Flush();
}

wxString QuoteWord(const wxString& word) {
  bool plain = !word.empty();
  for (wxUniChar c : word) {
    if (!(wxIsalnum(c) || wxString("/._-+,:@%=").Find(c) != wxNOT_FOUND)) {
      plain = false;
      break;
    }
  }
  if (plain) return word;
  gchar* quoted = g_shell_quote(word.utf8_str());
  wxString text = wxString::FromUTF8(quoted);
  g_free(quoted);
  return text;
}

bool RunForOutput(const wxString& commandLine, const wxString& folder, wxString& output,
                  wxString& problem) {
  output.clear();
  problem.clear();
  gint argc = 0;
  gchar** argv = nullptr;
  GError* error = nullptr;
  // Split into words as a shell would, without any expansion: "$(...)",
  // ";" and backquotes in a name are only characters of its argument.
  if (!g_shell_parse_argv(commandLine.utf8_str(), &argc, &argv, &error)) {
    problem = wxString::FromUTF8(error ? error->message : "");
    if (error) g_error_free(error);
    return false;
  }
  gchar* out = nullptr;
  gint status = 0;
  const wxScopedCharBuffer where = folder.utf8_str();
  const gboolean ran =
      g_spawn_sync(folder.empty() ? nullptr : where.data(), argv, nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                   nullptr, nullptr, &out, nullptr, &status, &error);
  g_strfreev(argv);
  if (!ran) {
    problem = wxString::FromUTF8(error ? error->message : "");
    if (error) g_error_free(error);
    return false;
  }
  output = wxString::FromUTF8(out ? out : "");
  if (output.empty() && out && *out) output = wxString(out, wxConvLocal);
  g_free(out);
  return true;
}

bool ShowFileDialog(wxWindow* parent, const int* kinds, size_t kindCount, wxString& fileName,
                    int& selectedKind, const wxString& title, long style) {
  wxString wildcard;
  int position = 0;
  for (size_t i = 0; i < kindCount; ++i) {
    if (i) wildcard += "|";
    wildcard += GetFileFilter(kinds[i]);
    if (kinds[i] == selectedKind) position = static_cast<int>(i);
  }
  wxString caption = title;
  if (caption.empty() && (style & wxFD_SAVE))
    caption = TitleWithoutDots(wxGetStockLabel(wxID_SAVEAS, wxSTOCK_NOFLAGS));
  const wxFileName name(fileName);
  wxFileDialog dialog(parent, caption, name.GetPath(), name.GetFullName(), wildcard, style,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  dialog.SetFilterIndex(position);
  if (dialog.ShowModal() != wxID_OK) return false;
  fileName = dialog.GetPath();
  const int chosen = dialog.GetFilterIndex();
  if (chosen >= 0 && static_cast<size_t>(chosen) < kindCount) selectedKind = kinds[chosen];
  return true;
}

wxDocument* OpenTextStringInViewer(CPane* pane, const wxString& title, const wxString& text,
                                   const wxString& folder) {
  if (text.empty()) return nullptr;
  COptions* options = GetOptions();
  // A report is a page of the editor window, named after it, that a save
  // puts where the user says, starting in the pane's folder.
  if (options && options->editorInternal && HasService<CEditorServices>())
    return Service<CEditorServices>().OpenTextInEditor(title, text, folder);
  std::unique_ptr<wxInputStream> stream = std::make_unique<wxStringInputStream>(text);
  wxArrayString selection;
  selection.Add(title);
  int result = 0;
  return Service<CViewerServices>().OpenFileInViewer(pane->GetTwoPanes(), nullptr, title, stream,
                                                     selection, true, VIEWER_MODE_VIEW, &result);
}

void BindCompareCommands(CPane* pane) {
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { CompareFiles(pane); }, XRCID("cmp_file"));
  pane->Bind(
      wxEVT_UPDATE_UI,
      [pane](wxUpdateUIEvent& event) {
        wxString first, second;
        event.Enable(pane->IsReadable() && ComparedPaths(pane, first, second));
      },
      XRCID("cmp_file"));
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { SaveClipboardAs(pane); }, wxID_SAVEAS);
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { OpenCurrentWith(pane); }, XRCID("file_associate"));
  pane->Bind(
      wxEVT_UPDATE_UI,
      [pane](wxUpdateUIEvent& event) {
        wxString path;
        event.Enable(pane->IsReadable() && pane->IsShownOnScreen() && pane->IsDisk() &&
                     CurrentDiskFile(pane, path));
      },
      XRCID("file_associate"));
  // The panes' font; every pane and the frame follow it on OK.
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { ChoosePaneFont(pane); }, XRCID("font"));
  pane->Bind(
      wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, XRCID("font"));
  struct Row {
    const char* name;
    void (*run)(CPane*);
  };
  static const Row rows[] = {{"dir", ListFolder},
                             {"dir_cmd", OpenTerminal},
                             {"explorer", OpenInFileManager},
                             {"cmd_find", SearchFolder},
                             {"save_config", ExportSettings}};
  for (const Row& row : rows) {
    auto* run = row.run;
    pane->Bind(
        wxEVT_MENU, [pane, run](wxCommandEvent&) { run(pane); }, XRCID(row.name));
    pane->Bind(
        wxEVT_UPDATE_UI,
        [pane](wxUpdateUIEvent& event) {
          event.Enable(pane->IsReadable() && pane->IsShownOnScreen() && pane->IsDisk());
        },
        XRCID(row.name));
  }
}
