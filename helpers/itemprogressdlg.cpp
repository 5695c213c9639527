/*
 * Adds rows for the current item to a generic progress dialog, whose own message, gauge and time
 * rows stand for the whole operation. The rows are built in MakeProgressItems, where each class
 * first lets its base fill the sizers and then inserts into them. Without a message or time sizer
 * the matching pointers stay null, so the later methods test them before use. UpdateItemAndTotal
 * then feeds both gauges while the work goes on, and ShowProgressRows switches the item, path and
 * speed rows.
 */
#include "helpers/itemprogressdlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "filesystem/sh_format.h"
#include "helpers/paintedgauge.h"
#include "helpers/winutil.h"

int GetDialogSpacing(wxWindow* window) { return 2 * window->ConvertDialogToPixels(wxSize(2, 0)).x; }

void ShowTransferSpeed(uint64_t bytesPerSecond, wxStaticText* text) {
  if (!text) return;
  wxString label = "-";
  if (bytesPerSecond != 0) {
    wchar_t size[80];
    sh_format_size(bytesPerSecond, size, 80, 5, 1);
    label = wxString::Format("%s/%s", wxString(size), _("sec"));
  }
  SetLabelIfChanged(text, label);
}

bool ConfirmCancel(wxWindow* dialog, const wxString& caption) {
  // Yes, which confirms the cancel, gives false, so true must not be read as permission to stop.
  return wxMessageBox(_("Do you really want to cancel ?"), caption, wxYES_NO | wxICON_QUESTION,
                      dialog) == wxNO;
}

// ---- wxProgressDialogEx ----------------------------------------------------

wxProgressDialogEx::wxProgressDialogEx() {
  SetWindowStyle(wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER);
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
}

bool wxProgressDialogEx::Create(wxWindow* parent, const ProgressDialogParams& params) {
  return pvx::wxGenericProgressDialog::Create(params.title, params.message, params.maximum, parent,
                                              params.style);
}

void wxProgressDialogEx::MakeProgressItems() {
  if (HasProgressItems()) return;
  pvx::wxGenericProgressDialog::MakeProgressItems();
  // With fewer than two items the message and gauge pointers stay null, which
  // CProgressDialog::MakeProgressItems allows for.
  if (m_messageSizer && m_messageSizer->GetItemCount() >= 2) {
    wxSizerItem* message = m_messageSizer->GetItem(static_cast<size_t>(0));
    m_messageWindow = message->GetWindow();
    m_gaugeWindow = m_messageSizer->GetItem(1)->GetWindow();
    // Without its bottom flag the message keeps no gap below it, whatever border width is set on
    // the item later.
    message->SetFlag(message->GetFlag() & ~wxBOTTOM);
  }
}

// ---- CProgressDialog -------------------------------------------------------

wxBEGIN_EVENT_TABLE(CProgressDialog, wxProgressDialogEx)
  EVT_BUTTON(wxID_CANCEL, CProgressDialog::OnCancelButton)
wxEND_EVENT_TABLE()

void CProgressDialog::OnCancelButton(wxCommandEvent& event) {
  // The base dialog and the file-operation dialogs handle it.
  event.Skip();
}

wxSizer* CProgressDialog::CreateButtonSizer(long flags) {
  wxStaticLine* line = new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize,
                                        wxLI_HORIZONTAL, "staticLine");
  // The line enters the dialog's sizer before the button sizer is even made, so the buttons added
  // afterwards end up below it.
  if (GetSizer()) GetSizer()->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT, 2 * GetDialogSpacing(this));
  return wxProgressDialogEx::CreateButtonSizer(flags);
}

bool CProgressDialog::Create(wxWindow* parent, const ProgressDialogParams& params) {
  return wxProgressDialogEx::Create(parent, params);
}

void CProgressDialog::MakeProgressItems() {
  if (HasProgressItems()) return;
  wxProgressDialogEx::MakeProgressItems();
  // Dialog units depend on a window's font, so the spacing is measured on the abort button when
  // there is one.
  int s = GetDialogSpacing(m_abort ? static_cast<wxWindow*>(m_abort) : this);
  if (m_messageSizer) {
    for (wxWindow* window : {m_gaugeWindow, m_messageWindow}) {
      if (!window) continue;
      if (wxSizerItem* item = m_messageSizer->GetItem(window)) item->SetBorder(s);
    }
    m_itemGauge = new CPaintedGauge(this, wxID_ANY, m_maximum, wxDefaultPosition,
                                    m_gauge ? m_gauge->GetSize() : wxDefaultSize,
                                    m_gauge ? m_gauge->GetWindowStyle() : 0, "gauge");
    m_itemGauge->SetValue(0);
    // The inserts build the order from the bottom up. From message, gauge this makes item gauge,
    // message, gauge; the path grid at 0 then goes on top, and the caption at 1 slips between grid
    // and item gauge.
    m_messageSizer->Insert(0, m_itemGauge, 0, wxEXPAND | wxALL, s);

    m_pathGrid = new wxFlexGridSizer(0, 2, s, s);
    m_pathGrid->AddGrowableCol(1);
    m_pathLabel = new wxStaticText(this, wxID_ANY, wxString());
    // Without automatic resizing a long path cannot change the control's width each time the text
    // is set.
    m_pathValue = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxST_NO_AUTORESIZE | wxBORDER_STATIC);
    m_pathGrid->Add(m_pathLabel, 0, wxEXPAND);
    m_pathGrid->Add(m_pathValue, 0, wxEXPAND);
    m_messageSizer->Insert(0, m_pathGrid, 0, wxEXPAND | wxLEFT | wxRIGHT, s);

    m_caption = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 "staticText");
    m_messageSizer->Insert(1, m_caption, 0, wxEXPAND | wxTOP | wxLEFT, s);
  }
  if (m_timeSizer) {
    m_speedLabel = new wxStaticText(this, wxID_ANY, wxString::Format("%s:", _("Speed")));
    m_speedValue = new wxStaticText(this, wxID_ANY, _("unknown"));
    // The speed texts must stay at positions 0 and 1 of the time sizer, because ShowProgressRows
    // hides them by these indexes.
    m_timeSizer->Insert(0, m_speedLabel, 1, wxALIGN_RIGHT);
    m_timeSizer->Insert(1, m_speedValue, 1);
  }
  // Both gauges carry their percentage.
  if (m_itemGauge) m_itemGauge->SetPercentText(true);
  if (m_gauge) m_gauge->SetPercentText(true);
}

bool CProgressDialog::UpdateItemAndTotal(int itemValue, int totalValue, const wxString& message,
                                         const wxString& path) {
  bool result = true;
  if (m_itemGauge) {
    // A value past the end is cut to the range: 120 on a gauge of 100 shows 100.
    m_itemGauge->SetValue(std::min(itemValue, m_itemGauge->GetRange()));
    result = Update(totalValue, message, nullptr);
  }
  // An empty path leaves the previous one on display.
  if (m_pathValue && !path.empty()) SetLabelIfChanged(m_pathValue, path);
  return result;
}

void CProgressDialog::ShowProgressRows(const wxString& pathLabel, const wxString& caption,
                                       bool showItem, bool showPath) {
  if (!m_messageSizer) return;
  if (showPath) {
    ShowTransferSpeed(m_lastSpeed, m_speedValue);
  } else if (m_timeSizer && m_timeSizer->GetItemCount() >= 2) {
    // The cast is needed because a plain 0 could also mean a null window or sizer pointer and make
    // the overload ambiguous.
    m_timeSizer->Show(static_cast<size_t>(0), false);
    m_timeSizer->Show(1, false);
  }
  if (m_itemGauge) m_itemGauge->Show(showItem);
  if (m_caption) m_caption->Show(showItem);
  if (m_pathValue) m_pathValue->Show(showPath);
  if (m_pathLabel) m_pathLabel->Show(showPath);
  if (m_pathLabel) m_pathLabel->SetLabel(pathLabel);
  if (m_caption) m_caption->SetLabel(caption);
  m_speedStart = Now();
  // Comes last, since rows just shown, hidden or given other texts change the space the sizers
  // must share out.
  Layout();
}
