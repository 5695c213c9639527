/*
 * Shows a byte stream as a hex dump on a grid of cells, building the text of a line from its
 * number whenever it is needed. Create comes first, since it makes the document whose path
 * AttachHexStream sets; AttachHexStream then wraps the stream in m_source. Drawing, copying,
 * printing and saving take their text from GetLine, which reads 16 bytes and has FormatHexDumpLine
 * lay them out. The view's position is m_topLine, a line number that the scrolling methods clamp
 * and UpdateScrollBars maps to the bar. Menu, key bar and accelerator commands meet in OnCommand.
 */
#include "viewers/hexwindow.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/messages.h"
#include "core/options.h"
#include "helpers/docview.h"
#include "helpers/listtreecmds.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stocktext.h"
#include "viewers/textsearch.h"
#include "viewers/textsource.h"
#include "viewers/viewerdocs.h"
#include "viewers/viewerkeybar.h"
#include "viewers/viewerproperties.h"

namespace {

// The header relies on this value too: GetTopOffset multiplies by 16 and GetLineLength adds 69, so
// it cannot be changed here alone.
const int kBytesPerLine = 16;
// Up to this many lines, one scroll unit is one line; longer dumps are scaled to this many units.
const int kScrollRange = 1000000;

// Only the low four bits count, so callers may pass a shifted value without masking it.
wxChar HexDigit(int value) { return wxChar("0123456789ABCDEF"[value & 15]); }

// The find dialog of the hex viewer: a text, whether it is hex bytes, and
// match case.
class CHexFindDialog : public wxDialog {
 public:
  // Fails when one of the three controls is absent from the resource, so after a true result the
  // pointers can be used unchecked.
  bool Load(wxWindow* parent) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "hexfind")) return false;
    m_text = XRCCTRL(*this, "findtext", wxTextCtrl);
    m_hex = XRCCTRL(*this, "hexbytes", wxCheckBox);
    m_case = XRCCTRL(*this, "matchcase", wxCheckBox);
    return m_text && m_hex && m_case;
  }
  wxTextCtrl* m_text = nullptr;
  wxCheckBox* m_hex = nullptr;
  wxCheckBox* m_case = nullptr;
};

}  // namespace

// Adds a digit as long as the size has bits above those already covered: a size of 0x100000000
// gives 9. The test for 16 stands first, so the shift stays at 60 bits or less; a shift by 64
// would be undefined.
int GetHexOffsetDigits(uint64_t size) {
  int digits = 8;
  while (digits < 16 && (size >> (digits * 4)) != 0) ++digits;
  return digits;
}

// The columns are fixed, and Find computes selection columns from them. With 8 digits, byte 0
// stands at column 10, byte 8 at 35 (10 + 24 + the extra blank) and the characters begin at 60. A
// short last line is padded in the hex part, so its characters still begin there.
wxString FormatHexDumpLine(uint64_t offset, const unsigned char* bytes, size_t count, int digits) {
  count = std::min<size_t>(count, kBytesPerLine);
  wxString line;
  // 69 is 2 blanks, 48 for the byte fields, 1 for their gap, 1 before the characters and 17 for
  // the characters with their gap.
  line.reserve(static_cast<size_t>(digits) + 69);
  for (int d = digits - 1; d >= 0; --d) line += HexDigit(static_cast<int>(offset >> (d * 4)));
  line += "  ";
  for (size_t i = 0; i < kBytesPerLine; ++i) {
    if (i == 8) line += ' ';
    if (i < count) {
      line += HexDigit(bytes[i] >> 4);
      line += HexDigit(bytes[i]);
      line += ' ';
    } else {
      line += "   ";
    }
  }
  line += ' ';
  for (size_t i = 0; i < count; ++i) {
    if (i == 8) line += ' ';
    const unsigned char b = bytes[i];
    // One cell for each byte: a tab or line feed put out as it is would shift the grid or split
    // the row in a saved dump.
    line += (b < 32 || b >= 127) ? wxChar('.') : wxChar(b);
  }
  return line;
}

HexWindow::HexWindow() = default;

// The key bar stands beside this window, not inside it, so it has to be destroyed separately.
HexWindow::~HexWindow() {
  ReleaseViewerDocument(this);
  if (m_keyBar) m_keyBar->Destroy();
}

// The handlers are bound last, so none of them runs before the cell options and the document are
// in place.
bool HexWindow::Create(wxWindow* parent, int id) {
  if (!CreateCells(parent, id, 0, "panel")) return false;
  ApplyCellOptions(this, FONT_HEX);
  if (!CreateViewerDocument(this, CLASSINFO(HexDocument), parent)) return false;
  Bind(wxEVT_SIZE, &HexWindow::OnSize, this);
  Bind(wxEVT_LEFT_DOWN, &HexWindow::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &HexWindow::OnMouse, this);
  Bind(wxEVT_MOTION, &HexWindow::OnMouse, this);
  Bind(wxEVT_MENU, &HexWindow::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &HexWindow::OnUpdate, this);
  return true;
}

// Without a stream nothing changes and the present contents stay. Otherwise the view starts
// afresh: top line, selection and search position belong to the old bytes. A null info leaves
// m_fileInfo as it was.
bool HexWindow::AttachHexStream(const wxString& path, std::unique_ptr<wxInputStream>& stream,
                                const ViewerFileInfo* info) {
  if (!stream) return false;
  m_source.reset(new CTextSource(std::move(stream), path));
  // Text searched for is matched as bytes of the ANSI code page.
  m_source->SetEncoding(TEXT_ENC_ANSI);
  // Set before UpdateScrollBars, which takes the row's length from m_digits.
  m_digits = GetHexOffsetDigits(static_cast<uint64_t>(m_source->GetSize()));
  m_topLine = 0;
  m_left = 0;
  // A negative anchor column alone means "no selection" (HasSelection); the rows are then not
  // looked at.
  m_anchorColumn = m_endColumn = -1;
  m_lastMatch = -1;
  if (info) m_fileInfo = *info;
  SetViewerDocumentPath(GetDocument(), path);
  UpdateScrollBars();
  Refresh(false);
  return true;
}

// The shared helper opens the file and hands the stream to AttachHexStream through the callback.
// Without a parent, this window takes that place.
bool HexWindow::OpenFile(wxWindow* parent, const wxString& fileName) {
  return OpenViewerDiskFile(
      this, parent ? parent : this, fileName, CLASSINFO(HexDocument),
      [this](const wxString& path, std::unique_ptr<wxInputStream>& stream,
             const ViewerFileInfo* info) { return AttachHexStream(path, stream, info); });
}

// Makes the bar once; later calls only set the focus. Without a containing sizer there is no place
// for a bar, and the result is 1 all the same.
int HexWindow::CreateKeyBar() {
  wxSizer* sizer = GetContainingSizer();
  if (!m_keyBar && sizer && GetParent()) {
    // The position in this list is the function key's number: the fifth, sixth and eighth entries
    // agree with F5, F6 and F8 in AddAccelerators. OnUpdate keeps wxID_REPLACE disabled.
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
    m_keyBar = CreateViewerKeyBar(GetParent(), this, GetMessageText(27), ids, entries);
    sizer->Add(m_keyBar, 0, wxEXPAND);
    GetParent()->Layout();
  }
  SetFocus();
  return 1;
}

// Both the key bar and the menu bar are built from this list, so a key added here reaches both.
// Ids without a standard key give key code 0 and are passed over.
void HexWindow::AddAccelerators(wxAcceleratorArray& entries) {
  wxViewerWindow::AddAccelerators(entries);
  BuildViewerAccelerators(entries, true);
  for (int id : {wxID_COPY, wxID_SAVEAS}) {
    const wxAcceleratorEntry entry = StandardAcceleratorFor(id);
    if (entry.GetKeyCode()) entries.Add(entry);
  }
  for (int id : {wxID_PRINT, wxID_PREVIEW}) {
    const wxAcceleratorEntry entry = StandardAcceleratorFor(id);
    if (entry.GetKeyCode()) entries.Add(entry);
  }
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, wxID_PRINT));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F6, wxID_PREVIEW));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F8, wxXmlResource::GetXRCID("goto")));
}

// The printout fetches its lines through this window while it prints, so the window and its source
// must outlive it. The line callback takes an int, hence the cap at INT_MAX lines, about 32 GiB of
// data.
wxPrintout* HexWindow::CreateViewerPrintout() {
  if (!m_source) return nullptr;
  const int64_t count = std::min<int64_t>(GetLineCount(), INT_MAX);
  auto lines = std::make_unique<CFunctionLines>(static_cast<int>(count),
                                                [this](int line) { return GetLine(line); });
  lines->m_font = GetCellFont();
  return new CViewerPrintout(std::move(lines), GetDocumentTitle(GetDocument(), false));
}

wxMenuBar* HexWindow::CreateMenuBar(int) {
  wxAcceleratorArray entries;
  AddAccelerators(entries);
  return LoadMenuBarWithAccelerators("hexview", entries);
}

// The stream stays owned by the window; DetachData is the call that gives it away.
wxObject* HexWindow::GetData() { return m_source ? m_source->GetStream() : nullptr; }

// Ownership passes to the caller, who has to delete the stream. With m_source gone the line count
// is 0, and the window draws no lines.
wxObject* HexWindow::DetachData() {
  if (!m_source) return nullptr;
  std::unique_ptr<wxInputStream> stream = m_source->DetachStream();
  m_source.reset();
  Refresh(false);
  return stream.release();
}

// Rounds up, so a partly filled last line counts: 17 bytes give (17 + 15) / 16 = 2 lines, 0 bytes
// give none.
int64_t HexWindow::GetLineCount() const {
  return m_source ? (m_source->GetSize() + kBytesPerLine - 1) / kBytesPerLine : 0;
}

// Empty for a line outside the dump and also when nothing could be read, so an empty result alone
// does not tell which; SaveDump asks the source for read errors. The last line may get fewer than
// 16 bytes.
wxString HexWindow::GetLine(int64_t line) {
  if (!m_source || line < 0 || line >= GetLineCount()) return wxString();
  unsigned char bytes[kBytesPerLine];
  const size_t got = m_source->Read(line * kBytesPerLine, bytes, kBytesPerLine);
  if (got == 0) return wxString();
  return FormatHexDumpLine(static_cast<uint64_t>(line * kBytesPerLine), bytes, got, m_digits);
}

void HexWindow::ScrollToOffset(int64_t offset) {
  const int64_t last = std::max<int64_t>(0, GetLineCount() - 1);
  m_topLine = std::clamp<int64_t>(offset / kBytesPerLine, 0, last);
  UpdateScrollBars();
  Refresh(false);
}

// Callers also use the clamping by itself: a step of GetLineCount() goes to the end, and a step of
// 0 brings a freshly set m_topLine into range.
void HexWindow::ScrollRows(int64_t lines) {
  const int64_t last = std::max<int64_t>(0, GetLineCount() - GetVisibleRowCount());
  m_topLine = std::clamp<int64_t>(m_topLine + lines, 0, last);
  UpdateScrollBars();
  Refresh(false);
}

// To be called after each change of the top line, the line count, the window's size or the font,
// since each of them alters the bars.
void HexWindow::UpdateScrollBars() {
  const int64_t lines = GetLineCount();
  const int visible = GetVisibleRowCount();
  if (lines <= visible) {
    SetBar(wxVERTICAL, 0, 0, 0);
  } else if (lines <= kScrollRange) {
    SetBar(wxVERTICAL, static_cast<int>(m_topLine), visible, static_cast<int>(lines));
  } else {
    // One scroll unit stands for many lines: the bar spans the whole file.
    const int pos = static_cast<int>(m_topLine * kScrollRange / lines);
    SetBar(wxVERTICAL, pos, 1, kScrollRange + 1);
  }
  const int columns = GetColumnCount();
  if (columns >= GetLineLength()) {
    // When the whole row fits there is no bar to scroll back with, so columns hidden on the left
    // must return here.
    m_left = 0;
    SetBar(wxHORIZONTAL, 0, 0, 0);
  } else {
    SetBar(wxHORIZONTAL, m_left, columns, GetLineLength() + 1);
  }
}

void HexWindow::Draw(wxDC& dc) {
  BeginDraw(dc);
  if (!m_source) return;
  // One row more than the visible count, for the part of a row that may show at the bottom.
  const int visible = GetVisibleRowCount() + 1;
  // A drag may run up or to the left, so the ends are put in order here; the members keep them as
  // they came.
  const int c0 = std::min(m_anchorColumn, m_endColumn), c1 = std::max(m_anchorColumn, m_endColumn);
  const int64_t r0 = std::min(m_anchorRow, m_endRow), r1 = std::max(m_anchorRow, m_endRow);
  for (int i = 0; i < visible; ++i) {
    const int64_t line = m_topLine + i;
    if (line >= GetLineCount()) break;
    const wxString text = GetLine(line);
    const int y = i * m_cellHeight;
    if (static_cast<int>(text.length()) > m_left)
      dc.DrawText(text.Mid(static_cast<size_t>(m_left)), 0, y);
    if (HasSelection() && line >= r0 && line <= r1) {
      // Only the part right of the scrolled-off columns is painted: columns 10 to 20 with m_left
      // 15 give 6 cells from x = 0. The number of cells is passed apart from the text, as a short
      // last line may have fewer characters there.
      const int from = std::max(c0, m_left);
      if (from > c1) continue;
      DrawSelectedText(dc, text.Mid(static_cast<size_t>(from), static_cast<size_t>(c1 - from + 1)),
                       (from - m_left) * m_cellWidth, y, c1 - from + 1);
    }
  }
}

void HexWindow::OnSize(wxSizeEvent& event) {
  UpdateScrollBars();
  event.Skip();
}

void HexWindow::ScrollToThumb(int position) {
  const int64_t lines = GetLineCount();
  m_topLine =
      lines <= kScrollRange ? position : lines * std::min(position, kScrollRange) / kScrollRange;
  // A step of 0 clamps the new top line, sets the bars and repaints.
  ScrollRows(0);
}

void HexWindow::ColumnsScrolled() {
  UpdateScrollBars();
  Refresh(false);
}

void HexWindow::OnOtherKey(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_HOME: ScrollToTop(); return;
    case WXK_END: ScrollToEnd(); return;
    default: event.Skip();
  }
}

void HexWindow::CellAt(const wxPoint& point, int* column, int64_t* row) const {
  *column = std::clamp(point.x / m_cellWidth + m_left, 0, GetLineLength() - 1);
  *row = std::clamp<int64_t>(m_topLine + point.y / m_cellHeight, 0,
                             std::max<int64_t>(0, GetLineCount() - 1));
}

// A press selects one cell and captures the mouse, so that moves outside the window still arrive
// and extend the selection. m_dragging keeps a drag begun elsewhere from changing it.
void HexWindow::OnMouse(wxMouseEvent& event) {
  int column;
  int64_t row;
  if (event.LeftDown()) {
    SetFocus();
    CellAt(event.GetPosition(), &column, &row);
    m_anchorColumn = m_endColumn = column;
    m_anchorRow = m_endRow = row;
    m_dragging = true;
    if (!HasCapture()) CaptureMouse();
    Refresh(false);
  } else if (event.Dragging() && m_dragging && GetLineCount() > 0) {
    const wxPoint point = event.GetPosition();
    // Scrolling comes before CellAt, so the selection's end is taken from the rows now in view.
    // Each move event outside the window scrolls one row.
    if (point.y < 0)
      ScrollRows(-1);
    else if (point.y >= GetClientSize().y)
      ScrollRows(1);
    CellAt(point, &column, &row);
    m_endColumn = column;
    m_endRow = row;
    Refresh(false);
  } else if (event.LeftUp()) {
    m_dragging = false;
    if (HasCapture()) ReleaseMouse();
  }
  event.Skip();
}

void HexWindow::SetSelection(int fromColumn, int64_t fromRow, int toColumn, int64_t toRow) {
  m_anchorColumn = fromColumn;
  m_anchorRow = fromRow;
  m_endColumn = toColumn;
  m_endRow = toRow;
  Refresh(false);
}

// Takes the same columns, both ends included, from each row. A row too short to reach the first
// column adds an empty line, so the rows keep their places.
wxString HexWindow::GetSelectedText() {
  if (!HasSelection()) return wxString();
  const int c0 = std::min(m_anchorColumn, m_endColumn), c1 = std::max(m_anchorColumn, m_endColumn);
  const int64_t r0 = std::min(m_anchorRow, m_endRow), r1 = std::max(m_anchorRow, m_endRow);
  wxString text;
  for (int64_t row = r0; row <= r1; ++row) {
    const wxString line = GetLine(row);
    if (row > r0) text += "\n";
    if (static_cast<int>(line.length()) > c0)
      text += line.Mid(static_cast<size_t>(c0), static_cast<size_t>(c1 - c0 + 1));
    // A selection of millions of rows is not copied whole.
    if (text.length() > 64 * 1024 * 1024) break;
  }
  return text;
}

// The search terms are stored before searching, so find next and find previous can repeat even a
// search that found nothing.
bool HexWindow::Find(const wxString& text, bool hexBytes, bool matchCase, bool down) {
  if (!m_source || text.empty()) return false;
  m_findText = text;
  m_findHex = hexBytes;
  m_findCase = matchCase;
  // The first search starts at the top line; a repeated one beside the last
  // match, as long as the view still shows it at the top.
  int64_t from;
  // ScrollToOffset and ScrollRows leave m_lastMatchTop alone; once the top line has moved, the
  // next search starts from what the user sees.
  const bool repeated = m_lastMatch >= 0 && m_lastMatchTop == m_topLine;
  if (down)
    from = repeated ? m_lastMatch + 1 : GetTopOffset();
  else
    from = repeated ? m_lastMatch + static_cast<int64_t>(text.length()) - 1
                    : GetTopOffset() + kBytesPerLine * GetVisibleRowCount();
  int flags = down ? TEXT_FIND_DOWN : 0;
  if (hexBytes) flags |= TEXT_FIND_HEX;
  if (matchCase) flags |= TEXT_FIND_MATCH_CASE;
  std::unique_ptr<wxProgressDialog> progress;
  const int64_t size = m_source->GetSize();
  // Going down the range ends at the file's end, going up at 0. The start is capped because the
  // upward one, a screen below the top line, can lie past the end.
  const TextMatch match =
      FindInTextRange(*m_source, text, flags, std::min(from, size), down ? size : 0,
                      MakeSearchProgress(this, text, progress));
  // The progress window has to go before the not-found message appears.
  progress.reset();
  if (match.cancelled) return false;
  if (match.offset < 0) {
    wxFindEvtHandler::ShowNotFoundMessage(this, text);
    return false;
  }
  ScrollToOffset(match.offset);
  m_lastMatch = match.offset;
  // Taken after ScrollToOffset has set the top line, since the next search compares against it.
  m_lastMatchTop = m_topLine;
  // The match's byte fields are selected (on its first line).
  const int first = static_cast<int>(match.offset % kBytesPerLine);
  // A match that runs on into the next line is cut at byte 15: 5 bytes at offset 30 have first =
  // 14 and last = 15. With 8 digits their fields start at columns 53 and 56, and the selection
  // ends at 57, the second digit of the last byte.
  const int last = static_cast<int>(std::min<int64_t>(kBytesPerLine - 1, first + match.length - 1));
  auto field = [&](int i) { return m_digits + 2 + i * 3 + (i >= 8 ? 1 : 0); };
  SetSelection(field(first), m_topLine, field(last) + 1, m_topLine);
  return true;
}

// The dump goes to a ".part" file that replaces the target only when complete, so a failure leaves
// an existing target as it was.
bool HexWindow::SaveDump(const wxString& path) {
  if (!m_source) return false;
  const wxString temporary = path + ".part";
  bool ok = true;
  {
    // The inner block closes this file before it is renamed or removed; Windows refuses both while
    // it is open.
    wxFileOutputStream out(temporary);
    if (!out.IsOk()) return false;
    wxString chunk;
    for (int64_t line = 0; ok && line < GetLineCount(); ++line) {
      chunk += GetLine(line);
      chunk += "\n";
      // The last line flushes whatever is left. An empty source never enters the loop and gives an
      // empty file.
      if (chunk.length() >= 256 * 1024 || line + 1 == GetLineCount()) {
        const wxScopedCharBuffer bytes = chunk.utf8_str();
        out.Write(bytes.data(), bytes.length());
        ok = out.LastWrite() == bytes.length();
        chunk.clear();
      }
    }
    // A failed read shows up only as missing text in GetLine, so the source is asked here. Close
    // comes last and counts too, since buffered data may fail to reach the disk only then.
    ok = ok && !m_source->HasReadError() && out.Close();
  }
  if (!ok || !wxRenameFile(temporary, path, true)) {
    wxRemoveFile(temporary);
    return false;
  }
  return true;
}

void HexWindow::AskFind() {
  CHexFindDialog dialog;
  if (!dialog.Load(this)) return;
  dialog.m_text->SetValue(m_findText);
  dialog.m_hex->SetValue(m_findHex);
  dialog.m_case->SetValue(m_findCase);
  dialog.m_text->SetFocus();
  if (dialog.ShowModal() != wxID_OK) return;
  // A search from the dialog starts at the top line again, not beside the last match.
  m_lastMatch = -1;
  Find(dialog.m_text->GetValue(), dialog.m_hex->GetValue(), dialog.m_case->GetValue(), true);
}

// Asks again with the rejected text until the input is a hex number or the dialog is cancelled.
void HexWindow::AskGoto() {
  wxString text =
      wxString::Format("%0*llX", m_digits, static_cast<unsigned long long>(GetTopOffset()));
  while (true) {
    wxTextEntryDialog dialog(this, GetMessageText(215), GetMessageText(67), text);
    dialog.SetMaxLength(16);
    if (dialog.ShowModal() != wxID_OK) return;
    text = dialog.GetValue().Strip(wxString::both);
    unsigned long long value = 0;
    if (!text.empty() && text.ToULongLong(&value, 16)) {
      // 16 digits can exceed the signed range; without the cap FFFFFFFFFFFFFFFF would turn into -1
      // and go to the start instead of the last line.
      ScrollToOffset(static_cast<int64_t>(std::min<unsigned long long>(value, INT64_MAX)));
      return;
    }
    wxMessageBox(GetMessageText(216), GetAppName(), wxOK | wxICON_ERROR, this);
  }
}

void HexWindow::AskSaveAs() {
  wxDocument* document = GetDocument();
  const wxString name = document ? document->GetFilename() : wxString();
  // The dump gets ".txt" after the full name: "dir/a.bin" suggests "a.bin.txt". The dialog asks
  // about overwriting, because SaveDump replaces a file without a question.
  wxFileDialog dialog(this, wxFileSelectorPromptStr, wxString(), name.AfterLast('/') + ".txt",
                      GetMessageText(137) + " (*.txt)|*.txt", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return;
  if (!SaveDump(dialog.GetPath()))
    wxMessageBox(wxString::Format(GetMessageText(321), dialog.GetPath()), GetAppName(),
                 wxOK | wxICON_ERROR, this);
}

void HexWindow::OnCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  if (id == wxID_FIND) {
    AskFind();
  } else if (id == wxXmlResource::GetXRCID("find_next") ||
             id == wxXmlResource::GetXRCID("find_prev")) {
    if (m_findText.empty())
      AskFind();
    else
      Find(m_findText, m_findHex, m_findCase, id == wxXmlResource::GetXRCID("find_next"));
  } else if (id == wxXmlResource::GetXRCID("goto")) {
    AskGoto();
  } else if (id == wxID_COPY) {
    const wxString text = GetSelectedText();
    if (!text.empty() && wxTheClipboard->Open()) {
      // The clipboard takes ownership of the data object, so it is not deleted here.
      wxTheClipboard->SetData(new wxTextDataObject(text));
      wxTheClipboard->Close();
    }
  } else if (id == wxID_SAVEAS) {
    AskSaveAs();
  } else if (id == wxID_PRINT || id == wxID_PREVIEW || id == wxID_PRINT_SETUP) {
    wxDocument* document = GetDocument();
    PrintViewerView(document ? document->GetFirstView() : nullptr, this, id);
  } else if (id == wxID_PROPERTIES) {
    ShowViewerProperties(this, this, wxArrayString());
  } else if (id == wxXmlResource::GetXRCID("font")) {
    if (ChooseCellFont(this, this, FONT_HEX)) {
      UpdateScrollBars();
      Refresh(false);
    }
  } else if (id == wxXmlResource::GetXRCID("toolbar")) {
    if (m_keyBar) {
      m_keyBar->Show(!m_keyBar->IsShown());
      if (GetParent()) GetParent()->Layout();
    }
  } else if (id == wxXmlResource::GetXRCID("bof")) {
    ScrollToOffset(0);
  } else if (id == wxXmlResource::GetXRCID("eof")) {
    ScrollRows(GetLineCount());
  } else {
    event.Skip();
  }
}

// Commands that need bytes are off while there is no source, as after DetachData.
void HexWindow::OnUpdate(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  if (id == wxID_COPY)
    event.Enable(HasSelection());
  else if (id == wxID_REPLACE)
    event.Enable(false);
  else if (id == wxID_PRINT || id == wxID_PREVIEW)
    event.Enable(m_source != nullptr);
  else if (id == wxXmlResource::GetXRCID("toolbar")) {
    event.Enable(m_keyBar != nullptr);
    event.Check(m_keyBar && m_keyBar->IsShown());
  } else if (id == wxID_FIND || id == wxXmlResource::GetXRCID("find_next") ||
             id == wxXmlResource::GetXRCID("find_prev") || id == wxXmlResource::GetXRCID("goto") ||
             id == wxID_SAVEAS)
    event.Enable(m_source != nullptr);
  else
    event.Skip();
}
