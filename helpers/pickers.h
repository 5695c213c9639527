// Plain "..." buttons that choose a colour, a font, a file or a folder for a
// companion field beside them, and a label whose parent may paint it. The
// buttons are made by XRC as subclasses of wxButton; each keeps the chosen
// value, writes a path back into its companion and then sends the toolkit's
// picker-changed event, so the owner handles it as a picker control's.
#pragma once

#include <wx/button.h>
#include <wx/fontdata.h>
#include <wx/colourdata.h>
#include <wx/event.h>
#include <wx/filepicker.h>
#include <wx/xrc/xh_sttxt.h>

class wxComboBox;
class wxDC;
class wxTextCtrl;

// Labels an empty button "..." and fits it to its label and to the height
// of the companion.
void InitBrowseButton(wxButton* button, wxWindow* companion);

class wxColourPickerButton : public wxButton {
 public:
  wxColourPickerButton();

  // Stores the colour; optionally shows it as the button's background and
  // its text as the tool tip.
  void SetColour(const wxColour& colour, bool setBackground, bool setToolTip);
  wxColour GetColour() const { return m_colourData.GetColour(); }

  wxColourData m_colourData;
  wxString m_title;

 protected:
  void OnClick(wxCommandEvent& event);

 private:
  wxDECLARE_DYNAMIC_CLASS(wxColourPickerButton);
};

class wxFontPickerButton : public wxButton {
 public:
  wxFontPickerButton();

  void SetFontData(const wxFontData& data) { m_fontData = data; }
  const wxFontData& GetFontData() const { return m_fontData; }

  wxFontData m_fontData;
  wxString m_title;

 protected:
  void OnClick(wxCommandEvent& event);

 private:
  wxDECLARE_DYNAMIC_CLASS(wxFontPickerButton);
};

class wxFilePickerButton : public wxButton {
 public:
  wxFilePickerButton();

  // Without a companion: the companion text control, else the combo box.
  void InitBrowseButton(wxWindow* companion = nullptr);

  wxString m_title;
  wxString m_path;
  // "*" rather than "*.*": on this platform "*.*" hides files without a dot.
  wxString m_wildcard = "*";
  long m_fileStyle = wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL;
  wxComboBox* m_combo = nullptr;
  wxTextCtrl* m_text = nullptr;

 protected:
  void OnClick(wxCommandEvent& event);

 private:
  wxDECLARE_DYNAMIC_CLASS(wxFilePickerButton);
};

class wxDirPickerButton : public wxButton {
 public:
  wxDirPickerButton();

  void InitBrowseButton(wxWindow* companion = nullptr);

  wxString m_message;
  wxString m_path;
  wxComboBox* m_combo = nullptr;
  wxTextCtrl* m_text = nullptr;

 protected:
  void OnClick(wxCommandEvent& event);

 private:
  wxDECLARE_DYNAMIC_CLASS(wxDirPickerButton);
};

// Sent to the parent of a wxOwnerDrawnStaticText when it paints: the DC is
// prepared (font, colours, background filled); a handler that does not skip
// the event has painted the label itself.
class wxPaintStaticEvent : public wxEvent {
 public:
  wxPaintStaticEvent(wxEventType type = wxEVT_NULL, int id = 0, wxDC* dc = nullptr,
                     const wxRect& rect = wxRect())
      : wxEvent(id, type), m_dc(dc), m_rect(rect) {}

  wxEvent* Clone() const override { return new wxPaintStaticEvent(*this); }
  wxDC* GetDC() const { return m_dc; }
  const wxRect& GetRect() const { return m_rect; }

 private:
  wxDC* m_dc;
  wxRect m_rect;
};

wxDECLARE_EVENT(wxEVT_PAINT_STATIC, wxPaintStaticEvent);

typedef void (wxEvtHandler::*wxPaintStaticEventFunction)(wxPaintStaticEvent&);
#define wxPaintStaticEventHandler(func) wxEVENT_HANDLER_CAST(wxPaintStaticEventFunction, func)
#define EVT_PAINT_STATIC(id, func) \
  wx__DECLARE_EVT1(wxEVT_PAINT_STATIC, id, wxPaintStaticEventHandler(func))

class wxOwnerDrawnStaticText : public wxWindow {
 public:
  wxOwnerDrawnStaticText();
  wxOwnerDrawnStaticText(wxWindow* parent, wxWindowID id, const wxString& text = wxString(),
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = 0, const wxString& name = "ownerdrawn");

  void SetLabel(const wxString& text) override;
  wxString GetLabel() const override { return m_text; }

  // Draws the text centred in the rectangle, shortened when it does not fit.
  virtual void DrawText(wxDC& dc, const wxRect& rect);

 protected:
  void OnPaint(wxPaintEvent& event);

  wxString m_text;

 private:
  wxDECLARE_DYNAMIC_CLASS(wxOwnerDrawnStaticText);
};

// Makes "wxOwnerDrawnStaticText" objects; the node's tool tip is the label.
class wxOwnerDrawnStaticTextXmlHandler : public wxStaticTextXmlHandler {
 public:
  wxOwnerDrawnStaticTextXmlHandler() = default;

  wxObject* DoCreateResource() override;
  bool CanHandle(wxXmlNode* node) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(wxOwnerDrawnStaticTextXmlHandler);
};
