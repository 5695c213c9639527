// Ready-made documents and views for plain text shown in a text control, and
// the views that print a text source or a report list.
#pragma once

#include <wx/font.h>
#include <wx/txtstrm.h>

#include "helpers/docview.h"

class wxTextCtrl;
class wxUpdateUIEvent;

// A source of lines to print; implementations read a text control, a styled
// text control or the hex view.
class wxTextProvider {
 public:
  virtual ~wxTextProvider() {}
  virtual int GetLineCount() = 0;
  virtual wxString GetLine(int line) = 0;

  wxFont m_font;  // the font to print with; unset until someone chooses
};

// The text lives in the text control of the first view; the document keeps
// no copy. It remembers the line ends of the file it was loaded from and
// writes them back, unless SetLineEnds chose others.
class wxTextDocument : public wxDocumentEx {
 public:
  wxTextDocument() {}

  bool OnCreate(const wxString& path, long flags) override;
  void Modify(bool modified) override;
  bool LoadFromStream(const wxFileName& fileName, wxInputStream& stream) override;
  bool SaveToStream(wxOutputStream& stream) override;

  // wxEOL_NATIVE for a new document or a file without line ends.
  wxEOL GetLineEnds() const { return m_lineEnds; }
  void SetLineEnds(wxEOL mode) { m_lineEnds = mode; }

  // The text control of the first view, or none.
  wxTextCtrl* GetTextCtrl() const;

 protected:
  bool DoOpenDocument(const wxString& path) override;

 private:
  wxEOL m_lineEnds = wxEOL_NATIVE;

  wxDECLARE_DYNAMIC_CLASS(wxTextDocument);
  wxDECLARE_NO_COPY_CLASS(wxTextDocument);
};

// The line ends of the first line end in the bytes ("\r\n", "\r" or "\n");
// wxEOL_NATIVE when there is none.
wxEOL DetectLineEnds(const char* data, size_t size);

// Marks the view's document modified at every change of its working
// window's text (connect), or stops doing so.
void ConnectTextChanged(wxView* view, bool connect);

// Enables Print and Print preview exactly when the view has a working window.
class wxTextView : public wxViewEx {
 public:
  wxTextView() {}
  ~wxTextView() override;
  wxPrintout* OnCreatePrintout() override;

  wxTextProvider* GetTextProvider() const { return m_provider; }
  // Takes ownership; the previous provider is deleted.
  void SetTextProvider(wxTextProvider* provider);

 protected:
  void OnUpdatePrint(wxUpdateUIEvent& event);

  wxTextProvider* m_provider = nullptr;

  wxDECLARE_CLASS(wxTextView);
  wxDECLARE_EVENT_TABLE();
  wxDECLARE_NO_COPY_CLASS(wxTextView);
};

// A view whose working window is a report-style list control.
class wxListCtrlView : public wxViewEx {
 public:
  wxListCtrlView() {}
  wxPrintout* OnCreatePrintout() override;

 protected:
  void OnUpdatePrint(wxUpdateUIEvent& event);

  wxDECLARE_CLASS(wxListCtrlView);
  wxDECLARE_EVENT_TABLE();
  wxDECLARE_NO_COPY_CLASS(wxListCtrlView);
};
