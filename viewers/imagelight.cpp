/*
 * Adjusts brightness and contrast from two rows of controls, first as a preview and then as an
 * edit. A change in a row travels up to the dialog, which queues one Preview; Apply instead writes
 * to the entry's history. Both take their starting picture from GetBase and adjust a copy of it,
 * so repeated adjustments do not add up. Two pieces of state must stay in step: m_previewing with
 * m_beforePreview, and m_series with its base, result and entry.
 */
#include "viewers/imagelight.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/artprovider.h"
#include "core/messages.h"
#include "formats/imageops.h"
#include "viewers/imageviewer.h"

// ---- a row ----

bool CLightPanel::Attach(CLightValue* value) {
  // Call it after the panel was loaded, since the controls are looked up among its children. The
  // pointer is kept, so the value has to outlive the row.
  m_value = value;
  m_slider = dynamic_cast<wxSlider*>(FindWindow("slider"));
  m_number = dynamic_cast<wxSpinCtrl*>(FindWindow("edit"));
  if (!m_slider || !m_number) return false;
  SetSizerBoxLabel(this, GetMessageText(value->label));
  m_slider->Bind(wxEVT_SLIDER, &CLightPanel::OnSlider, this);
  m_number->Bind(wxEVT_SPINCTRL, &CLightPanel::OnNumber, this);
  // Text events are needed too, so that a number counts while it is being typed.
  m_number->Bind(wxEVT_TEXT, &CLightPanel::OnNumber, this);
  return true;
}

int CLightPanel::GetSliderValue() const { return m_slider ? m_slider->GetValue() : 0; }

void CLightPanel::ShowValue(int value) {
  if (m_slider) m_slider->SetValue(value);
  if (m_number) m_number->SetValue(value);
}

void CLightPanel::OnSlider(wxCommandEvent& event) {
  // Setting only a differing value keeps the two controls from answering each other without end.
  // Skip lets the event go on to the dialog, which queues the preview.
  if (m_number && m_number->GetValue() != m_slider->GetValue())
    m_number->SetValue(m_slider->GetValue());
  event.Skip();
}

void CLightPanel::OnNumber(wxCommandEvent& event) {
  // The number as typed so far; a text that is no number yet changes
  // nothing.
  long typed = 0;
  const wxString text = event.GetEventType() == wxEVT_TEXT ? event.GetString() : wxString();
  // A spin event, or an emptied text, takes the control's own value. For typed text, 250 becomes
  // 100, and a lone "-" leaves the slider where it is.
  int value = m_number->GetValue();
  if (!text.empty()) {
    if (!text.ToLong(&typed)) {
      event.Skip();
      return;
    }
    value = int(std::max(-100L, std::min(100L, typed)));
  }
  if (m_slider && m_slider->GetValue() != value) m_slider->SetValue(value);
  event.Skip();
}

// ---- the window ----

CLightDialog::CLightDialog() = default;

CLightDialog::~CLightDialog() {
  // The picture keeps nothing that was not applied.
  CancelPreview();
}

// The handlers are bound last, when rows and buttons exist. After false the window may be half
// made, and the caller has to destroy it, as ProcessViewerCommand does.
bool CLightDialog::Create(wxWindow* parent, const wxString& title, ImageViewer* viewer) {
  m_viewer = viewer;
  m_buttonFlags = wxAPPLY | wxCLOSE;
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER,
                        "dialog"))
    return false;
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);
  for (int i = 0; i < 2; ++i) {
    auto* row = new CLightPanel;
    if (!wxXmlResource::Get()->LoadPanel(row, this, "panel_light")) {
      delete row;
      return false;
    }
    if (!row->Attach(&m_values[i])) return false;
    // The second row has no top border, so the gap between the rows is 5 and not 10.
    sizer->Add(row, 1, wxEXPAND | (i == 0 ? wxALL : wxLEFT | wxRIGHT | wxBOTTOM), 5);
    m_rows[i] = row;
  }
  if (!CreateButtons()) return false;
  m_initialised = true;
  // Enter applies; Close (and Escape) ends.
  if (auto* apply = dynamic_cast<wxButton*>(FindWindow(wxID_APPLY))) apply->SetDefault();
  const wxIcon icon = MakeArtIconEx("light", "wxART_OTHER_C", wxSize(16, 16), false);
  if (icon.IsOk()) SetIcon(icon);
  Bind(wxEVT_INIT_DIALOG, &CLightDialog::OnInit, this);
  Bind(wxEVT_BUTTON, &CLightDialog::OnApply, this, wxID_APPLY);
  Bind(wxEVT_UPDATE_UI, &CLightDialog::OnApplyUpdate, this, wxID_APPLY);
  Bind(wxEVT_SLIDER, &CLightDialog::OnValueChanged, this);
  Bind(wxEVT_SPINCTRL, &CLightDialog::OnValueChanged, this);
  Bind(wxEVT_TEXT, &CLightDialog::OnValueChanged, this);
  viewer->Bind(wxEVT_DESTROY, &CLightDialog::OnViewerDestroyed, this);
  return true;
}

void CLightDialog::OnViewerDestroyed(wxWindowDestroyEvent& event) {
  event.Skip();
  // Destroy events of child windows travel up to the viewer as well; only the viewer's own counts.
  if (event.GetEventObject() != m_viewer) return;
  // Its picture and canvas are going: nothing of them is touched again.
  m_viewer = nullptr;
  m_previewing = false;
  m_beforePreview = wxImage();
  Destroy();
}

void CLightDialog::OnInit(wxInitDialogEvent& event) {
  // Beside the picture, at the right edge of the viewer's window, the
  // first time only: later the user's place is kept.
  if (!m_placed && GetParent()) {
    m_placed = true;
    CentreOnParent();
    const wxRect parent = GetParent()->GetScreenRect();
    // With a parent from x = 100, 800 wide, the right edge is 899, and a window 300 wide goes to
    // 599. A window wider than the parent starts at the parent's left edge.
    Move(std::max(parent.x, parent.GetRight() - GetSize().x), GetPosition().y);
  }
  event.Skip();
}

bool CLightDialog::Show(bool show) {
  // The checks on IsShown make a repeated call harmless: showing an open window again does not
  // reset rows the user has moved.
  if (show && !IsShown()) {
    for (int i = 0; i < 2; ++i)
      if (m_rows[i]) m_rows[i]->ShowValue(m_values[i].value);
  } else if (!show && IsShown()) {
    CancelPreview();
    EndSeries();
  }
  return CDialog::Show(show);
}

// The applied state stays in the history and m_values keep their numbers; only the way back to the
// series' start is dropped.
void CLightDialog::EndSeries() {
  m_series = false;
  m_seriesBase = wxImage();
  m_seriesResult = wxImage();
}

void CLightDialog::CancelPreview() {
  // Does nothing without a preview, so it can be called at any time. The document is not touched,
  // only the canvas.
  if (!m_previewing) return;
  m_previewing = false;
  if (m_viewer && m_viewer->GetCanvas() && m_beforePreview.IsOk())
    m_viewer->GetCanvas()->ShowImage(m_beforePreview);
  m_beforePreview = wxImage();
}

bool CLightDialog::GetBase(wxImage* image) {
  ImageDocument* document = m_viewer ? m_viewer->GetImageDocument() : nullptr;
  const size_t index = m_viewer ? m_viewer->GetCurrentIndex() : 0;
  if (!document || index >= document->GetEntryCount() || !document->LoadEntry(index)) return false;
  const ImageEntry& entry = document->GetEntry(index);
  if (!entry.IsLoaded()) return false;
  // Any other edit since (or another entry) made the series' result no
  // longer the picture: a new series starts from what is there now.
  if (m_series && (index != m_seriesEntry || !entry.Current().IsSameAs(m_seriesResult)))
    EndSeries();
  *image = m_series ? m_seriesBase : entry.Current();
  return image->IsOk();
}

void CLightDialog::Preview() {
  // Cleared before the early returns; otherwise one refused preview would block all later ones.
  m_previewQueued = false;
  if (!m_viewer || !IsShown() || !m_viewer->CanEdit() || !m_viewer->GetCanvas()) return;
  const int brightness = m_rows[0]->GetSliderValue();
  const int contrast = m_rows[1]->GetSliderValue();
  wxImage base;
  if (!GetBase(&base)) return;
  wxImage shown = base.Copy();
  if (!AdjustImageLight(shown, brightness, contrast)) return;
  ImageCanvas* canvas = m_viewer->GetCanvas();
  // Only the first preview records the canvas. A second one would record a picture already
  // adjusted.
  if (!m_previewing) m_beforePreview = canvas->GetImageSource();
  m_previewing = true;
  canvas->ShowImage(shown);
}

bool CLightDialog::Apply() {
  if (!m_viewer || !m_viewer->CanEdit() || !m_viewer->GetCanvas()) return false;
  for (int i = 0; i < 2; ++i) m_values[i].value = m_rows[i]->GetSliderValue();
  const int brightness = m_values[0].value, contrast = m_values[1].value;
  wxImage base;
  if (!GetBase(&base)) return false;
  ImageCanvas* canvas = m_viewer->GetCanvas();
  ImageDocument* document = m_viewer->GetImageDocument();
  const size_t index = m_viewer->GetCurrentIndex();
  // Within a series, zero and zero must go on, because they take back the last result.
  if (!m_series && brightness == 0 && contrast == 0) {
    // Nothing to change: no state of its own in the history.
    CancelPreview();
    return true;
  }
  wxImage result = base.Copy();
  {
    wxBusyCursor busy;
    if (!AdjustImageLight(result, brightness, contrast)) return false;
  }
  // The preview ends here without restoring the canvas; a later CancelPreview would otherwise put
  // the old picture over the applied one.
  m_previewing = false;
  m_beforePreview = wxImage();
  if (m_series) {
    // The series keeps one state: its last result takes the place of the
    // one before.
    ImageEntry& entry = document->GetEntry(index);
    // The state is replaced in place, so one Undo still leads to the picture before the series.
    entry.history[entry.position - 1] = result;
    canvas->ShowImage(result);
  } else {
    canvas->SetImage(result);
    m_series = true;
    m_seriesEntry = index;
    m_seriesBase = base;
  }
  // Read back from the entry, so that GetBase later compares with the very data the history holds.
  m_seriesResult = document->GetEntry(index).Current();
  document->Modify(true);
  return true;
}

void CLightDialog::OnApply(wxCommandEvent&) { Apply(); }

void CLightDialog::OnApplyUpdate(wxUpdateUIEvent& event) { event.Enable(true); }

void CLightDialog::OnValueChanged(wxCommandEvent& event) {
  event.Skip();
  // One preview for a burst of slider steps.
  if (m_previewQueued) return;
  // Ten slider steps before the queued call runs give one preview, which reads the values as they
  // are by then.
  m_previewQueued = true;
  CallAfter([this] { Preview(); });
}

// Events that are not menu commands leave a preview alone. For another command, false passes it on
// after the preview is taken back.
bool CLightDialog::ProcessViewerCommand(ImageViewer* viewer, CLightDialog*& dialog,
                                        wxCommandEvent& event) {
  if (event.GetEventType() != wxEVT_MENU) return false;
  if (event.GetId() != wxXmlResource::GetXRCID("filter_light")) {
    if (dialog) dialog->CancelPreview();
    return false;
  }
  if (!dialog) {
    if (!viewer->CanEdit()) return true;
    auto* made = new CLightDialog;
    wxWindow* parent = viewer->GetParent() ? viewer->GetParent() : viewer;
    if (!made->Create(wxGetTopLevelParent(parent), GetMessageText(38), viewer)) {
      // The caller's pointer stays null, so the next command tries again.
      made->Destroy();
      return true;
    }
    dialog = made;
  }
  dialog->Show(!dialog->IsShown());
  return true;
}

bool CLightDialog::ProcessViewerUpdate(ImageViewer* viewer, CLightDialog* dialog,
                                       wxUpdateUIEvent& event) {
  if (event.GetId() != wxXmlResource::GetXRCID("filter_light")) return false;
  // An open window keeps the command enabled even when the picture can no longer be edited, so
  // that the command can still close it.
  event.Enable(
      (viewer->CanEdit() && viewer->GetCanvas() && viewer->GetCanvas()->GetImageSource().IsOk()) ||
      (dialog && dialog->IsShown()));
  event.Check(dialog && dialog->IsShown());
  return true;
}
