/*
 * Runs the options dialog on a private copy of the options record. Create builds the page tree,
 * copies the live record into m_copy and loads the pages from it; InitDialog then clears the
 * modified marks, so that a mark stands for a change by the user. OK and Apply go through
 * TransferDataFromWindow, which first collects the input of all pages and then has
 * TransferFromPages store the marked ones in m_copy. That step also passes settings to the module,
 * writes the copy over the live record, notifies the panes and saves. The record given to Create
 * must outlive the dialog.
 */
#include "settings/setupdialog.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/artprovider.h"
#include "core/coreutils.h"
#include "core/favorites.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/shortcuts.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/vfs_fs.h"
#include "helpers/menuutil.h"
#include "helpers/messagebox.h"
#include "helpers/settingspage.h"
#include "settings/configpages.h"
#include "settings/favoritepanel.h"
#include "settings/ftpsites.h"
#include "settings/mountpanel.h"
#include "settings/userpanel.h"

// The value can be -1 after a dialog closed with no page selected, so InitDialog checks its range
// before using it.
int g_lastSetupPage = 0;

// ---------------------------------------------------------------------------
// CTreebook

CTreebook::CTreebook(wxWindow* parent) : wxTreebook(parent, wxID_ANY) {
  BuildMainAccelerators(m_accelerators, true, nullptr);
  Bind(wxEVT_TREEBOOK_PAGE_CHANGING, &CTreebook::OnPageChanging, this);
}

// The command is an XRC name: GetXRCID turns it into the numeric id by which the accelerator table
// is searched.
wxString CTreebook::GetKeyText(const wxString& command) const {
  const int index = FindAcceleratorEntry(m_accelerators, wxXmlResource::GetXRCID(command));
  return index < 0 ? wxString() : GetAcceleratorText(m_accelerators[index]);
}

// Pages that are not a CConfigPanel are left out, so an index into the result need not be a page
// index of the tree.
std::vector<CConfigPanel*> CTreebook::GetConfigPages() {
  std::vector<CConfigPanel*> pages;
  for (size_t i = 0; i < GetPageCount(); ++i)
    if (auto* page = dynamic_cast<CConfigPanel*>(GetPage(i))) pages.push_back(page);
  return pages;
}

// A text 100 pixels wide with an indent of 20 needs 100 + 20 + 24 = 144 pixels at the top level
// and 164 on a subpage. The widest entry sets the minimum width, measured with the mark even on
// unchanged pages, so the tree need not grow when a page is edited.
void CTreebook::FitTreeToEntries() {
  wxTreeCtrl* tree = GetTreeCtrl();
  if (!tree) return;
  // Room for the longest entry with the modified mark, indented by its level.
  int width = 0;
  const int indent = static_cast<int>(tree->GetIndent());
  for (size_t i = 0; i < GetPageCount(); ++i) {
    const int level = GetPageParent(i) == wxNOT_FOUND ? 1 : 2;
    const int text = tree->GetTextExtent(GetPageText(i) + " [*]").x;
    width = std::max(width, text + indent * level + 24);
  }
  tree->SetMinSize(wxSize(width, tree->GetMinSize().y));
  // Drops the cached best size, so that the next layout measures the tree with its new minimum
  // width.
  InvalidateBestSize();
}

void CTreebook::SetPagesModified(bool modified) {
  for (CConfigPanel* page : GetConfigPages()) page->SetModified(modified);
}

bool CTreebook::IsAnyPageModified() {
  for (CConfigPanel* page : GetConfigPages())
    if (page->IsModified()) return true;
  return false;
}

void CTreebook::OnPageChanging(wxBookCtrlEvent& event) {
  // The user leaves a page only with input the page accepts.
  const int old = event.GetOldSelection();
  // There is no old page to check on the first selection, when the index is wxNOT_FOUND.
  if (old != wxNOT_FOUND && static_cast<size_t>(old) < GetPageCount()) {
    wxWindow* page = GetPage(old);
    // Values are transferred only after validation succeeds. A refusal by either vetoes the
    // change, and the old page stays in view.
    if (page && (!page->Validate() || !page->TransferDataFromWindow())) {
      event.Veto();
      return;
    }
  }
  event.Skip();
}

// ---------------------------------------------------------------------------
// CSetupDialog

wxBEGIN_EVENT_TABLE(CSetupDialog, CDialog)
  EVT_UPDATE_UI(wxID_APPLY, CSetupDialog::OnUpdateApply)
wxEND_EVENT_TABLE()

CSetupDialog::CSetupDialog() { m_buttonFlags = wxOK | wxCANCEL | wxAPPLY; }

// The tree is a child window, which the base window destructor deletes later, so it can still be
// asked for its selection here.
CSetupDialog::~CSetupDialog() {
  if (m_treebook) g_lastSetupPage = m_treebook->GetSelection();
}

// Checks pages the user never opened as well. ChangeSelection sends no page-changing event, so the
// jump to the refusing page does not run OnPageChanging, which could veto it.
bool CSetupDialog::Validate() {
  if (!m_treebook) return CDialog::Validate();
  for (size_t i = 0; i < m_treebook->GetPageCount(); ++i) {
    wxWindow* page = m_treebook->GetPage(i);
    if (!page->Validate()) {
      m_treebook->ChangeSelection(i);
      return false;
    }
  }
  return true;
}

// The call stands before "&& ok", so that one failing page does not keep the later ones from being
// filled.
bool CSetupDialog::TransferDataToWindow() {
  if (!m_treebook) return CDialog::TransferDataToWindow();
  bool ok = true;
  for (size_t i = 0; i < m_treebook->GetPageCount(); ++i)
    ok = m_treebook->GetPage(i)->TransferDataToWindow() && ok;
  return ok;
}

bool CSetupDialog::TransferDataFromWindow() {
  if (!m_treebook) return CDialog::TransferDataFromWindow();
  // Every page's input is taken first; nothing is applied while one refuses.
  for (size_t i = 0; i < m_treebook->GetPageCount(); ++i) {
    if (!m_treebook->GetPage(i)->TransferDataFromWindow()) {
      m_treebook->ChangeSelection(i);
      return false;
    }
  }
  // With no page marked, the call succeeds without storing, notifying or saving anything.
  if (m_treebook->IsAnyPageModified()) TransferFromPages();
  return true;
}

void CSetupDialog::InitDialog() {
  CDialog::InitDialog();
  if (!m_treebook) return;
  // The marks are cleared after the base class has initialised the controls, so that filling them
  // does not count as a change and Apply starts disabled.
  m_treebook->SetPagesModified(false);
  // The tree's width must be set before the sizer computes the dialog's minimum size from it.
  m_treebook->FitTreeToEntries();
  if (wxSizer* sizer = GetSizer()) {
    sizer->SetSizeHints(this);
    Fit();
  }
  if (g_lastSetupPage >= 0 && static_cast<size_t>(g_lastSetupPage) < m_treebook->GetPageCount())
    m_treebook->SetSelection(g_lastSetupPage);
  if (wxTreeCtrl* tree = m_treebook->GetTreeCtrl()) tree->SetFocus();
}

// Evaluated afresh on each UI update, so the button follows the pages' marks without being told of
// a change.
void CSetupDialog::OnUpdateApply(wxUpdateUIEvent& event) {
  event.Enable(m_treebook && m_treebook->IsAnyPageModified());
}

// ---------------------------------------------------------------------------
// COrviskSetupDialog

void CopyOptionsRecord(COptions& to, const COptions& from) {
  if (&to != &from) to = from;
}

int COrviskSetupDialog::m_editorStyle = 1;

COrviskSetupDialog::COrviskSetupDialog() = default;

COrviskSetupDialog::~COrviskSetupDialog() = default;

// The options pointer is dereferenced here and kept for writing back later, so it must not be
// null. The copy is made before TransferToPages, which reads only the copy and never the live
// record.
bool COrviskSetupDialog::Create(wxWindow* parent, COptions* options, wxFrame* frame) {
  if (!BuildSetupPages(parent, GetMessageText(60))) return false;
  m_frame = frame;
  CopyOptionsRecord(m_copy, *options);
  m_live = options;
  if (m_treebook) TransferToPages();
  return true;
}

// Each page is constructed first and gets its window in a second step. All pages, subpages
// included, are child windows of the tree, which therefore owns them; the members are plain
// pointers for access.
bool COrviskSetupDialog::BuildSetupPages(wxWindow* parent, const wxString& title) {
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER,
                        "dialog"))
    return false;
  SetIcon(wxArtProvider::GetIcon("wxART_PREFERENCES", wxART_OTHER));
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  m_treebook = new CTreebook(this);

  // A page whose resource fails to load stays empty; the build goes on.
  m_general = new CConfig0;
  // The qualified call bypasses the page's own Create and makes a bare panel. Without a window the
  // page could not be added to the tree, and the later calls through its pointer need one.
  if (!m_general->Create(m_treebook)) m_general->wxPanel::Create(m_treebook);
  m_display = new CConfig1;
  if (!m_display->Create(m_treebook)) m_display->wxPanel::Create(m_treebook);
  m_viewers = new CConfig2;
  if (!m_viewers->Create(m_treebook)) m_viewers->wxPanel::Create(m_treebook);
  m_editor = new CConfig3;
  if (!m_editor->Create(m_treebook)) m_editor->wxPanel::Create(m_treebook);
  m_advanced = new CConfig4;
  if (!m_advanced->Create(m_treebook)) m_advanced->wxPanel::Create(m_treebook);
  m_tools = new CConfig5;
  if (!m_tools->Create(m_treebook)) m_tools->wxPanel::Create(m_treebook);
  m_favorites = new CFavoritePanel;
  if (!CFavoritePanel::LoadPage(m_favorites, m_treebook)) m_favorites->wxPanel::Create(m_treebook);
  m_ftp = new CFtpPanel;
  if (!CFtpPanel::LoadPage(m_ftp, m_treebook)) m_ftp->wxPanel::Create(m_treebook);
  m_userMenu = new CUserPanel;
  if (!CUserPanel::LoadPage(m_userMenu, m_treebook)) m_userMenu->wxPanel::Create(m_treebook);
  m_mount = new CMountPanel;
  // The mount page gets the address of the private copy before it loads. Create fills that copy
  // only after all pages are built.
  m_mount->m_options = &m_copy;
  if (!CMountPanel::LoadPage(m_mount, m_treebook)) m_mount->wxPanel::Create(m_treebook);

  m_display->m_fontsPage = new CConfig_Font;
  if (!m_display->m_fontsPage->Create(m_treebook))
    m_display->m_fontsPage->wxPanel::Create(m_treebook);
  m_display->m_coloursPage = new CConfig_Color;
  if (!m_display->m_coloursPage->Create(m_treebook))
    m_display->m_coloursPage->wxPanel::Create(m_treebook);
  if (wxWindow* columns = m_display->FindWindow("col_setup")) columns->Hide();

  // The order of these calls must match the SETUP_PAGE_ values. AddSubPage attaches to the last
  // top-level page, so fonts and colours have to follow the display page directly, and the tools
  // page the advanced one.
  m_treebook->AddPage(m_general, m_general->GetTitle());
  m_treebook->AddPage(m_display, m_display->GetTitle());
  m_treebook->AddSubPage(m_display->m_fontsPage, m_display->m_fontsPage->GetTitle());
  m_treebook->AddSubPage(m_display->m_coloursPage, m_display->m_coloursPage->GetTitle());
  m_treebook->AddPage(m_viewers, m_viewers->GetTitle());
  m_treebook->AddPage(m_editor, m_editor->GetTitle());
  m_treebook->AddPage(m_advanced, m_advanced->GetTitle());
  m_treebook->AddSubPage(m_tools, m_tools->GetTitle());
  // The tools page has just been added as the eighth, so the index is 8 - 1 = 7, equal to
  // SETUP_PAGE_TOOLS.
  m_advanced->m_toolsPage = static_cast<int>(m_treebook->GetPageCount()) - 1;
  m_treebook->AddPage(m_favorites, m_favorites->GetTitle());
  m_treebook->AddPage(m_ftp, m_ftp->GetTitle());
  m_treebook->AddPage(m_userMenu, m_userMenu->GetTitle());
  m_treebook->AddPage(m_mount, m_mount->GetTitle());

  ExpandAllTreeItems(m_treebook->GetTreeCtrl());
  m_tools->SetTitle(GetMessageText(218));
  SetSizerWithChild(this, m_treebook, true, 5);
  return true;
}

// Settings kept outside the record, such as the path separator, the hot key and the store kind,
// are passed beside the copy. Without a module the advanced page gets an empty hot key, the INI
// store and a stream value of 0.
void COrviskSetupDialog::TransferToPages() {
  wxOrviskModule* module = GetModule();
  m_general->Load(m_copy, GetPathSeparatorOption());
  m_display->m_fontsPage->Load(m_copy);
  m_display->Load(m_copy);
  m_viewers->Load(m_copy, m_editorStyle);
  m_display->m_coloursPage->Load(m_copy);
  m_editor->Load(m_copy);
  m_advanced->Load(m_copy, module ? module->GetHotKey() : HotKeyRecord(),
                   module ? module->GetStoreMode() : CONFIG_STORE_INI,
                   module ? module->GetPacker7zStream() : 0);
  m_tools->Load(m_copy);
  // The FTP sites are read when their page is first shown: that is when
  // the master password may be asked for.
  m_favorites->InitList();
  m_ftp->InitList();
  // The settings' own user menu, not a file's.
  m_userMenu->InitList();
  // The mount list is read when its page is first shown, so that its drives
  // are those of that moment.
  m_mount->InitList();
}

void COrviskSetupDialog::InitDialog() {
  // The base class sizes the dialog first; column widths fitted before that would be based on the
  // wrong list width.
  CSetupDialog::InitDialog();
  m_favorites->FitColumns();
  m_ftp->FitColumns();
  m_userMenu->FitColumns();
  m_mount->FitColumns();
}

void COrviskSetupDialog::TransferFromPages() {
  wxOrviskModule* module = GetModule();
  bool separatorChanged = false;
  // These four values are taken before any page stores its changes. The end of the method compares
  // them with the new state to decide on reloading plug-ins and switching the store.
  const int storeKind = module ? module->GetStoreMode() : CONFIG_STORE_INI;
  const bool packerPlugins = GetEnabledDriver(VFS_ROW_WCX) != nullptr;
  const int lister = m_copy.viewerEnable[VIEWER_WLX];
  const int content = m_copy.Word(OPT_WDX);

  if (m_general->IsModified()) {
    m_general->Store(m_copy);
    // The separator lives both in the record and in a global option, and both are set. Telling the
    // favourites waits until the live record holds the new value.
    if (m_general->m_separator != GetPathSeparatorOption()) {
      m_copy.separator = m_general->m_separator;
      SetPathSeparatorOption(m_general->m_separator);
      separatorChanged = true;
    }
    ApplyStartupChoice(m_general->m_startupMode, this);
  }
  if (m_display->IsModified()) {
    m_display->Store(m_copy);
    SetArtHostIcons(m_copy.Word(OPT_HOST_ICONS) != 0);
  }
  if (m_viewers->IsModified()) m_viewers->Store(m_copy, m_editorStyle);
  // A font colour edited on the fonts page is overwritten by the colours
  // page's copy when both pages changed: the colours step runs later.
  if (m_display->m_fontsPage->IsModified()) m_display->m_fontsPage->Store(m_copy, m_live);
  if (m_display->m_coloursPage->IsModified()) m_display->m_coloursPage->Store(m_copy);
  if (m_editor->IsModified()) m_editor->Store(m_copy);
  int newStoreKind = storeKind;
  if (m_advanced->IsModified()) {
    int stream = module ? module->GetPacker7zStream() : 0;
    m_advanced->Store(m_copy, stream);
    if (module) {
      module->SetPacker7zStream(stream);
      // This is a reference to the module's own record, so assigning to it below changes the
      // module's hot key.
      HotKeyRecord& current = module->GetHotKey();
      const HotKeyRecord& chosen = m_advanced->m_hotKey;
      if (chosen.modifiers != current.modifiers || chosen.keyCode != current.keyCode ||
          chosen.commandId != current.commandId || chosen.reserved != current.reserved) {
        wxWindow* main = module->GetFrameWindow();
        // The old key is released while the module's record still describes it; only then is the
        // record overwritten and the new key registered. With no main window the choice is stored
        // but not registered.
        if (main && module->GetHotKeyRegistered()) module->RegisterHotKey(main, false);
        current = chosen;
        // Wayland offers no global key grab: say so rather than fail quietly.
        if (main && !module->RegisterHotKey(main, true))
          wxMessageBox("The tray hot key could not be registered on this display.", GetAppName(),
                       wxOK | wxICON_WARNING, this);
      }
    }
    newStoreKind = m_advanced->m_storeKind;
  }
  // The external tools page's entries win over the viewers' and the text
  // editor's, which edit two of them too: its step runs later.
  if (m_tools->IsModified()) m_tools->Store(m_copy);
  // These four lists are not part of the options record, so each changed page saves its own. The
  // last three write to the module's configuration and need a module.
  if (m_favorites->IsModified()) m_favorites->SaveList(nullptr);
  if (m_ftp->IsModified() && module) m_ftp->SaveList(module->GetConfig());
  if (m_userMenu->IsModified() && module) m_userMenu->SaveList(module->GetConfig());
  if (m_mount->IsModified() && module) m_mount->SaveList(module->GetConfig());

  // The live record is replaced before the notifications go out, so that a listener reading it
  // finds the new values.
  CopyOptionsRecord(*m_live, m_copy);
  if (module) {
    module->NotifyOptionsChanged();
    module->GetTwoPanesList().Broadcast(MODULE_NOTIFY_OPTIONS_CHANGED, 0, 0);
  }
  // Apply leaves the dialog open: with the marks cleared, its button is disabled again and a
  // following OK does not apply the same changes twice.
  m_treebook->SetPagesModified(false);
  if (separatorChanged) {
    if (CFavorites* favorites = CFavorites::Get()) favorites->SetPathSeparators(m_copy.separator);
    if (module) module->GetTwoPanesList().Broadcast(FAVORITES_CHANGED_CODE, 0, 0);
  }
  // For the packer plug-ins only the change between some driver and none counts. If the lister
  // value goes from 0 to 1, for example, the comparison differs and both calls run.
  if (module && (m_copy.viewerEnable[VIEWER_WLX] != lister || m_copy.Word(OPT_WDX) != content ||
                 (GetEnabledDriver(VFS_ROW_WCX) != nullptr) != packerPlugins)) {
    module->LoadPlugins(false);
    module->LoadPlugins(true);
  }
  if (module) module->SaveOptions(module->GetConfig());
  // The switch comes last, after the lists and options have been saved through the configuration
  // in use until now.
  if (module && newStoreKind != storeKind) module->SwitchConfigStore(newStoreKind);
}

// Does nothing when there is no options record. The dialog lives on the stack, and its destructor
// remembers the last page on return.
void OpenOptionsDialog(wxWindow* parent, wxFrame* frame) {
  COptions* options = GetOptions();
  if (!options) return;
  COrviskSetupDialog dialog;
  bool created;
  {
    // The inner scope ends the busy cursor once the pages are built, before the modal loop starts.
    wxBusyCursor busy;
    created = dialog.Create(parent, options, frame);
  }
  if (created) dialog.ShowModal();
}
