/*
 * Loads, saves and tracks changes of plain text held in a text control, and creates printouts for
 * text and list views. Loading reads the stream into memory, notes its line ends and hands the
 * joined lines to the control; saving writes the control's text with the remembered line ends.
 * Text events from the view's window mark the document modified. Without a text control in the
 * first view, loading and saving fail.
 */
#include "helpers/textdocview.h"

#include <memory>

#include <wx/buffer.h>
#include <wx/listctrl.h>
#include <wx/mstream.h>
#include <wx/textctrl.h>
#include <wx/wfstream.h>

#include "helpers/printpreview.h"
#include "helpers/textstream.h"
#include "helpers/textutil.h"

// ---- wxTextDocument --------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(wxTextDocument, wxDocumentEx);

wxTextCtrl* wxTextDocument::GetTextCtrl() const {
  wxViewEx* view = wxDynamicCast(GetFirstView(), wxViewEx);
  return view ? wxDynamicCast(view->GetWindow(), wxTextCtrl) : nullptr;
}

bool wxTextDocument::OnCreate(const wxString& path, long flags) {
  if (!wxDocumentEx::OnCreate(path, flags)) return false;
  if (GetTextCtrl()) ConnectTextChanged(GetFirstView(), true);
  return true;
}

void wxTextDocument::Modify(bool modified) {
  wxDocumentEx::Modify(modified);
  if (!modified) {
    // Clears the control's own changed flag too, so that it agrees with the document.
    if (wxTextCtrl* text = GetTextCtrl()) text->DiscardEdits();
  }
}

bool wxTextDocument::DoOpenDocument(const wxString& path) {
  // Binary mode keeps "\r\n" pairs intact for DetectLineEnds.
  wxFFileInputStream stream(path, "rb");
  if (!stream.IsOk()) return false;
  return LoadFromStream(wxFileName(path), stream);
}

wxEOL DetectLineEnds(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') return wxEOL_UNIX;
    // For "a\r\nb" the scan stops at index 1 and finds DOS; a "\r" in the last byte counts as MAC.
    // Later line ends of another kind are not looked at.
    if (data[i] == '\r') return i + 1 < size && data[i + 1] == '\n' ? wxEOL_DOS : wxEOL_MAC;
  }
  return wxEOL_NATIVE;
}

bool wxTextDocument::LoadFromStream(const wxFileName&, wxInputStream& stream) {
  wxTextCtrl* text = GetTextCtrl();
  if (!text) return false;
  // The whole file first: its line ends are kept for saving, and a read
  // error must not pass for the end of the text.
  wxCharBuffer bytes;
  size_t size = ReadStreamToBuffer(stream, bytes);
  if (stream.GetLastError() == wxSTREAM_READ_ERROR) return false;
  // Reads straight from bytes without a copy, so bytes must stay alive and unchanged while memory
  // and reader are in use.
  wxMemoryInputStream memory(bytes.data(), size);
  std::unique_ptr<wxTextInputStream> reader(MakeTextInputStream(memory));
  if (!reader) return false;
  wxArrayString lines;
  ReadAllLines(*reader, lines);
  // Taken from the raw bytes, since the lines read no longer hold their line ends. A load that
  // failed above keeps the former value.
  m_lineEnds = DetectLineEnds(bytes.data(), size);
  // Without a text event: loading does not modify the document.
  text->ChangeValue(JoinStrings(lines, '\n'));
  text->DiscardEdits();
  return true;
}

bool wxTextDocument::SaveToStream(wxOutputStream& stream) {
  wxTextCtrl* text = GetTextCtrl();
  if (!text) return false;
  std::unique_ptr<wxTextOutputStream> writer(MakeTextOutputStream(stream));
  if (!writer) return false;
  // Must come before WriteString, which turns each "\n" into the chosen line end: with DOS, "a\nb"
  // goes out as "a\r\nb".
  writer->SetMode(m_lineEnds);
  writer->WriteString(text->GetValue());
  writer->Flush();
  return stream.IsOk();
}

namespace {

// The view whose document a text event marks modified.
class TextChangedTarget : public wxObject {
 public:
  // The view is not owned and must outlive the binding; the event table owns this object and
  // deletes it.
  explicit TextChangedTarget(wxView* view) : view(view) {}
  wxView* view;
};

void OnDocumentTextChanged(wxCommandEvent& event) {
  TextChangedTarget* target = static_cast<TextChangedTarget*>(event.GetEventUserData());
  if (target && target->view->GetDocument()) target->view->GetDocument()->Modify(true);
  event.Skip();
}

}  // namespace

// Each connect adds a binding, so calls should be paired. Unbind names no user data and so matches
// whatever the target is.
void ConnectTextChanged(wxView* view, bool connect) {
  wxViewEx* viewEx = wxDynamicCast(view, wxViewEx);
  wxWindow* window = viewEx ? viewEx->GetWindow() : nullptr;
  if (!window) return;
  if (connect)
    window->Bind(wxEVT_TEXT, &OnDocumentTextChanged, wxID_ANY, wxID_ANY,
                 new TextChangedTarget(view));
  else
    window->Unbind(wxEVT_TEXT, &OnDocumentTextChanged, wxID_ANY, wxID_ANY);
}

// ---- views -----------------------------------------------------------------

wxIMPLEMENT_CLASS(wxTextView, wxViewEx);

wxBEGIN_EVENT_TABLE(wxTextView, wxViewEx)
  EVT_UPDATE_UI(wxID_PRINT, wxTextView::OnUpdatePrint)
  EVT_UPDATE_UI(wxID_PREVIEW, wxTextView::OnUpdatePrint)
wxEND_EVENT_TABLE()

wxTextView::~wxTextView() { delete m_provider; }

void wxTextView::SetTextProvider(wxTextProvider* provider) {
  // Without this test, setting the current provider again would delete it and keep a dangling
  // pointer.
  if (provider == m_provider) return;
  delete m_provider;
  m_provider = provider;
}

wxPrintout* wxTextView::OnCreatePrintout() {
  if (!m_provider) return nullptr;  // nothing to read the lines from
  return new wxPrintout_TextCtrl(m_provider, GetDocumentTitle(GetDocument(), false));
}

void wxTextView::OnUpdatePrint(wxUpdateUIEvent& event) { event.Enable(m_window != nullptr); }

wxIMPLEMENT_CLASS(wxListCtrlView, wxViewEx);

wxBEGIN_EVENT_TABLE(wxListCtrlView, wxViewEx)
  EVT_UPDATE_UI(wxID_PRINT, wxListCtrlView::OnUpdatePrint)
  EVT_UPDATE_UI(wxID_PREVIEW, wxListCtrlView::OnUpdatePrint)
wxEND_EVENT_TABLE()

wxPrintout* wxListCtrlView::OnCreatePrintout() {
  wxListCtrl* list = wxDynamicCast(m_window, wxListCtrl);
  // The window may be missing or of another class; either way there is no list to print.
  if (!list) return nullptr;
  return new wxPrintout_ListCtrl(list, GetDocumentTitle(GetDocument(), false));
}

void wxListCtrlView::OnUpdatePrint(wxUpdateUIEvent& event) { event.Enable(m_window != nullptr); }
