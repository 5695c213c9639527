/*
 * Shows folder and file dialogs, builds their filter strings, and asks the desktop about file
 * types and the programs that open them. Type questions go by extension alone:
 * ContentTypeForExtension turns it into a GIO content type, from which the description, the MIME
 * type or the default application is fetched. No file content is read for this. Strings and
 * objects received from GLib are released here after being copied into wxString, and the functions
 * share no state.
 */
#include "helpers/filechooser.h"

#include <gio/gio.h>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/mimetype.h>
#include <wx/stockitem.h>
#include <wx/utils.h>

#include "helpers/menuutil.h"
#include "helpers/stocktext.h"

// Menu labels make good dialog titles once the dots are gone: "Open..." becomes "Open". Both three
// full stops and the single ellipsis character are removed, wherever they stand.
wxString TitleWithoutDots(wxString title) {
  title.Replace("...", wxString());
  title.Replace(wxString(wxUniChar(0x2026)), wxString());
  return title;
}

namespace {

// The content type GIO gives a file name with the extension; empty when the
// extension is not known to the MIME database.
wxString ContentTypeForExtension(const wxString& extension) {
  if (extension.empty()) return wxString();
  gboolean uncertain = FALSE;
  const wxString name = "file." + extension;
  // Without data the guess rests on the name, so "txt" is looked up as "file.txt". An uncertain
  // guess counts as unknown, which keeps callers from acting on a mere possibility.
  gchar* type = g_content_type_guess(name.utf8_str(), nullptr, 0, &uncertain);
  wxString result;
  if (type && !uncertain && !g_content_type_is_unknown(type)) result = wxString::FromUTF8(type);
  g_free(type);
  return result;
}

// The caller owns the returned reference and must release it with g_object_unref; null means an
// unknown type or no default application.
GAppInfo* DefaultAppForExtension(const wxString& extension) {
  const wxString type = ContentTypeForExtension(extension);
  if (type.empty()) return nullptr;
  return g_app_info_get_default_for_type(type.utf8_str(), FALSE);
}

}  // namespace

bool ShowFolderDialog(wxWindow* parent, wxFileName& folder, const wxString& title) {
  wxDirDialog dialog(parent, title.empty() ? GetStockText(15) : title, folder.GetFullPath(),
                     wxDD_DEFAULT_STYLE, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
  if (dialog.ShowModal() != wxID_OK) return false;
  // DirName marks the whole path as a folder. Plain assignment would read "/home/docs" as a file
  // "docs" in "/home".
  folder = wxFileName::DirName(dialog.GetPath());
  return true;
}

bool ShowFileNameDialog(wxWindow* parent, wxFileName& file, const FileNameDialogRequest& request) {
  const bool save = (request.style & wxFD_SAVE) != 0;
  wxString title = request.title;
  if (title.empty()) title = wxGetStockLabel(save ? wxID_SAVEAS : wxID_OPEN, wxSTOCK_NOFLAGS);
  // Opening requires an existing file; otherwise the dialog asks before an existing file is
  // overwritten.
  const long style =
      request.style | ((request.style & wxFD_OPEN) ? wxFD_FILE_MUST_EXIST : wxFD_OVERWRITE_PROMPT);
  wxFileDialog dialog(parent, TitleWithoutDots(title), file.GetPath(wxPATH_GET_VOLUME),
                      file.GetFullName(), request.wildcard, style, wxDefaultPosition, wxDefaultSize,
                      "filedlg");
  dialog.SetFilterIndex(request.filterIndex);
  if (dialog.ShowModal() != wxID_OK) return false;
  file.Assign(dialog.GetPath());
  return true;
}

// Gives one "label|pattern" pair: description "Text", extension "txt" and filter "*.txt" become
// "Text (txt)|*.txt". For an empty extension or "*" the brackets are left out.
wxString FormatFilterEntry(const wxFileSelectorParm& entry) {
  wxString text = entry.description;
  if (!entry.extension.empty() && entry.extension != "*") text += " (" + entry.extension + ")";
  return text + "|" + entry.filter;
}

// Expects the extension without its dot: "txt" gives "*.txt". "*" stays alone, since "*.*" as a
// pattern asks for a dot in the name.
wxString FilterPatternFor(const wxString& extension) {
  return extension == "*" ? wxString("*") : "*." + extension;
}

wxString MakeFileFilter(const wxString& description, const wxString& extension) {
  wxArrayString extensions;
  extensions.Add(extension);
  return FormatFilterEntry(
      wxFileSelectorParm(description, extension, FilterPatternFor(extension), extensions));
}

// Returns the dialog unshown; the caller shows it and destroys it. Each entry adds one pair to the
// wildcard, so an entry's position in the array is also its filter index.
wxFileDialog* CreateFileDialog(wxWindow* parent, const FileDialogParams& request,
                               const wxFileSelectorParmArray& entries) {
  const wxString folder = request.file.DirExists() ? request.file.GetFullPath() : wxGetCwd();
  wxString wildcard;
  for (const wxFileSelectorParm& entry : entries) {
    if (!wildcard.empty()) wildcard += "|";
    wildcard += FormatFilterEntry(entry);
  }
  wxString title = request.caption;
  if (title.empty())
    title = GetStockMenuLabel(request.save ? wxID_SAVEAS : wxID_OPEN, STOCK_LABEL_NO_ELLIPSIS);
  const long style =
      request.save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  auto* dialog = new wxFileDialog(parent, title, folder, request.defaultName, wildcard, style,
                                  wxDefaultPosition, wxDefaultSize, "filedlg");
  // Preselects the first entry that lists the extension, ignoring case and one leading dot: ".TXT"
  // is searched as "txt". Without a match the dialog keeps its default filter.
  if (!request.extension.empty()) {
    wxString extension = request.extension.Lower();
    if (extension.StartsWith(".")) extension.erase(0, 1);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].extensions.Index(extension, false) != wxNOT_FOUND) {
        dialog->SetFilterIndex(static_cast<int>(i));
        break;
      }
    }
  }
  return dialog;
}

// Only the first name of an accepted kind is used: if files alone are accepted, a drop of a
// folder, a.txt and b.txt enters a.txt. The drop is reported as handled even when no name fits.
bool DnDFile_TextEntry::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) {
  for (const wxString& name : names) {
    const bool file = (m_accept & DROP_ACCEPT_FILES) && wxFileName::FileExists(name);
    const bool folder = (m_accept & DROP_ACCEPT_FOLDERS) && wxFileName::DirExists(name);
    if (file || folder) {
      SetControlText(m_target, name);
      break;
    }
  }
  return true;
}

bool RemoveFileByName(const wxFileName& file) { return wxRemoveFile(file.GetFullPath()); }

// With overwrite false, an existing target makes the rename fail.
bool RenameFileByName(const wxFileName& source, const wxFileName& target, bool overwrite) {
  return wxRenameFile(source.GetFullPath(), target.GetFullPath(), overwrite);
}

bool FileNameExists(const wxFileName& file) { return file.FileExists(); }

// A given extension takes precedence over that of fileName; with neither, the result is false even
// if there is a fallback. The fallback format needs one %s: "%s file" with "abc" gives "ABC file".
bool GetFileTypeDescription(wxString& text, const wxString& fileName, const wxString& extension,
                            const wxString* fallbackFormat) {
  const wxString ext = extension.empty() ? wxFileName(fileName).GetExt() : extension;
  if (ext.empty()) return false;
  const wxString type = ContentTypeForExtension(ext);
  if (!type.empty()) {
    gchar* description = g_content_type_get_description(type.utf8_str());
    const wxString found = description ? wxString::FromUTF8(description) : wxString();
    g_free(description);
    if (!found.empty()) {
      text = found;
      return true;
    }
  }
  if (!fallbackFormat) return false;
  text = wxString::Format(*fallbackFormat, ext.Upper());
  return true;
}

// The result tells whether a default application with an executable exists. program is filled only
// when it arrives empty; a caller's own text is kept.
bool GetOpenCommandProgram(const wxString& extension, wxString& program) {
  GAppInfo* app = DefaultAppForExtension(extension);
  if (!app) return false;
  const char* executable = g_app_info_get_executable(app);
  const bool found = executable && *executable;
  if (found && program.empty()) {
    // A bare name is looked up in PATH the way the desktop would start it.
    gchar* path = g_find_program_in_path(executable);
    program = wxString::FromUTF8(path ? path : executable);
    g_free(path);
  }
  // The executable string belongs to app, so the reference is dropped only after its last use.
  g_object_unref(app);
  return found;
}

bool OpenWithAssociatedProgram(const wxString& extension) {
  wxString program;
  if (!GetOpenCommandProgram(extension, program) || program.empty()) return false;
  // An argument vector: the path is never read by a shell.
  const wxScopedCharBuffer path = program.utf8_str();
  // argv points into the path buffer, so that buffer must stay alive until the spawn call returns;
  // the null ends the vector.
  const char* argv[] = {path.data(), nullptr};
  GPid pid = 0;
  // The default flags do not search PATH, which is why GetOpenCommandProgram resolves bare names
  // beforehand. They also leave reaping the child to GLib.
  gboolean started = g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT,
                                   nullptr, nullptr, &pid, nullptr);
  if (started) g_spawn_close_pid(pid);
  return started && pid != 0;
}

bool ListMimeTypes(wxArrayString& list, bool withExtensions) {
  list.Clear();
  GList* types = g_content_types_get_registered();
  for (GList* t = types; t; t = t->next) {
    const char* type = static_cast<const char*>(t->data);
    gchar* mime = g_content_type_get_mime_type(type);
    if (mime) list.Add(wxString::FromUTF8(mime));
    g_free(mime);
  }
  g_list_free_full(types, g_free);
  // Taken before the list is rebuilt, so true means that types are registered, even if none of
  // them yields a line with an extension.
  const bool any = !list.empty();
  if (withExtensions) {
    const wxArrayString mimeTypes = list;
    list.Clear();
    // Writes one line per extension: a type with txt and asc gives two lines. Types without a
    // description or extensions drop out. The file type object belongs to the caller and is
    // deleted on each pass.
    for (const wxString& type : mimeTypes) {
      wxFileType* fileType = wxTheMimeTypesManager->GetFileTypeFromMimeType(type);
      if (!fileType) continue;
      wxString description;
      wxArrayString extensions;
      if (fileType->GetDescription(&description) && !description.empty() &&
          fileType->GetExtensions(extensions))
        for (const wxString& ext : extensions) list.Add(type + " (" + ext + ")");
      delete fileType;
    }
  }
  list.Sort();
  return any;
}

// Only the last extension counts: "a.tar.gz" is looked up as "gz". The result is empty when there
// is no extension or its type is unknown.
wxString GetMimeTypeForFileName(const wxString& fileName) {
  const wxString type = ContentTypeForExtension(wxFileName(fileName).GetExt());
  if (type.empty()) return wxString();
  gchar* mime = g_content_type_get_mime_type(type.utf8_str());
  const wxString result = mime ? wxString::FromUTF8(mime) : wxString();
  g_free(mime);
  return result;
}
