/*
 * Buttons that open the colour, font, file and folder dialogs and report the choice with the
 * toolkit's own picker events, plus a text control that lets its parent draw it. Each button keeps
 * its last choice, opens the dialog with it, and on OK stores the new one before sending the
 * event, so a handler already sees it. The file and folder buttons also read and write a companion
 * text or combo box.
 */
#include "helpers/pickers.h"

#include <wx/clrpicker.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/fontpicker.h>
#include <wx/textctrl.h>

#include "helpers/drawtext.h"
#include "helpers/drawutil.h"
#include "helpers/stocktext.h"
#include "helpers/winutil.h"

void InitBrowseButton(wxButton* button, wxWindow* companion) {
  // A label that is already set is kept. The dots go in before the fitting, so that it works on
  // the final label.
  if (button->GetLabel().empty()) button->SetLabel("...");
  FitButtonToLabel(button, companion);
}

namespace {

// The given window wins, then the text control, then the combo box. The result is null when there
// is none of them.
wxWindow* PickCompanion(wxWindow* given, wxTextCtrl* text, wxComboBox* combo) {
  if (given) return given;
  if (text) return text;
  return combo;
}

// The path in the companion (text control first), or the stored one.
wxString ReadCompanion(wxTextCtrl* text, wxComboBox* combo, const wxString& path) {
  if (text) return text->GetValue();
  if (combo) return combo->GetValue();
  return path;
}

// Only one control is written, in the same order of preference as when reading. SetValue on a text
// control sends a text event, so its handlers run before the picker event goes out.
void WriteCompanion(wxTextCtrl* text, wxComboBox* combo, const wxString& path) {
  if (text) {
    text->SetValue(path);
  } else if (combo) {
    combo->SetValue(path);
  }
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(wxColourPickerButton, wxButton);

// The handler is bound in the constructor because the dynamic class is made by it first and
// created as a window later.
wxColourPickerButton::wxColourPickerButton() : m_title(GetStockText(16)) {
  m_colourData.SetChooseFull(true);
  Bind(wxEVT_BUTTON, &wxColourPickerButton::OnClick, this);
}

// OnClick stores a new choice without calling this, so the button's background and tool tip stay
// as they were unless a handler of the event updates them.
void wxColourPickerButton::SetColour(const wxColour& colour, bool setBackground, bool setToolTip) {
  m_colourData.SetColour(colour);
  if (setBackground) SetBackgroundColour(colour);
  if (setToolTip) SetToolTip(colour.GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX));
}

void wxColourPickerButton::OnClick(wxCommandEvent&) {
  wxColourDialog dialog(GetParent(), &m_colourData);
  if (!m_title.empty()) dialog.SetTitle(m_title);
  // Cancelling leaves the stored colour as it was and sends no event.
  if (dialog.ShowModal() != wxID_OK) return;
  m_colourData = dialog.GetColourData();
  wxColourPickerEvent event(this, GetId(), m_colourData.GetColour());
  GetEventHandler()->ProcessEvent(event);
}

wxIMPLEMENT_DYNAMIC_CLASS(wxFontPickerButton, wxButton);

wxFontPickerButton::wxFontPickerButton() : m_title(GetStockText(17)) {
  Bind(wxEVT_BUTTON, &wxFontPickerButton::OnClick, this);
}

void wxFontPickerButton::OnClick(wxCommandEvent&) {
  wxFontDialog dialog(GetParent(), m_fontData);
  if (!m_title.empty()) dialog.SetTitle(m_title);
  if (dialog.ShowModal() != wxID_OK) return;
  // The whole font data is kept, not just the font, so the next dialog opens with the other
  // settings as well.
  m_fontData = dialog.GetFontData();
  wxFontPickerEvent event(this, GetId(), m_fontData.GetChosenFont());
  GetEventHandler()->ProcessEvent(event);
}

wxIMPLEMENT_DYNAMIC_CLASS(wxFilePickerButton, wxButton);

wxFilePickerButton::wxFilePickerButton() { Bind(wxEVT_BUTTON, &wxFilePickerButton::OnClick, this); }

// The leading :: in the call selects the free function; without it the name would mean this
// method.
void wxFilePickerButton::InitBrowseButton(wxWindow* companion) {
  ::InitBrowseButton(this, PickCompanion(companion, m_text, m_combo));
}

void wxFilePickerButton::OnClick(wxCommandEvent&) {
  // A path typed into the companion since the last click takes precedence over the stored one. It
  // stays in m_path even if the dialog is then cancelled.
  m_path = ReadCompanion(m_text, m_combo, m_path);
  wxString title = m_title;
  if (title.empty())
    title =
        GetStockMenuLabel(HasFlag(wxFLP_SAVE) ? wxID_SAVEAS : wxID_OPEN, STOCK_LABEL_NO_ELLIPSIS);
  // The picker flags and the dialog flags are separate sets with different values, so they are
  // carried over one by one.
  long style = 0;
  if (m_fileStyle & wxFLP_OPEN) style |= wxFD_OPEN;
  if (m_fileStyle & wxFLP_SAVE) style |= wxFD_SAVE;
  if (m_fileStyle & wxFLP_OVERWRITE_PROMPT) style |= wxFD_OVERWRITE_PROMPT;
  if (m_fileStyle & wxFLP_FILE_MUST_EXIST) style |= wxFD_FILE_MUST_EXIST;
  if (m_fileStyle & wxFLP_CHANGE_DIR) style |= wxFD_CHANGE_DIR;
  wxFileDialog dialog(GetParent(), title, wxString(), wxString(), m_wildcard, style,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  // The dialog is made with an empty folder and name; SetPath supplies both from the one path.
  dialog.SetPath(m_path);
  if (dialog.ShowModal() != wxID_OK) return;
  m_path = dialog.GetPath();
  WriteCompanion(m_text, m_combo, m_path);
  wxFileDirPickerEvent event(wxEVT_FILEPICKER_CHANGED, this, GetId(), m_path);
  GetEventHandler()->ProcessEvent(event);
}

wxIMPLEMENT_DYNAMIC_CLASS(wxDirPickerButton, wxButton);

wxDirPickerButton::wxDirPickerButton() : m_message(GetStockText(15)) {
  Bind(wxEVT_BUTTON, &wxDirPickerButton::OnClick, this);
}

void wxDirPickerButton::InitBrowseButton(wxWindow* companion) {
  ::InitBrowseButton(this, PickCompanion(companion, m_text, m_combo));
}

void wxDirPickerButton::OnClick(wxCommandEvent&) {
  // As with files, what the companion shows now becomes the dialog's starting folder.
  m_path = ReadCompanion(m_text, m_combo, m_path);
  long style = wxDD_DEFAULT_STYLE;
  if (HasFlag(wxDIRP_DIR_MUST_EXIST)) style |= wxDD_DIR_MUST_EXIST;
  if (HasFlag(wxDIRP_CHANGE_DIR)) style |= wxDD_CHANGE_DIR;
  wxDirDialog dialog(GetParent(), m_message, m_path, style, wxDefaultPosition, wxDefaultSize,
                     "wxDirCtrl");
  if (dialog.ShowModal() != wxID_OK) return;
  m_path = dialog.GetPath();
  WriteCompanion(m_text, m_combo, m_path);
  wxFileDirPickerEvent event(wxEVT_DIRPICKER_CHANGED, this, GetId(), m_path);
  GetEventHandler()->ProcessEvent(event);
}

wxDEFINE_EVENT(wxEVT_PAINT_STATIC, wxPaintStaticEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxOwnerDrawnStaticText, wxWindow);

wxOwnerDrawnStaticText::wxOwnerDrawnStaticText() {
  Bind(wxEVT_PAINT, &wxOwnerDrawnStaticText::OnPaint, this);
}

// Creates the window at once. The default constructor leaves that to a later Create call, as the
// XRC handler does, so both have to bind the paint handler.
wxOwnerDrawnStaticText::wxOwnerDrawnStaticText(wxWindow* parent, wxWindowID id,
                                               const wxString& text, const wxPoint& pos,
                                               const wxSize& size, long style, const wxString& name)
    : wxWindow(parent, id, pos, size, style, name), m_text(text) {
  Bind(wxEVT_PAINT, &wxOwnerDrawnStaticText::OnPaint, this);
}

// The text is kept in m_text, which DrawText uses; the base class's label is not set.
void wxOwnerDrawnStaticText::SetLabel(const wxString& text) {
  m_text = text;
  Refresh();
}

void wxOwnerDrawnStaticText::DrawText(wxDC& dc, const wxRect& rect) {
  DrawTextInRect(dc, m_text, rect, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL);
}

// The background is filled and the DC's font and colours are set before the event, so a parent
// that handles it can draw straight away. If it has no handler, or its handler skips the event,
// the text is drawn centred here.
void wxOwnerDrawnStaticText::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxRect rect(wxPoint(0, 0), GetClientSize());
  FillRectangle(dc, rect, GetBackgroundColour());
  dc.SetFont(GetFont());
  dc.SetTextForeground(GetForegroundColour());
  dc.SetTextBackground(GetBackgroundColour());
  // The event carries a pointer to the local paint DC, so a handler must not keep it beyond the
  // call.
  wxPaintStaticEvent event(wxEVT_PAINT_STATIC, GetId(), &dc, rect);
  event.SetEventObject(this);
  wxWindow* parent = GetParent();
  if (!parent || !parent->GetEventHandler()->ProcessEvent(event)) DrawText(dc, rect);
}

wxIMPLEMENT_DYNAMIC_CLASS(wxOwnerDrawnStaticTextXmlHandler, wxStaticTextXmlHandler);

bool wxOwnerDrawnStaticTextXmlHandler::CanHandle(wxXmlNode* node) {
  return IsOfClass(node, "wxOwnerDrawnStaticText");
}

wxObject* wxOwnerDrawnStaticTextXmlHandler::DoCreateResource() {
  XRC_MAKE_INSTANCE(text, wxOwnerDrawnStaticText)
  text->Create(m_parentAsWindow, GetID(), GetPosition(), GetSize(), GetStyle(), GetName());
  // Applies the common window attributes, the tool tip among them, so it has to run before the
  // tool tip is read as the label. Clearing the tool tip afterwards keeps the label from popping
  // up under the mouse.
  SetupWindow(text);
  // The XRC tool tip serves as the label.
  text->SetLabel(text->GetToolTipText());
  text->UnsetToolTip();
  return text;
}
