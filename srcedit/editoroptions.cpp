// The options record shared by the editors of one frame.
#include "srcedit/editoroptions.h"

#include <wx/fdrepdlg.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <memory>

#include "srcedit/findreplacedata.h"
#include "srcedit/menumanager.h"

namespace {

// Until the host names another, options records start with the application's one find data.
wxFindReplaceData*& DefaultFindData() {
  static wxFindReplaceData* data = &GetAppFindReplaceData();
  return data;
}

}  // namespace

class wxSourceEditorOptionsRefData : public wxObjectRefData {
 public:
  wxSourceEditorOptionsRefData() {
    m_options.Add(wxString(), STE_OPTION__COUNT);
    m_options[STE_OPTION_EDITOR] = wxString::Format(
        "%d", STE_EDITOR_POPUPMENU | STE_EDITOR_QUERY_SAVE | STE_EDITOR_ACCELTABLE);
    m_options[STE_OPTION_CONFIG] =
        wxString::Format("%d", STE_CONFIG_PREFS | STE_CONFIG_STYLES | STE_CONFIG_LANGS);
    m_options[STE_OPTION_DEFAULT_FILENAME] = "untitled.txt";
    m_options[STE_OPTION_FILE_FILTERS] = "All files (*)|*";
    m_options[STE_OPTION_CFG_BASE] = "/wxSourceEditor";
    m_options[STE_OPTION_CFG_PREFS] = "Preferences";
    m_options[STE_OPTION_CFG_STYLES] = "Styles";
    m_options[STE_OPTION_CFG_LANGS] = "Languages";
    m_findData = DefaultFindData();
  }

  wxArrayString m_options;
  wxFindReplaceData* m_findData = nullptr;
  std::unique_ptr<wxSourceEditorMenuManager> m_menuManager;
  std::unique_ptr<wxMenu> m_editorPopup;
  wxMenuBar* m_menuBar = nullptr;
  wxToolBar* m_toolBar = nullptr;
  wxMenu* m_splitterPopup = nullptr;
  wxMenu* m_notebookPopup = nullptr;
  int m_pathFormat = STE_PATH_NATIVE;
  wxSourceEditorPrefs m_prefs;
  wxSourceEditorStyles m_styles;
  wxSourceEditorLangs m_langs;
};

wxSourceEditorOptions::wxSourceEditorOptions() { m_refData = new wxSourceEditorOptionsRefData; }

wxSourceEditorOptions::~wxSourceEditorOptions() = default;

wxSourceEditorOptionsRefData* wxSourceEditorOptions::Data() const {
  return static_cast<wxSourceEditorOptionsRefData*>(m_refData);
}

wxString wxSourceEditorOptions::GetOption(int index) const {
  return index >= 0 && index < STE_OPTION__COUNT ? Data()->m_options[index] : wxString();
}

void wxSourceEditorOptions::SetOption(int index, const wxString& value) {
  if (index >= 0 && index < STE_OPTION__COUNT) Data()->m_options[index] = value;
}

bool wxSourceEditorOptions::HasEditorOption(int bits) const {
  long value = 0;
  GetOption(STE_OPTION_EDITOR).ToLong(&value);
  return (value & bits) != 0;
}

bool wxSourceEditorOptions::HasConfigOption(int bits) const {
  long value = 0;
  GetOption(STE_OPTION_CONFIG).ToLong(&value);
  return (value & bits) != 0;
}

wxString wxSourceEditorOptions::GetConfigPath(int index) const {
  const wxString option = GetOption(index);
  if (option.StartsWith("/")) return option;
  wxString base = GetOption(STE_OPTION_CFG_BASE);
  while (base.EndsWith("/")) base.RemoveLast();
  return base + "/" + option;
}

wxFindReplaceData* wxSourceEditorOptions::GetFindReplaceData() const { return Data()->m_findData; }
void wxSourceEditorOptions::SetFindReplaceData(wxFindReplaceData* data) {
  Data()->m_findData = data;
}
void wxSourceEditorOptions::SetDefaultFindReplaceData(wxFindReplaceData* data) {
  DefaultFindData() = data;
}

wxSourceEditorMenuManager* wxSourceEditorOptions::GetMenuManager() const {
  return Data()->m_menuManager.get();
}
void wxSourceEditorOptions::SetMenuManager(wxSourceEditorMenuManager* manager) {
  Data()->m_menuManager.reset(manager);
}
wxMenu* wxSourceEditorOptions::GetEditorPopupMenu() const { return Data()->m_editorPopup.get(); }
void wxSourceEditorOptions::SetEditorPopupMenu(wxMenu* menu) { Data()->m_editorPopup.reset(menu); }
wxMenuBar* wxSourceEditorOptions::GetMenuBar() const { return Data()->m_menuBar; }
void wxSourceEditorOptions::SetMenuBar(wxMenuBar* menuBar) { Data()->m_menuBar = menuBar; }
wxToolBar* wxSourceEditorOptions::GetToolBar() const { return Data()->m_toolBar; }
void wxSourceEditorOptions::SetToolBar(wxToolBar* toolBar) { Data()->m_toolBar = toolBar; }
wxMenu* wxSourceEditorOptions::GetSplitterPopupMenu() const { return Data()->m_splitterPopup; }
void wxSourceEditorOptions::SetSplitterPopupMenu(wxMenu* menu) { Data()->m_splitterPopup = menu; }
wxMenu* wxSourceEditorOptions::GetNotebookPopupMenu() const { return Data()->m_notebookPopup; }
void wxSourceEditorOptions::SetNotebookPopupMenu(wxMenu* menu) { Data()->m_notebookPopup = menu; }

int wxSourceEditorOptions::GetPathFormat() const { return Data()->m_pathFormat; }
void wxSourceEditorOptions::SetPathFormat(int format) { Data()->m_pathFormat = format; }

wxString wxSourceEditorOptions::FormatPath(const wxString& fullPath) const {
  switch (GetPathFormat()) {
    case STE_PATH_UNIX: return wxFileName(fullPath).GetFullPath(wxPATH_UNIX);
    case STE_PATH_DOS: return wxFileName(fullPath).GetFullPath(wxPATH_DOS);
    default: return fullPath;
  }
}

wxSourceEditorPrefs& wxSourceEditorOptions::GetEditorPrefs() const { return Data()->m_prefs; }
wxSourceEditorStyles& wxSourceEditorOptions::GetEditorStyles() const { return Data()->m_styles; }
wxSourceEditorLangs& wxSourceEditorOptions::GetEditorLangs() const { return Data()->m_langs; }
void wxSourceEditorOptions::SetEditorPrefs(const wxSourceEditorPrefs& prefs) {
  Data()->m_prefs = prefs;
}
void wxSourceEditorOptions::SetEditorStyles(const wxSourceEditorStyles& styles) {
  Data()->m_styles = styles;
}
void wxSourceEditorOptions::SetEditorLangs(const wxSourceEditorLangs& langs) {
  Data()->m_langs = langs;
}
