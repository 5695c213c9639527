#include "settings/setupdialog.h"

#include <wx/artprov.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/artprovider.h"
#include "core/favorites.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/shortcuts.h"
#include "helpers/menuutil.h"
#include "helpers/messagebox.h"
#include "helpers/settingspage.h"
#include "settings/configpages.h"

int g_lastSetupPage = 0;

// ---------------------------------------------------------------------------
// CTreebook

CTreebook::CTreebook(wxWindow* parent) : wxTreebook(parent, wxID_ANY) {
  BuildMainAccelerators(m_accelerators, true, nullptr);
  Bind(wxEVT_TREEBOOK_PAGE_CHANGING, &CTreebook::OnPageChanging, this);
}

wxString CTreebook::GetKeyText(const wxString& command) const {
  const int index = FindAcceleratorEntry(m_accelerators, wxXmlResource::GetXRCID(command));
  return index < 0 ? wxString() : GetAcceleratorText(m_accelerators[index]);
}

std::vector<CConfigPanel*> CTreebook::GetConfigPages() {
  std::vector<CConfigPanel*> pages;
  for (size_t i = 0; i < GetPageCount(); ++i)
    if (auto* page = dynamic_cast<CConfigPanel*>(GetPage(i))) pages.push_back(page);
  return pages;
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
  if (old != wxNOT_FOUND && static_cast<size_t>(old) < GetPageCount()) {
    wxWindow* page = GetPage(old);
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

CSetupDialog::~CSetupDialog() {
  if (m_treebook) g_lastSetupPage = m_treebook->GetSelection();
}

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
  if (m_treebook->IsAnyPageModified()) TransferFromPages();
  return true;
}

void CSetupDialog::InitDialog() {
  CDialog::InitDialog();
  if (!m_treebook) return;
  m_treebook->SetPagesModified(false);
  if (g_lastSetupPage >= 0 && static_cast<size_t>(g_lastSetupPage) < m_treebook->GetPageCount())
    m_treebook->SetSelection(g_lastSetupPage);
  if (wxTreeCtrl* tree = m_treebook->GetTreeCtrl()) tree->SetFocus();
}

void CSetupDialog::OnUpdateApply(wxUpdateUIEvent& event) {
  event.Enable(m_treebook && m_treebook->IsAnyPageModified());
}

// ---------------------------------------------------------------------------
// COrviskSetupDialog

void CopyOptionsRecord(COptions& to, const COptions& from) {
  if (&to != &from) to = from;
}

COrviskSetupDialog::COrviskSetupDialog() = default;

COrviskSetupDialog::~COrviskSetupDialog() = default;

bool COrviskSetupDialog::Create(wxWindow* parent, COptions* options, wxFrame* frame) {
  if (!BuildSetupPages(parent, GetMessageText(60))) return false;
  m_frame = frame;
  CopyOptionsRecord(m_copy, *options);
  m_live = options;
  if (m_treebook) TransferToPages();
  return true;
}

bool COrviskSetupDialog::BuildSetupPages(wxWindow* parent, const wxString& title) {
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                            wxRESIZE_BORDER,
                        "dialog"))
    return false;
  SetIcon(wxArtProvider::GetIcon("wxART_PREFERENCES", wxART_OTHER));
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  m_treebook = new CTreebook(this);

  // A page whose resource fails to load stays empty; the build goes on.
  m_general = new CConfig0;
  if (!m_general->Create(m_treebook)) m_general->wxPanel::Create(m_treebook);
  m_display = new CConfig1;
  if (!m_display->Create(m_treebook)) m_display->wxPanel::Create(m_treebook);

  if (wxWindow* columns = m_display->FindWindow("col_setup")) columns->Hide();

  m_treebook->AddPage(m_general, m_general->GetTitle());
  m_treebook->AddPage(m_display, m_display->GetTitle());

  ExpandAllTreeItems(m_treebook->GetTreeCtrl());
  SetSizerWithChild(this, m_treebook, true, 5);
  return true;
}

void COrviskSetupDialog::TransferToPages() {
  m_general->Load(m_copy, GetPathSeparatorOption());
  m_display->Load(m_copy);
}

void COrviskSetupDialog::InitDialog() { CSetupDialog::InitDialog(); }

void COrviskSetupDialog::TransferFromPages() {
  wxOrviskModule* module = GetModule();
  bool separatorChanged = false;

  if (m_general->IsModified()) {
    m_general->Store(m_copy);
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

  CopyOptionsRecord(*m_live, m_copy);
  if (module) {
    module->NotifyOptionsChanged();
    module->GetTwoPanesList().Broadcast(MODULE_NOTIFY_OPTIONS_CHANGED, 0, 0);
  }
  m_treebook->SetPagesModified(false);
  if (separatorChanged) {
    if (CFavorites* favorites = CFavorites::Get()) favorites->SetPathSeparators(m_copy.separator);
    if (module) module->GetTwoPanesList().Broadcast(FAVORITES_CHANGED_CODE, 0, 0);
  }
  if (module) module->SaveOptions(module->GetConfig());
}

void OpenOptionsDialog(wxWindow* parent, wxFrame* frame) {
  COptions* options = GetOptions();
  if (!options) return;
  COrviskSetupDialog dialog;
  bool created;
  {
    wxBusyCursor busy;
    created = dialog.Create(parent, options, frame);
  }
  if (created) dialog.ShowModal();
}
