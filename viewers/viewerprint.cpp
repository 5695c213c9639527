/*
 * Gives a text source's lines by number for printing, and runs the print commands on a view. The
 * first request for a count or a line walks the source once and notes sparse line starts; later
 * requests step forward from a noted start or from the line given last, so printing in order stays
 * cheap. The index is not rebuilt, so the source must stay alive and unchanged while its lines are
 * read.
 */
#include "viewers/viewerprint.h"

#include <climits>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/print.h>
#include <wx/weakref.h>

#include "helpers/docmanager.h"
#include "viewers/textsource.h"

namespace {

const int kMarkEvery = 256;
const int kTabWidth = 8;

}  // namespace

CTextSourceLines::CTextSourceLines(CTextSource* source) : m_source(source) {}

void CTextSourceLines::IndexLines() {
  m_indexed = true;
  m_marks.clear();
  m_count = 0;
  if (!m_source) return;
  const int64_t size = m_source->GetSize();
  int64_t start = m_source->GetTextStart();
  // A line is counted before its end is looked for, so an empty source has one line. A next start
  // at or past the size ends the walk, and one that does not advance would otherwise loop until
  // the count reached INT_MAX.
  while (m_count < INT_MAX) {
    if (m_count % kMarkEvery == 0) m_marks.push_back(start);
    ++m_count;
    const int64_t next = m_source->NextLine(start);
    if (next >= size || next <= start) break;
    start = next;
  }
}

int CTextSourceLines::GetLineCount() {
  if (!m_indexed) IndexLines();
  return m_count;
}

wxString CTextSourceLines::GetLine(int line) {
  if (!m_indexed) IndexLines();
  if (!m_source || line < 0 || line >= m_count) return wxString();
  int at;
  int64_t start;
  if (m_lastLine >= 0 && line >= m_lastLine && line - m_lastLine < kMarkEvery) {
    at = m_lastLine;
    start = m_lastStart;
  } else {
    at = line / kMarkEvery * kMarkEvery;
    start = m_marks[static_cast<size_t>(line / kMarkEvery)];
  }
  for (; at < line; ++at) start = m_source->NextLine(start);
  m_lastLine = line;
  m_lastStart = start;
  int64_t contentEnd = start;
  m_source->NextLine(start, &contentEnd);
  std::wstring text;
  m_source->Decode(start, contentEnd, text, nullptr);
  wxString shown;
  shown.reserve(text.size());
  for (wchar_t c : text) {
    if (c == '\t') {
      // At least one space is added, then more up to a multiple of eight: after "ab" a tab adds
      // six, after eight characters another eight.
      do shown += ' ';
      while (shown.length() % kTabWidth);
    } else {
      shown += (c < 0x20 || c == 0x7F) ? wchar_t(0xB7) : c;
    }
  }
  return shown;
}

bool PrintViewerView(wxView* view, wxWindow* parent, int command) {
  auto* manager = dynamic_cast<wxDocManagerEx*>(wxDocManager::GetDocumentManager());
  if (!manager) return false;
  switch (command) {
    case wxID_PRINT: return view && manager->PrintView(view, parent, true);
    case wxID_PREVIEW: {
      if (!view) return false;
      // The preview disables the windows behind it, which takes the keys
      // from the one that had them: it gets them back once the preview
      // has gone.
      wxWeakRef<wxWindow> focus(wxWindow::FindFocus());
      wxPreviewFrame* frame = manager->ShowPreview(view, parent);
      if (!frame) return false;
      frame->Bind(wxEVT_CLOSE_WINDOW, [focus](wxCloseEvent& event) {
        event.Skip();
        // The handler goes with the frame, so the deferred call carries its own weak reference,
        // which turns null if the window is destroyed meanwhile.
        wxWeakRef<wxWindow> keys = focus;
        wxTheApp->CallAfter([keys] {
          if (keys && keys->IsShownOnScreen()) keys->SetFocus();
        });
      });
      return true;
    }
    case wxID_PRINT_SETUP: return manager->PageSetup(parent);
    default: return false;
  }
}
