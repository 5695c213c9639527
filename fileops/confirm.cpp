/*
 * Puts the questions of a file operation to the user and turns the pressed button into a wxID code
 * and an answer mode. ShowConfirmDialog makes a CConfirmDialog on the stack, which loads its
 * CConfirmPanel from the XRC resource, fills one or two lists with the facts of the entries and
 * runs modally. The panel's buttons store the mode and end the dialog; mode and check box are read
 * before the dialog goes out of scope. For deletes (kind 4) OPT_CONFIRM_DELETE can answer in
 * advance, and a yes writes it back. Errors use a plain message box instead.
 */
#include "fileops/confirm.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/descriptions.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "filesystem/sh_info.h"
#include "helpers/imageutil.h"
#include "helpers/listhelpers.h"
#include "helpers/messagebox.h"
#include "fileops/xrcchild.h"

namespace {

// The facts of an entry: its name and folder, size and times.
void FillEntryFacts(wxListCtrl* list, uint32_t layout, const vfs_entry* entry,
                    const wxString& name) {
  // Name and folder are listed even without an entry; size and times need one.
  if (!list) return;
  wxArrayString lines;
  GetNameLocationLines(lines, name);
  if (entry) {
    // Size in both forms and times with seconds: two files that differ
    // little must be told apart.
    unsigned flags = SH_INFO_SIZE_SCALED | SH_INFO_SIZE_EXACT | SH_INFO_SECONDS;
    if (COptions* options = GetOptions()) {
      if (options->words[OPT_TIME_TODAY_YESTERDAY]) flags |= SH_INFO_RELATIVE;
      if (options->words[OPT_TIME_UTC]) flags |= SH_INFO_UTC;
    }
    GetFileInfoLines(lines, layout, *entry, flags);
  }
  list->ClearAll();
  FillListCtrlFromLines(list, lines, true, false);
  // At least 320 wide, and one row higher than the lines: columns of 150 and 200 give 362, and
  // five lines at a character height of 16 give 6 * 22 = 132.
  list->SetMinSize(wxSize(std::max(list->GetColumnWidth(0) + list->GetColumnWidth(1) + 12, 320),
                          static_cast<int>(lines.size() + 1) * (list->GetCharHeight() + 6)));
}

void FitBoxToLabel(wxWindow* panel, const char* boxName) {
  wxStaticBox* box = dynamic_cast<wxStaticBox*>(panel->FindWindow(boxName));
  if (!box) return;
  int width = box->GetTextExtent(box->GetLabel()).x + 20;
  // Only ever widens: a label 300 wide asks for 320, but a box with a minimum of 400 keeps it. The
  // height is left alone.
  if (box->GetMinSize().x < width) box->SetMinSize(wxSize(width, box->GetMinSize().y));
}

}  // namespace

// Needs the panel's controls loaded, and is meant for one call per panel, as each call binds the
// handlers again. For a single file OK takes the place of the Yes and No buttons.
void CConfirmPanel::SetupButtons(bool several) {
  for (int id : {wxID_NOTOALL, wxID_YESTOALL, wxID_YES, wxID_NO})
    if (wxWindow* button = FindWindow(id)) button->Show(several);
  if (wxWindow* older = FindWindow(XRCID("older"))) older->Show(several);
  if (wxWindow* ok = FindWindow(wxID_OK)) ok->Show(!several);
  if (wxWindow* focus = FindWindow(several ? wxID_YES : wxID_OK)) focus->SetFocus();
  if (wxStaticBitmap* icon = FindXrcChild<wxStaticBitmap>(this, "icon")) {
    // See-through by alpha: the toolkit leaks what it makes of a masked
    // picture (helpers/imageutil.h).
    wxBitmap question = wxArtProvider::GetBitmap(wxART_QUESTION, "wxART_OTHER_C");
    if (question.IsOk() && question.GetMask())
      question = MakeUnmaskedBitmap(question.ConvertToImage());
    icon->SetBitmap(question);
  }
  // OK is not bound here: wxDialog's own handling validates, transfers the data and ends with
  // wxID_OK, leaving the mode at 0.
  for (int id :
       {int(wxID_YES), int(wxID_NO), int(wxID_NOTOALL), int(wxID_YESTOALL), int(XRCID("older"))})
    Bind(wxEVT_BUTTON, &CConfirmPanel::OnButton, this, id);
}

// Code and mode together make the answer. Mode 2 means "all" for both sides, and the code tells
// which: wxID_NO with 2 skips all, wxID_OK with 2 accepts all. Plain Yes and No leave the mode as
// it is.
void CConfirmPanel::OnButton(wxCommandEvent& event) {
  wxDialog* dialog = dynamic_cast<wxDialog*>(wxGetTopLevelParent(this));
  if (!dialog) return;
  const int id = event.GetId();
  if (id == wxID_YES) {
    if (dialog->Validate() && dialog->TransferDataFromWindow()) dialog->EndModal(wxID_YES);
  } else if (id == wxID_NO) {
    dialog->EndModal(wxID_NO);
  } else if (id == wxID_NOTOALL) {
    m_mode = 2;
    dialog->EndModal(wxID_NO);
  } else if (id == wxID_YESTOALL) {
    m_mode = 2;
    if (dialog->Validate() && dialog->TransferDataFromWindow()) dialog->EndModal(wxID_OK);
  } else if (id == XRCID("older")) {
    m_mode = 1;
    dialog->EndModal(wxID_OK);
  }
}

bool CConfirmDialog::Create(wxWindow* parent, const ConfirmRequest& request) {
  if (!wxDialog::Create(parent, wxID_ANY, GetAppName(), wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"))
    return false;
  m_panel = new CConfirmPanel;
  // LoadPanel builds the window into the object given, so the panel has this class and its button
  // handlers. On failure the pointer is cleared after the delete, so that GetPanel cannot return a
  // freed panel.
  if (!wxXmlResource::Get()->LoadPanel(m_panel, this, "panel_confirm_progress")) {
    delete m_panel;
    m_panel = nullptr;
    return false;
  }
  m_panel->SetupButtons(request.several);
  wxCheckBox* always = FindXrcChild<wxCheckBox>(m_panel, "wxID_IGNORE");
  if (always) {
    always->Show(request.kind == 4);
    // Starts ticked because a delete question is only shown while confirmation is on, or when
    // there are no options.
    always->SetValue(true);
  }
  wxStaticText* text = FindXrcChild<wxStaticText>(m_panel, "static");
  wxListCtrl* list0 = FindXrcChild<wxListCtrl>(m_panel, "list0");
  wxListCtrl* list1 = FindXrcChild<wxListCtrl>(m_panel, "list1");
  wxStaticBox* box0 = dynamic_cast<wxStaticBox*>(m_panel->FindWindow("box0"));
  wxStaticBox* box1 = dynamic_cast<wxStaticBox*>(m_panel->FindWindow("box1"));
  // With an entryA two files are compared: the one already there goes into the first list, the one
  // being copied into the second. Without it there is one entry, and the question becomes the
  // label of its box.
  if (request.entryA) {
    if (text) text->SetLabel(request.question);
    FillEntryFacts(list0, request.layoutB, request.entryB, request.nameB);
    FillEntryFacts(list1, request.layoutA, request.entryA, request.nameA);
    if (list0 && list1) {
      // Both lists take the larger width so that they line up: 340 and 410 both become 410.
      int width = std::max(list0->GetMinSize().x, list1->GetMinSize().x);
      list0->SetMinSize(wxSize(width, list0->GetMinSize().y));
      list1->SetMinSize(wxSize(width, list1->GetMinSize().y));
    }
  } else {
    if (text) text->Hide();
    // SetupButtons may have shown this button for several files, but with one entry there is no
    // age to compare.
    if (wxWindow* older = m_panel->FindWindow(XRCID("older"))) older->Hide();
    FillEntryFacts(list0, request.layoutB, request.entryB, request.nameB);
    if (box0) box0->SetLabel(request.question);
    if (box1) box1->Hide();
    if (list1) list1->Hide();
  }
  // Done after the labels are set, since the question may be longer than the label from the
  // resource.
  FitBoxToLabel(m_panel, "box0");
  FitBoxToLabel(m_panel, "box1");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_panel, 1, wxEXPAND | wxALL, 5);
  // Comes last because the sizers leave hidden controls out of the size they compute.
  SetSizerAndFit(sizer);
  CentreOnParent();
  return true;
}

bool CConfirmDialog::GetAlwaysShow() const {
  wxCheckBox* always = m_panel ? FindXrcChild<wxCheckBox>(m_panel, "wxID_IGNORE") : nullptr;
  // A missing check box counts as ticked, so that its absence cannot switch the question off.
  return !always || always->GetValue();
}

int ShowConfirmDialog(wxWindow* window, const ConfirmRequest& request, int* mode) {
  COptions* options = GetOptions();
  // Returns without writing mode, so callers set it beforehand.
  if (request.kind == 4 && options && !options->words[OPT_CONFIRM_DELETE]) return wxID_YES;
  CConfirmDialog dialog;
  // A dialog that could not be made counts as Cancel: nothing is overwritten or deleted unasked.
  if (!dialog.Create(window, request)) return wxID_CANCEL;
  int code = dialog.ShowModal();
  if (mode) *mode = dialog.GetPanel()->GetAnswerMode();
  if (code == wxID_OK || code == wxID_YES) {
    // The check box is kept only with a yes; after No or Cancel the option stays as it was.
    if (request.kind == 4 && options) options->words[OPT_CONFIRM_DELETE] = dialog.GetAlwaysShow();
    return wxID_YES;
  }
  if (code == wxID_NO) return wxID_NO;
  return wxID_CANCEL;
}

bool AskFileErrorContinue(wxWindow* window, int errorIndex, const wxString& name, bool ask) {
  // The added "%s" takes either the "Continue ?" line or an empty string, so one format serves
  // both cases.
  wxString format = ::GetMessageText(errorIndex == 1 ? 339 : 320) + ".%s";
  wxString text =
      wxString::Format(format, name, ask ? wxString("\n") + _("Continue ?") : wxString());
  // The finished text goes through "%s", so a percent sign in a file name is not read as a format.
  int answer = MessageBoxPrintf(window, (ask ? wxOK | wxCANCEL : wxOK) | wxICON_ERROR, "%s", text);
  return answer == wxOK;
}
