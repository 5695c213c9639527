/*
 * Shows a user menu as an editable list, either as a settings page or in a dialog that runs the
 * chosen entry. CUserPanel keeps the entries and a parallel list of icon indexes, which must
 * change together; an empty m_file selects the configuration as the store, any other value that
 * file. Adding or editing opens CUserItemDialog, whose panel checks the input before it changes
 * its entry. ShowUserMenu opens the dialog, Apply runs the selected entry after asking where
 * needed, and the list is saved after a successful run. Icons arrive later from a worker and
 * repaint their rows.
 */
#include "settings/userpanel.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/browserbuttons.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/services.h"
#include "helpers/messagebox.h"
#include "helpers/pickers.h"
#include "helpers/stocktext.h"
#include "widgets/iconthread.h"

// The entries' icons; each one that arrives repaints the row showing it.
class CUserImageList : public wxImageListThread {
 public:
  explicit CUserImageList(CUserPanel* page) : wxImageListThread(page), m_page(page) {}
  // The worker is stopped while this object is still whole, before the base class part is
  // destroyed.
  ~CUserImageList() override { StopThread(); }
  void OnIconReady(wxIconReadyEvent& event) override {
    wxImageListThread::OnIconReady(event);
    // The row is looked up on arrival, because entries may have moved or gone since the request;
    // -1 means that no row shows this icon.
    const long row = m_page->FindImageRow(event.GetIndex());
    if (row >= 0 && m_page->GetList()) m_page->GetList()->RefreshItem(row);
  }

 private:
  CUserPanel* m_page;
};

wxIMPLEMENT_DYNAMIC_CLASS(CUserEditPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CUserPanel, wxPanel);

namespace {

// The values double as menu ids, and BindControls binds them as one id range, so they must stay
// consecutive.
enum { PLACEHOLDER_FOLDER = 0, PLACEHOLDER_SELECTION = 1 };

wxString Placeholder(int which) {
  return wxString::Format("<%s>", which == PLACEHOLDER_FOLDER ? "folder" : "selection");
}

// The programs menu of the button beside Add: a chosen program becomes an
// entry.
class CUserAppMenu : public CAppMenu {
 public:
  explicit CUserAppMenu(CUserPanel* owner) : CAppMenu(owner, nullptr, nullptr), m_page(owner) {}
  void OnFolderChosen(const wxFileName& fileName) override {
    m_page->AddProgram(fileName.GetFullPath());
  }

 private:
  CUserPanel* m_page;
};

// A configuration passed in wins over the module's. The result is null when neither exists.
wxConfigBase* ModuleConfig(wxConfigBase* config) {
  if (config) return config;
  wxOrviskModule* module = GetModule();
  return module ? module->GetConfig() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The entry editor

CUserEditPanel::CUserEditPanel() = default;

// The handlers were pushed onto this window and must leave its chain before their smart pointers
// delete them. Both pointers are null if BindControls never ran.
CUserEditPanel::~CUserEditPanel() {
  if (m_fileMenu) RemoveEventHandler(m_fileMenu.get());
  if (m_folderMenu) RemoveEventHandler(m_folderMenu.get());
}

wxTextCtrl* CUserEditPanel::Text(const char* name) const {
  return dynamic_cast<wxTextCtrl*>(FindWindow(name));
}

void CUserEditPanel::BindControls() {
  wxTextCtrl* file = Text("edit0");
  wxTextCtrl* folder = Text("edit1");
  if (auto* pick = dynamic_cast<wxFilePickerButton*>(FindWindow("pick0"))) {
    pick->InitBrowseButton(file);
    // Programs carry no extension here: any file may be one.
    pick->m_wildcard = GetMessageText(159) + " (" + kUserMenuFileName + ")|" + kUserMenuFileName +
                       "|" + GetMessageText(135) + "|*";
    pick->m_fileStyle = wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL;
    pick->Bind(wxEVT_FILEPICKER_CHANGED, &CUserEditPanel::OnFilePicked, this);
  }
  if (auto* pick = dynamic_cast<wxDirPickerButton*>(FindWindow("pick1")))
    pick->InitBrowseButton(folder);
  // The known-folder buttons write into their fields.
  m_fileMenu.reset(new CBrowserMenu(this, file, FindWindow("browse0")));
  PushEventHandler(m_fileMenu.get());
  m_folderMenu.reset(new CBrowserMenu(this, folder, FindWindow("browse1")));
  PushEventHandler(m_folderMenu.get());
  if (wxWindow* button = FindWindow("browse2"))
    button->Bind(wxEVT_BUTTON, &CUserEditPanel::OnPlaceholderButton, this);
  // Receives the choice from the menu that OnPlaceholderButton pops up on this panel.
  Bind(wxEVT_MENU, &CUserEditPanel::OnPlaceholder, this, PLACEHOLDER_FOLDER, PLACEHOLDER_SELECTION);
  if (file) file->SetFocus();
  Layout();
}

// The control numbers do not follow the order of the fields: the title is edit3. ChangeValue fills
// them without sending text events.
bool CUserEditPanel::TransferDataToWindow() {
  const std::pair<const char*, const wxString*> fields[] = {{"edit3", &m_item.name},
                                                            {"edit0", &m_item.file},
                                                            {"edit1", &m_item.folder},
                                                            {"edit2", &m_item.parm}};
  for (const auto& field : fields)
    if (wxTextCtrl* text = Text(field.first)) text->ChangeValue(*field.second);
  return true;
}

// The entry is written only after both checks pass, so refused input leaves m_item as it was. A
// refusal returns false with the faulty field focused and selected for retyping.
bool CUserEditPanel::TransferDataFromWindow() {
  auto value = [this](const char* name) {
    wxTextCtrl* text = Text(name);
    return text ? text->GetValue() : wxString();
  };
  // Blanks around the paths are dropped, so " /usr/bin/vi " is checked and stored as
  // "/usr/bin/vi". The title and the parameters are kept as typed.
  const wxString file = value("edit0").Strip(wxString::both);
  const wxString folder = value("edit1").Strip(wxString::both);
  // The program (or user-menu file, or folder) must be on the disk; the
  // work folder may be empty.
  wxString problem;
  wxTextCtrl* wrong = nullptr;
  // Exists accepts a directory as well as a file, whereas the work folder below must be a
  // directory.
  if (file.empty() || !wxFileName::Exists(file)) {
    problem = wxString::Format("%s\n%s", GetStockText(28), file);
    wrong = Text("edit0");
  } else if (!folder.empty() && !wxFileName::DirExists(folder)) {
    problem = wxString::Format(GetStockText(26), folder);
    wrong = Text("edit1");
  }
  if (wrong) {
    wxMessageBox(problem, wxTheApp->GetAppDisplayName(), wxOK | wxICON_ERROR, this);
    wrong->SetFocus();
    wrong->SelectAll();
    return false;
  }
  m_item.name = value("edit3");
  m_item.file = file;
  m_item.folder = folder;
  m_item.parm = value("edit2");
  return true;
}

// The suggested title is the file name without path and extension: picking "/opt/run.sh" gives
// "run".
void CUserEditPanel::OnFilePicked(wxCommandEvent& event) {
  // A title already typed stays.
  wxTextCtrl* title = Text("edit3");
  auto* picked = dynamic_cast<wxFileDirPickerEvent*>(&event);
  if (title && picked && title->GetValue().empty())
    title->ChangeValue(wxFileName(picked->GetPath()).GetName());
  // Lets other handlers see the event too.
  event.Skip();
}

void CUserEditPanel::OnPlaceholderButton(wxCommandEvent&) {
  wxWindow* button = FindWindow("browse2");
  if (!button) return;
  wxMenu menu;
  menu.Append(PLACEHOLDER_FOLDER, Placeholder(PLACEHOLDER_FOLDER));
  menu.Append(PLACEHOLDER_SELECTION, Placeholder(PLACEHOLDER_SELECTION));
  const wxRect rect = button->GetRect();
  // PopupMenu returns after the menu has closed, so a menu on the stack is enough.
  PopupMenu(&menu, rect.GetLeft(), rect.GetBottom());
}

void CUserEditPanel::OnPlaceholder(wxCommandEvent& event) { InsertPlaceholder(event.GetId()); }

void CUserEditPanel::InsertPlaceholder(int which) {
  wxTextCtrl* parm = Text("edit2");
  if (!parm) return;
  // Taking the focus selects the whole field on GTK: the caret is put back
  // before the text goes in.
  const long at = parm->GetInsertionPoint();
  parm->SetFocus();
  // An empty selection at the old caret makes WriteText insert instead of replace. With "-n " and
  // the caret at 3, the folder placeholder gives "-n <folder>".
  parm->SetSelection(at, at);
  parm->WriteText(Placeholder(which));
}

bool CUserItemDialog::Create(wxWindow* parent) {
  if (!wxDialog::Create(parent, wxID_ANY, GetMessageText(80), wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER,
                        "dialog"))
    return false;
  SetIcon(wxArtProvider::GetIcon("folder_user", "wxART_OTHER_C"));
  // The cast gives null when the resource is absent or holds another class, and Create then fails.
  // GetEditPanel may be used only after Create has succeeded.
  m_panel = dynamic_cast<CUserEditPanel*>(wxXmlResource::Get()->LoadPanel(this, "panel_useredit"));
  if (!m_panel) return false;
  // The controls are found by name, so they can be bound only once the resource has been loaded.
  m_panel->BindControls();
  DoLayout();
  return true;
}

// ---------------------------------------------------------------------------
// The page

CUserPanel::CUserPanel() : m_menu(new CUserAppMenu(this)) { m_maxRows = MAX_STORED_ROWS; }

CUserPanel::~CUserPanel() {
  // The worker stops before the list it fills goes.
  if (m_list) m_list->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
  m_images.reset();
}

bool CUserPanel::LoadPage(CUserPanel* page, wxWindow* parent) {
  return CConfigPanel::LoadPanel(page, parent, "config_user");
}

// An event the menu handles stops here and does not reach the list panel.
bool CUserPanel::ProcessEvent(wxEvent& event) {
  // The programs menu's commands reach its handler first.
  if (m_menu && m_menu->ProcessEvent(event)) return true;
  return CListPanel::ProcessEvent(event);
}

bool CUserPanel::FitColumns() {
  if (!m_list) return false;
  const int percent[] = {100};
  m_list->SetColumnWidthsPercent(percent, 1);
  return true;
}

// The column and the image list are in place before the entries load. LoadList queues the icon
// requests, and the worker is set running after that. A repeated call keeps the existing image
// list and reloads the entries.
void CUserPanel::InitList() {
  CListPanel::InitList();
  AddColumns(GetMessageText(79));
  FitColumns();
  if (m_list && !m_images) {
    m_images.reset(new CUserImageList(this));
    m_list->SetImageList(m_images->GetImageList(), wxIMAGE_LIST_SMALL);
  }
  LoadList(nullptr);
  if (m_images) m_images->SetThreadRunning(true);
}

// Rebuilds the icon indexes from the entries, so that m_imageIndex[i] belongs to m_items[i] again.
// Old requests and images are dropped first, since their indexes no longer apply. Without an image
// list each entry gets -1, which means no icon.
void CUserPanel::RequestIcons() {
  m_imageIndex.clear();
  if (m_images) {
    m_images->ClearQueue();
    m_images->RemoveAll();
  }
  for (const UserMenuItem& item : m_items)
    m_imageIndex.push_back(m_images ? m_images->RequestIcon(item.file, nullptr) : -1);
}

// The entry and its icon index are both added before the row count grows, so the new row has its
// data when it is drawn.
void CUserPanel::AppendItem(const UserMenuItem& item) {
  m_items.push_back(item);
  m_imageIndex.push_back(m_images ? m_images->RequestIcon(item.file, nullptr) : -1);
  SetRowCount(static_cast<long>(m_items.size()));
}

int CUserPanel::GetItemImage(long row) {
  return row >= 0 && row < static_cast<long>(m_imageIndex.size()) ? m_imageIndex[row] : -1;
}

long CUserPanel::FindImageRow(int image) const {
  for (size_t i = 0; i < m_imageIndex.size(); ++i)
    if (m_imageIndex[i] == image) return static_cast<long>(i);
  return -1;
}

wxString CUserPanel::GetEntryText(bool modified) {
  const wxString name = m_file.empty() ? wxString() : wxFileName(m_file).GetFullName();
  // The settings' own menu has no file to name: the plain mark shows a
  // change there.
  if (name.empty()) return CListPanel::GetEntryText(modified);
  // With the title T and the file "/a/menu", the text is "T [menu]", or "T [menu*]" when modified.
  return GetTitle() + " [" + name + (modified ? "*" : "") + "]";
}

bool CUserPanel::Show(bool show) {
  const bool result = CListPanel::Show(show);
  if (show && m_list && GetRowCount() > 0) {
    // A stored selection outside the list falls back to the first row: with 3 rows, 5 becomes 0.
    const long row = m_selection >= 0 && m_selection < GetRowCount() ? m_selection : 0;
    SelectRow(row);
    m_list->SetFocus();
  }
  return result;
}

// A menu file that cannot be read gives an empty list, and the result is true all the same. The
// selection is reset first, so that 0 remains if the loader sets none.
bool CUserPanel::LoadList(wxConfigBase* config) {
  m_items.clear();
  m_selection = 0;
  if (m_file.empty())
    LoadUserMenu(ModuleConfig(config), m_items, &m_selection);
  else if (!LoadUserMenuFile(m_file, m_items, &m_selection))
    m_items.clear();
  // The icon indexes are rebuilt before the row count is set, so that the two match the rows when
  // the list is drawn.
  RequestIcons();
  SetRowCount(static_cast<long>(m_items.size()));
  return true;
}

bool CUserPanel::SaveList(wxConfigBase* config) {
  // With no row selected, the selection loaded or set earlier is saved again.
  if (m_list && GetSelectedRow() >= 0) m_selection = static_cast<int>(GetSelectedRow());
  if (m_file.empty()) return SaveUserMenu(ModuleConfig(config), m_items, m_selection);
  return SaveUserMenuFile(m_file, m_items, m_selection);
}

wxString CUserPanel::GetCellText(long row, long) {
  if (row < 0 || row >= static_cast<long>(m_items.size())) return wxString();
  const UserMenuItem& item = m_items[row];
  // An entry without a title shows its program path instead.
  return item.name.empty() ? item.file : item.name;
}

void CUserPanel::AddProgram(const wxString& path, const wxString& title) {
  // A negative limit means no limit. At the limit the chosen program is ignored without a message.
  if (m_maxRows >= 0 && GetRowCount() >= m_maxRows) return;
  UserMenuItem item;
  item.file = path;
  item.name = title;
  AppendItem(item);
  SelectRow(static_cast<long>(m_items.size()) - 1);
  // This path does not go through AddItem, which reports success by its result, so the mark is set
  // here.
  SetModified(true);
}

bool CUserPanel::AddItem() {
  CUserItemDialog dialog;
  if (!dialog.Create(this)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  AppendItem(dialog.GetEditPanel()->m_item);
  return true;
}

// The dialog works on a copy of the entry, so Cancel leaves the list untouched. The copy must be
// in the panel before the transfer fills the fields.
bool CUserPanel::EditItem(long row) {
  if (row < 0 || row >= static_cast<long>(m_items.size())) return false;
  CUserItemDialog dialog;
  if (!dialog.Create(this)) return false;
  dialog.GetEditPanel()->m_item = m_items[row];
  dialog.GetEditPanel()->TransferDataToWindow();
  if (dialog.ShowModal() != wxID_OK) return false;
  // Compared before the entry is overwritten, as the old path is gone afterwards.
  const bool newFile = m_items[row].file != dialog.GetEditPanel()->m_item.file;
  m_items[row] = dialog.GetEditPanel()->m_item;
  // Another program shows its own icon.
  if (newFile && m_images && row < static_cast<long>(m_imageIndex.size()))
    m_imageIndex[row] = m_images->RequestIcon(m_items[row].file, nullptr);
  return true;
}

// Both lists lose the same row, or the icons below it would belong to the wrong entries.
void CUserPanel::RemoveItem(long row) {
  RemoveListEntry(m_items, row);
  RemoveListEntry(m_imageIndex, row);
}

bool CUserPanel::MoveItem(long row, int delta) {
  // An entry's icon moves with it.
  return MoveListEntry(m_items, row, delta) && MoveListEntry(m_imageIndex, row, delta);
}

// ---------------------------------------------------------------------------
// The user-menu dialog

namespace {

// An entry of a menu a folder brought with it: whatever its label says, it
// can run any program with any parameters. The user sees the whole command
// as it will run and agrees first; No is the answer Enter gives. Another
// user menu runs nothing and opens without a question (its own entries ask).
bool AgreedToRunFoldersEntry(wxWindow* parent, const wxString& menuFile, const UserMenuItem& item,
                             const UserMenuContext& context) {
  // The question shows the program and parameters after the context has been filled in, not the
  // raw template.
  const wxString program = FillUserMenuFile(item.file, context);
  // True here means that no question is needed, not that anything has run.
  if (program.empty() || IsUserMenuFile(program)) return true;
  wxString parameters;
  // A line that does not split runs nothing: the runner says so.
  if (!FillUserMenuParameters(item.parm, context, &parameters)) return true;
  const wxString none = _("(none)");
  const wxString text = wxString::Format(
      _("This entry comes from the user menu of the folder, not from your own menu:\n%s\n\n"
        "Program: %s\nParameters: %s\nWorking folder: %s\n\nRun it?"),
      menuFile, program, parameters.empty() ? none : parameters,
      item.folder.empty() ? none : item.folder);
  // Any answer other than Yes counts as a refusal.
  return ShowMessageBox(parent, wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, nullptr, wxString(),
                        text) == wxYES;
}

}  // namespace

CUserDialog::CUserDialog() : CListDialog(GetMessageText(81, true)) {}

bool CUserDialog::Create(wxWindow* parent, const wxString& file, const UserMenuContext& context) {
  // The page reads its entries when its list is bound: the file first.
  if (!CListDialog::Create(parent, wxString(), "config_user")) return false;
  SetIcon(wxArtProvider::GetIcon("folder_user", "wxART_OTHER_C"));
  CUserPanel* page = GetUserPage();
  if (!page) return false;
  page->m_file = file;
  page->m_context = context;
  page->m_editCommand = wxID_APPLY;
  // InitList chooses between the file and the configuration by m_file, so it has to follow the
  // assignment above.
  page->InitList();
  page->OnModified();
  Fit();
  return true;
}

// Runs the selected entry and closes the dialog only on success. With no valid row selected it
// does nothing.
void CUserDialog::Apply() {
  TransferDataFromWindow();
  CUserPanel* page = GetUserPage();
  const long row = page ? page->GetSelectedRow() : -1;
  if (row < 0 || row >= static_cast<long>(page->m_items.size())) return;
  // A copy, so that the entry agreed to and the entry run are the same even if the list changes
  // meanwhile.
  const UserMenuItem item = page->m_items[row];
  // No leaves the dialog open for another choice, nothing run.
  if (page->m_context.fromFolder &&
      !AgreedToRunFoldersEntry(this, page->m_file, item, page->m_context))
    return;
  // The new selection is kept with the list.
  page->SetSelection(static_cast<int>(row));
  bool ran;
  {
    wxBusyCursor busy;
    ran = Service<CToolServices>().RunUserMenuEntry(this, UserMenuFields(item), page->m_context);
  }
  // Another user menu has closed this dialog already; a run that failed
  // was told and leaves the dialog open for another choice.
  if (ran && IsModal()) EndModal(wxID_OK);
}

// Returns true only when an entry ran and the list was then saved. Leaving the dialog any other
// way saves nothing here. If the save fails, the user is told and the result is false, although
// the entry has already run.
bool ShowUserMenu(wxWindow* parent, const wxString& file, const UserMenuContext& context) {
  CUserDialog dialog;
  if (!dialog.Create(parent, file, context)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  CUserPanel* page = dialog.GetUserPage();
  // The null configuration makes SaveList use the module's when the page has no file of its own.
  if (page && page->SaveList(nullptr)) return true;
  wxMessageBox(GetStockText(25), wxTheApp->GetAppDisplayName(), wxOK | wxICON_ERROR, parent);
  return false;
}
