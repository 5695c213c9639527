// The options record shared by the editors of one frame.
#include "srcedit/editoroptions.h"

#include <wx/config.h>
#include <wx/docview.h>
#include <wx/fdrepdlg.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <memory>

#include "helpers/shortcutmenu.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/menumanager.h"

namespace {

// Until the host names another, options records start with the application's one find data.
wxFindReplaceData*& DefaultFindData() {
  // The static is set on the first call, even when that call comes from SetDefaultFindReplaceData,
  // which then assigns over it through the returned reference.
  static wxFindReplaceData* data = &GetAppFindReplaceData();
  return data;
}

}  // namespace

// The record behind one or more wxSourceEditorOptions, counted by wxObject and destroyed with the
// last of them. It mixes three kinds of ownership: unique_ptr members are always owned, raw
// pointers with an Owned flag are deleted when the flag is set, and the find data, menu bar, tool
// bar and status bar are borrowed and not deleted here.
class wxSourceEditorOptionsRefData : public wxObjectRefData {
 public:
  wxSourceEditorOptionsRefData() {
    // Adding all 16 empty strings first makes the indexed assignments below valid. An option not
    // named here stays empty, and an empty bit word reads as 0.
    m_options.Add(wxString(), STE_OPTION__COUNT);
    // 1 | 2 | 4, stored as the text "7".
    m_options[STE_OPTION_EDITOR] = wxString::Format(
        "%d", STE_EDITOR_POPUPMENU | STE_EDITOR_QUERY_SAVE | STE_EDITOR_ACCELTABLE);
    // 16 | 32 | 64, stored as "112", so the bits for the file history (4) and find/replace (8)
    // start off.
    m_options[STE_OPTION_CONFIG] =
        wxString::Format("%d", STE_CONFIG_PREFS | STE_CONFIG_STYLES | STE_CONFIG_LANGS);
    m_options[STE_OPTION_DEFAULT_FILENAME] = "untitled.txt";
    m_options[STE_OPTION_FILE_FILTERS] = "All files (*)|*";
    m_options[STE_OPTION_CFG_BASE] = "/wxSourceEditor";
    m_options[STE_OPTION_CFG_PREFS] = "Preferences";
    m_options[STE_OPTION_CFG_STYLES] = "Styles";
    m_options[STE_OPTION_CFG_LANGS] = "Languages";
    m_options[STE_OPTION_CFG_FRAME] = "Frame";
    m_options[STE_OPTION_CFG_FILEHISTORY] = "RecentFiles";
    m_options[STE_OPTION_CFG_FINDREPLACE] = "FindReplace";
    // The pointer is copied once, so a later change of the default does not reach records that
    // already exist.
    m_findData = DefaultFindData();
  }
  // A list that is not owned outlives this record and would keep pointers to deleted menus, so the
  // menus are taken out of it first. The editor pop-up is still alive in this body because its
  // unique_ptr is destroyed afterwards.
  ~wxSourceEditorOptionsRefData() override {
    // The menus go before the list that may still name them.
    ForgetMenu(m_editorPopup.get());
    ForgetMenu(m_splitterPopup);
    ForgetMenu(m_notebookPopup);
    if (m_splitterPopupOwned) delete m_splitterPopup;
    if (m_notebookPopupOwned) delete m_notebookPopup;
    if (m_fileHistoryOwned) delete m_fileHistory;
  }

  // The recent-file list stops adding its entries to the menu.
  void ForgetMenu(wxMenu* menu) {
    if (m_fileHistory && menu) m_fileHistory->RemoveMenu(menu);
  }
  // Serves the splitter and notebook pop-ups, whose slot and flag are passed by reference. The
  // same pointer given again changes just the flag, as going on would delete the very menu being
  // stored. Otherwise the old menu leaves the recent-file list before it is deleted.
  void SetMenu(wxMenu*& slot, bool& slotOwned, wxMenu* menu, bool owned) {
    if (slot == menu) {
      slotOwned = owned;
      return;
    }
    ForgetMenu(slot);
    if (slotOwned) delete slot;
    slot = menu;
    slotOwned = owned;
  }

  wxArrayString m_options;
  wxFindReplaceData* m_findData = nullptr;
  std::unique_ptr<wxSourceEditorMenuManager> m_menuManager;
  std::unique_ptr<wxMenu> m_editorPopup;
  wxMenuBar* m_menuBar = nullptr;
  wxToolBar* m_toolBar = nullptr;
  wxMenu* m_splitterPopup = nullptr;
  bool m_splitterPopupOwned = false;
  wxMenu* m_notebookPopup = nullptr;
  bool m_notebookPopupOwned = false;
  wxStatusBar* m_statusBar = nullptr;
  wxFileHistory* m_fileHistory = nullptr;
  bool m_fileHistoryOwned = false;
  int m_pathFormat = STE_PATH_NATIVE;
  wxSourceEditorPrefs m_prefs;
  wxSourceEditorStyles m_styles;
  wxSourceEditorLangs m_langs;
};

wxSourceEditorOptions::wxSourceEditorOptions() { m_refData = new wxSourceEditorOptionsRefData; }

wxSourceEditorOptions::wxSourceEditorOptions(int editorBits, int splitterBits, int notebookBits,
                                             int frameBits, int configBits,
                                             const wxString& defaultFileName,
                                             const wxString& defaultFilePath,
                                             const wxString& defaultFileExtensions)
    : wxSourceEditorOptions() {
  // The delegated constructor has already made the record, so the configuration paths and the find
  // data set there stay as they are.
  wxSourceEditorOptionsRefData* data = Data();
  const int bits[] = {editorBits, splitterBits, notebookBits, frameBits, configBits};
  // The array order must match option indexes 0 to 4, since the loop counter serves as the index
  // for both.
  for (int i = 0; i < 5; ++i) data->m_options[i] = wxString::Format("%d", bits[i]);
  data->m_options[STE_OPTION_FINDREPLACE] = "0";
  data->m_options[STE_OPTION_DEFAULT_FILENAME] = defaultFileName;
  data->m_options[STE_OPTION_DEFAULT_FILEPATH] = defaultFilePath;
  data->m_options[STE_OPTION_FILE_FILTERS] = defaultFileExtensions;
  data->m_prefs = wxSourceEditorPrefs::GetDefaultPrefs();
  data->m_styles = wxSourceEditorStyles::GetDefaultStyles();
  data->m_langs = wxSourceEditorLangs::GetDefaultLangs();
  // Without a manager the Ensure methods build nothing. The plain constructor leaves it null, so a
  // host using that one has to call SetMenuManager to get built menus.
  data->m_menuManager =
      std::make_unique<wxSourceEditorMenuManager>(0, 127, 211, 3, 191, 3, 47, 1, 15, 1, 1, 6000);
}

wxSourceEditorOptions::~wxSourceEditorOptions() = default;

// Nothing is copied before a write, so a setter called on one options object changes what all its
// copies see. Callers use the result without a null check, so the object must hold a record.
wxSourceEditorOptionsRefData* wxSourceEditorOptions::Data() const {
  return static_cast<wxSourceEditorOptionsRefData*>(m_refData);
}

// An index outside 0 to 15 gives an empty string instead of reaching past the array; SetOption
// ignores such an index.
wxString wxSourceEditorOptions::GetOption(int index) const {
  return index >= 0 && index < STE_OPTION__COUNT ? Data()->m_options[index] : wxString();
}

void wxSourceEditorOptions::SetOption(int index, const wxString& value) {
  if (index >= 0 && index < STE_OPTION__COUNT) Data()->m_options[index] = value;
}

namespace {

// The leading decimal number of a text ("3abc" reads 3, "abc" and "" read 0), as a host may
// write the bit words by hand.
long LeadingNumber(const wxString& text) {
  long value = 0;
  for (wxUniChar c : text) {
    // A sign or a leading blank stops the reading at once, so "-1" and " 7" both read 0.
    if (c < '0' || c > '9' || value > 0xFFFFFFF) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

// One matching bit is enough for a mask of several. With the default "7", a mask of 4 gives true
// and a mask of 8 gives false.
bool wxSourceEditorOptions::HasEditorOption(int bits) const {
  return (LeadingNumber(GetOption(STE_OPTION_EDITOR)) & bits) != 0;
}
bool wxSourceEditorOptions::HasSplitterOption(int bits) const {
  return (LeadingNumber(GetOption(STE_OPTION_SPLITTER)) & bits) != 0;
}
bool wxSourceEditorOptions::HasNotebookOption(int bits) const {
  return (LeadingNumber(GetOption(STE_OPTION_NOTEBOOK)) & bits) != 0;
}
bool wxSourceEditorOptions::HasFrameOption(int bits) const {
  return (LeadingNumber(GetOption(STE_OPTION_FRAME)) & bits) != 0;
}
bool wxSourceEditorOptions::HasConfigOption(int bits) const {
  return (LeadingNumber(GetOption(STE_OPTION_CONFIG)) & bits) != 0;
}

wxString wxSourceEditorOptions::AdjustTrailingSlash(const wxString& path, bool add) {
  if (add) return path.EndsWith("/") ? path : path + "/";
  // One slash goes at most: "a//" becomes "a/", and "/" becomes empty.
  return path.EndsWith("/") ? path.Left(path.length() - 1) : path;
}

// With the defaults, option 10 gives "/wxSourceEditor/Preferences". An empty option gives the base
// path with its slash, "/wxSourceEditor/".
wxString wxSourceEditorOptions::GetConfigPath(int index) const {
  const wxString option = GetOption(index);
  if (option.StartsWith("/")) return option;
  return AdjustTrailingSlash(GetOption(STE_OPTION_CFG_BASE), true) + option;
}

// The preferences are a reference into the shared record, so loaded values show in all copies of
// these options.
void wxSourceEditorOptions::LoadConfig(wxConfigBase& config) {
  wxSourceEditorPrefs& prefs = GetEditorPrefs();
  if (HasConfigOption(STE_CONFIG_PREFS) && prefs.IsOk())
    prefs.LoadConfig(config, GetConfigPath(STE_OPTION_CFG_PREFS));
}

// Invalid preferences end this with false before the flush. With the preferences bit off nothing
// is written, but the flush still runs.
bool wxSourceEditorOptions::SaveConfig(wxConfigBase& config) {
  wxSourceEditorPrefs& prefs = GetEditorPrefs();
  if (!prefs.IsOk()) return false;
  if (HasConfigOption(STE_CONFIG_PREFS))
    prefs.SaveConfig(config, GetConfigPath(STE_OPTION_CFG_PREFS), false);
  return config.Flush(true);
}

void wxSourceEditorOptions::LoadFileConfig(wxConfigBase& config) {
  wxFileHistory* history = GetFileHistory();
  if (!history) return;
  const wxString oldPath = config.GetPath();
  const wxString path = AdjustTrailingSlash(GetConfigPath(STE_OPTION_CFG_FILEHISTORY), false);
  wxString folder;
  // A stored folder that is empty or no longer exists is passed over, and the default folder keeps
  // its value.
  if (config.Read(path + "/LastDir", &folder) && !folder.empty() && wxDirExists(folder))
    SetOption(STE_OPTION_DEFAULT_FILEPATH, folder);
  // wxFileHistory reads its entries from the configuration's current path, so the path is moved
  // for the call and then put back for the caller.
  config.SetPath(path);
  history->Load(config);
  config.SetPath(oldPath);
}

// Writes what LoadFileConfig reads, under the same path, but does not flush. An empty folder is
// written too, and ignored on loading.
void wxSourceEditorOptions::SaveFileConfig(wxConfigBase& config) {
  wxFileHistory* history = GetFileHistory();
  if (!history) return;
  const wxString oldPath = config.GetPath();
  const wxString path = AdjustTrailingSlash(GetConfigPath(STE_OPTION_CFG_FILEHISTORY), false);
  config.Write(path + "/LastDir", GetOption(STE_OPTION_DEFAULT_FILEPATH));
  config.SetPath(path);
  history->Save(config);
  config.SetPath(oldPath);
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
  // Resetting a unique_ptr to the pointer it already holds would delete the object and keep the
  // dead pointer.
  if (manager == Data()->m_menuManager.get()) return;
  Data()->m_menuManager.reset(manager);
}
wxMenu* wxSourceEditorOptions::GetEditorPopupMenu() const { return Data()->m_editorPopup.get(); }
void wxSourceEditorOptions::SetEditorPopupMenu(wxMenu* menu) {
  if (menu == Data()->m_editorPopup.get()) return;
  // Must come before the reset, which deletes the old menu.
  Data()->ForgetMenu(Data()->m_editorPopup.get());
  Data()->m_editorPopup.reset(menu);
}
wxMenuBar* wxSourceEditorOptions::GetMenuBar() const { return Data()->m_menuBar; }
void wxSourceEditorOptions::SetMenuBar(wxMenuBar* menuBar) {
  wxSourceEditorOptionsRefData* data = Data();
  if (menuBar == data->m_menuBar) return;
  // The old bar's menus are walked here, so it must still exist when it is replaced; call this
  // with null before destroying a bar.
  if (data->m_menuBar && data->m_fileHistory)
    for (size_t i = 0; i < data->m_menuBar->GetMenuCount(); ++i)
      data->ForgetMenu(data->m_menuBar->GetMenu(i));
  data->m_menuBar = menuBar;
}
wxToolBar* wxSourceEditorOptions::GetToolBar() const { return Data()->m_toolBar; }
void wxSourceEditorOptions::SetToolBar(wxToolBar* toolBar) { Data()->m_toolBar = toolBar; }
wxStatusBar* wxSourceEditorOptions::GetStatusBar() const { return Data()->m_statusBar; }
void wxSourceEditorOptions::SetStatusBar(wxStatusBar* statusBar) {
  Data()->m_statusBar = statusBar;
}
wxMenu* wxSourceEditorOptions::GetSplitterPopupMenu() const { return Data()->m_splitterPopup; }
void wxSourceEditorOptions::SetSplitterPopupMenu(wxMenu* menu, bool owned) {
  Data()->SetMenu(Data()->m_splitterPopup, Data()->m_splitterPopupOwned, menu, owned);
}
wxMenu* wxSourceEditorOptions::GetNotebookPopupMenu() const { return Data()->m_notebookPopup; }
void wxSourceEditorOptions::SetNotebookPopupMenu(wxMenu* menu, bool owned) {
  Data()->SetMenu(Data()->m_notebookPopup, Data()->m_notebookPopupOwned, menu, owned);
}
// Const, yet it stores the built menu in the shared record, so the copies show the same pop-up. If
// the manager returns null, the next call tries again.
wxMenu* wxSourceEditorOptions::EnsureEditorPopupMenu() const {
  wxSourceEditorOptionsRefData* data = Data();
  wxSourceEditorMenuManager* manager = data->m_menuManager.get();
  if (!data->m_editorPopup && manager && HasEditorOption(STE_EDITOR_POPUPMENU)) {
    wxMenu* popup = manager->BuildEditorPopup(nullptr);
    // The key texts are set once, when the menu is built; a pop-up already built or handed in is
    // returned as it is.
    if (popup) SetMenuAcceleratorTexts(popup, manager->GetAcceleratorEntries());
    data->m_editorPopup.reset(popup);
  }
  return data->m_editorPopup.get();
}
wxMenu* wxSourceEditorOptions::EnsureSplitterPopupMenu() const {
  wxSourceEditorOptionsRefData* data = Data();
  wxSourceEditorMenuManager* manager = data->m_menuManager.get();
  // The built menu has no other owner, hence the true. A null result matches the empty slot, so
  // SetMenu merely sets the flag, and deleting null later is harmless.
  if (!data->m_splitterPopup && manager && HasSplitterOption(STE_SPLITTER_POPUPMENU))
    data->SetMenu(data->m_splitterPopup, data->m_splitterPopupOwned,
                  manager->BuildSplitterPopup(nullptr), true);
  return data->m_splitterPopup;
}
wxMenu* wxSourceEditorOptions::EnsureNotebookPopupMenu() const {
  wxSourceEditorOptionsRefData* data = Data();
  wxSourceEditorMenuManager* manager = data->m_menuManager.get();
  if (!data->m_notebookPopup && manager && HasNotebookOption(STE_NOTEBOOK_POPUPMENU))
    data->SetMenu(data->m_notebookPopup, data->m_notebookPopupOwned,
                  manager->BuildNotebookPopup(nullptr), true);
  return data->m_notebookPopup;
}
wxFileHistory* wxSourceEditorOptions::GetFileHistory() const { return Data()->m_fileHistory; }
// Menus known to the old list are not carried over to the new one. With null, LoadFileConfig and
// SaveFileConfig do nothing.
void wxSourceEditorOptions::SetFileHistory(wxFileHistory* history, bool owned) {
  wxSourceEditorOptionsRefData* data = Data();
  // Handing over the list already held only changes who owns it.
  if (history != data->m_fileHistory && data->m_fileHistoryOwned) delete data->m_fileHistory;
  data->m_fileHistory = history;
  data->m_fileHistoryOwned = owned;
}

int wxSourceEditorOptions::GetPathFormat() const { return Data()->m_pathFormat; }
void wxSourceEditorOptions::SetPathFormat(int format) { Data()->m_pathFormat = format; }

// The text is parsed in the platform's own format and written in the chosen one: on Unix,
// "/home/a.txt" in the DOS format becomes "\home\a.txt". Native and unknown formats return the
// text untouched.
wxString wxSourceEditorOptions::FormatPath(const wxString& fullPath) const {
  switch (GetPathFormat()) {
    case STE_PATH_UNIX: return wxFileName(fullPath).GetFullPath(wxPATH_UNIX);
    case STE_PATH_DOS: return wxFileName(fullPath).GetFullPath(wxPATH_DOS);
    default: return fullPath;
  }
}

// These three return references into the record, which stay valid only while some options object
// still holds it.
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
