// The text viewer's window: creating it, opening a stream, its key bar,
// menus and accelerators, the encoding, the status line and the search step.
// The canvas is textcanvas.cpp and textcaret.cpp, editing textediting.cpp,
// the commands textcommands.cpp.
#include "viewers/textwindow.h"

#include <wx/fdrepdlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/messages.h"
#include "core/options.h"
#include "core/smalldialogs.h"
#include "helpers/docview.h"
#include "helpers/keys.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stocktext.h"
#include "viewers/viewerdocs.h"
#include "viewers/viewerkeybar.h"
#include "viewers/viewerproperties.h"

namespace {

// Up to this size the status line counts the caret's line.
const int64_t kMaxCountedBytes = 8 * 1024 * 1024;

}  // namespace

TextWindow::TextWindow() = default;

TextWindow::~TextWindow() {
  ReleaseViewerDocument(this);
  if (m_find) {
    RemoveEventHandler(m_find.get());
    if (wxWindow* dialog = m_find->GetFindDialog()) dialog->Hide();
  }
}

bool TextWindow::Create(wxWindow* parent, int id) {
  if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "textview"))
    return false;
  m_canvas = new CTextCanvas(this, this);
  m_status = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE, "status");
  // The status line draws on this panel: it gets the colours of the
  // system, whatever colours the window around it has.
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  m_status->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_canvas, 1, wxEXPAND);
  sizer->Add(m_status, 0, wxEXPAND | wxALL, 2);
  SetSizer(sizer);
  m_viewerIcon = wxIcon();
  ApplyCellOptions(m_canvas, FONT_EDITOR);
  if (!CreateViewerDocument(this, CLASSINFO(TextDoc), parent)) return false;
  // Replace is offered while the document may be changed.
  m_find.reset(new wxFindEvtHandler(this, dynamic_cast<wxReadonlyClass*>(GetDocument())));
  PushEventHandler(m_find.get());
  // The window's own keys, wherever it is shown; Delete stays the text's.
  wxAcceleratorArray entries, keys;
  AddAccelerators(entries);
  for (size_t i = 0; i < entries.GetCount(); ++i)
    if (!(entries[i].GetKeyCode() == WXK_DELETE && entries[i].GetFlags() == wxACCEL_NORMAL))
      keys.Add(entries[i]);
  SetAcceleratorEntries(this, keys);
  Bind(wxEVT_MENU, &TextWindow::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &TextWindow::OnUpdate, this);
  Bind(wxEVT_FIND, &TextWindow::OnFindDialog, this);
  Bind(wxEVT_FIND_NEXT, &TextWindow::OnFindDialog, this);
  Bind(wxEVT_FIND_REPLACE, &TextWindow::OnFindDialog, this);
  Bind(wxEVT_FIND_REPLACE_ALL, &TextWindow::OnFindDialog, this);
  Bind(wxEVT_SET_FOCUS, &TextWindow::OnFocus, this);
  return true;
}

bool TextWindow::LoadStream(std::unique_ptr<wxInputStream>& stream, const wxString& path,
                            const ViewerFileInfo* info) {
  if (!stream) return false;
  m_lineCount.source = nullptr;
  m_source.reset(new CTextSource(std::move(stream), path));
  m_canvas->SetSource(m_source.get());
  if (info) m_fileInfo = *info;
  SetViewerDocumentPath(GetDocument(), path);
  UpdateStatus();
  return true;
}

bool TextWindow::OpenFile(wxWindow* parent, const wxString& fileName) {
  return OpenViewerDiskFile(
      this, parent ? parent : this, fileName, CLASSINFO(TextDoc),
      [this](const wxString& path, std::unique_ptr<wxInputStream>& stream,
             const ViewerFileInfo* info) { return LoadStream(stream, path, info); });
}

int TextWindow::CreateKeyBar() {
  if (!m_keyBar) {
    const int ids[12] = {wxID_HELP,
                         XRCID("disable0"),
                         XRCID("disable1"),
                         wxID_REPLACE,
                         wxID_PRINT,
                         wxID_PREVIEW,
                         wxID_FIND,
                         XRCID("goto"),
                         XRCID("disable4"),
                         wxID_CLOSE,
                         XRCID("view_fullscreen"),
                         XRCID("disable5")};
    wxAcceleratorArray entries;
    AddAccelerators(entries);
    m_keyBar = CreateViewerKeyBar(this, this, GetMessageText(26), ids, entries);
    GetSizer()->Add(m_keyBar, 0, wxEXPAND);
    Layout();
  }
  UpdateStatus();
  m_canvas->SetFocus();
  return 1;
}

void TextWindow::AddAccelerators(wxAcceleratorArray& entries) {
  wxViewerWindow::AddAccelerators(entries);
  // Find (its standard key and F7), find next and previous, go to, and
  // Replace (its standard key and F4).
  BuildViewerAccelerators(entries, false);
  for (int id : {wxID_OPEN, wxID_COPY, wxID_PASTE, wxID_CUT, wxID_PRINT, wxID_PREVIEW,
                 wxID_SELECTALL, wxID_UNDO, wxID_REDO, wxID_SAVE, wxID_SAVEAS}) {
    const wxAcceleratorEntry entry = StandardAcceleratorFor(id);
    if (entry.GetKeyCode()) entries.Add(entry);
  }
  entries.Add(wxAcceleratorEntry(wxACCEL_ALT, WXK_BACK, wxID_UNDO));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, wxID_PRINT));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F6, wxID_PREVIEW));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F8, wxXmlResource::GetXRCID("goto")));
  // W (word wrap while the file is only viewed) is the window's own key:
  // as an accelerator it would take the letter from typing.
}

wxWindow* TextWindow::GetToolBar() { return m_keyBar; }

wxPrintout* TextWindow::CreateViewerPrintout() {
  if (!m_source) return nullptr;
  auto lines = std::make_unique<CTextSourceLines>(m_source.get());
  lines->m_font = m_canvas->GetCellFont();
  return new CViewerPrintout(std::move(lines), GetDocumentTitle(GetDocument(), false));
}

wxArrayString TextWindow::GetPropertyLines() const {
  wxArrayString lines;
  if (!m_source) return lines;
  lines.Add(
      wxString::Format("%s:\t%s", _("Encoding"), GetTextEncodingName(m_source->GetEncoding())));
  lines.Add(
      wxString::Format("%s:\t%s", _("BOM"), m_source->GetMarkLength() > 0 ? _("Yes") : _("No")));
  return lines;
}

wxMenuBar* TextWindow::CreateMenuBar(int) {
  wxAcceleratorArray entries;
  AddAccelerators(entries);
  return LoadMenuBarWithAccelerators("textview", entries);
}

// An edited document is more than its file: its stream is not handed to
// another viewer (the hex view), which would take the edits away with it.
wxObject* TextWindow::GetData() {
  return m_source && !m_source->IsEdited() ? m_source->GetStream() : nullptr;
}

wxObject* TextWindow::DetachData() {
  if (!m_source || m_source->IsEdited()) return nullptr;
  std::unique_ptr<wxInputStream> stream = m_source->DetachStream();
  m_canvas->SetSource(nullptr);
  m_lineCount.source = nullptr;
  m_source.reset();
  return stream.release();
}

void TextWindow::SetEncoding(int encoding) {
  if (!m_source) return;
  if (m_source->IsEdited() && encoding != m_source->GetEncoding()) {
    // The edits are bytes of the encoding they were typed in: another
    // encoding would show them as something else.
    wxMessageBox(_("Save or undo the changes before choosing another encoding."), GetAppName(),
                 wxOK | wxICON_INFORMATION, this);
    return;
  }
  m_source->SetEncoding(encoding);
  m_canvas->SetSource(m_source.get());
}

wxString TextWindow::GetStatusText() const {
  if (!m_source) return wxString();
  const int64_t size = m_source->GetSize();
  const int64_t top = m_canvas->GetTopOffset();
  const int percent = size > 0 ? static_cast<int>(top * 100 / size) : 100;
  wxString text = wxString::Format("%s: %lld / %lld (%d%%)   %s", _("Offset"),
                                   static_cast<long long>(top), static_cast<long long>(size),
                                   percent, GetTextEncodingName(m_source->GetEncoding()));
  if (m_source->GetMarkLength() > 0) text += " BOM";
  if (m_canvas->GetWrap()) text += "   " + wxString(_("Wrap"));
  if (m_canvas->HasSelection())
    text += wxString::Format(
        "   %s: %lld", _("Selected"),
        static_cast<long long>(m_canvas->GetSelectionEnd() - m_canvas->GetSelectionStart()));
  // The caret's line and column, counted while that stays quick: a big
  // file shows its offset only.
  const int64_t caret = m_canvas->GetCaret();
  if (size <= kMaxCountedBytes) {
    if (m_lineCount.source != m_source.get() || m_lineCount.version != m_source->GetVersion() ||
        m_lineCount.caret != caret) {
      m_lineCount.source = m_source.get();
      m_lineCount.version = m_source->GetVersion();
      m_lineCount.caret = caret;
      m_lineCount.line = CountLinesBefore(*m_source, caret, TextSearchProgress());
    }
    const int64_t line = m_lineCount.line;
    const int64_t lineStart = m_source->LineStartOf(caret);
    std::wstring before;
    m_source->Decode(lineStart, caret, before, nullptr);
    if (line >= 0)
      text += "   " + wxString::Format(_("Ln %d, Col %d"), static_cast<int>(line + 1),
                                       static_cast<int>(before.size() + 1));
  }
  if (!IsEditable()) text += "   " + wxString(_("Read"));
  if (m_overwrite) text += "   " + wxString(_("OVR"));
  if (wxGetKeyState(WXK_CAPITAL)) text += "   " + wxString(_("CAPS"));
  return text;
}

void TextWindow::UpdateStatus() {
  if (m_status) m_status->SetLabel(GetStatusText());
}

bool TextWindow::Find(const wxString& text, int flags) {
  if (!m_source || text.empty()) return false;
  m_lastFind = text;
  const bool down = (flags & TEXT_FIND_DOWN) != 0;
  // Find next goes on after the selection, find previous before it.
  const int64_t anchor = down ? m_canvas->GetSelectionEnd() : m_canvas->GetSelectionStart();
  std::unique_ptr<wxProgressDialog> progress;
  const TextMatch match =
      FindInText(*m_source, text, flags, anchor, MakeSearchProgress(this, text, progress));
  progress.reset();
  if (match.cancelled) return false;
  if (match.offset < 0) {
    wxWindow* parent = m_find && m_find->GetFindDialog() && m_find->GetFindDialog()->IsShown()
                           ? static_cast<wxWindow*>(m_find->GetFindDialog())
                           : static_cast<wxWindow*>(this);
    wxFindEvtHandler::ShowNotFoundMessage(parent, text);
    return false;
  }
  m_canvas->SetSelection(match.offset, match.offset + match.length);
  m_canvas->ShowOffset(match.offset);
  return true;
}
