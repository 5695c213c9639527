// The about box's hidden page: Ctrl+Shift+C arms the book, the key word of
// the resource archive's "config.ini" typed after it adds a page with the
// archive's picture. The page can draw one of twelve captions over the
// picture, each in its own colours, advanced by a timer.
#include <algorithm>
#include <cwctype>

#include <wx/dcclient.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/sstream.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "helpers/fontutil.h"
#include "widgets/imagewindow.h"
#include "tools/aboutbox.h"

namespace {

struct EasterEggCaption {
  const wchar_t* text;  // may be null: an empty caption
  unsigned char colour[3];
  unsigned char outline[3];
};

#define PVX_YELLOW \
  { 255, 255, 0 }
#define PVX_WHITE \
  { 255, 255, 255 }
#define PVX_BLUE \
  { 0, 0, 255 }
const EasterEggCaption kCaptions[12] = {
    {L"Two panes", PVX_YELLOW, PVX_BLUE},
    {L"one keyboard", PVX_WHITE, PVX_BLUE},
    {nullptr, PVX_YELLOW, PVX_BLUE},
    {L"Archives\nas folders", PVX_YELLOW, PVX_BLUE},
    {L"disk images too", PVX_WHITE, PVX_BLUE},
    {L"", PVX_YELLOW, PVX_BLUE},
    {L"F5 copies", PVX_YELLOW, PVX_BLUE},
    {L"F6 moves", PVX_WHITE, PVX_BLUE},
    {nullptr, PVX_YELLOW, PVX_BLUE},
    {L"Thanks for\nlooking", PVX_YELLOW, PVX_BLUE},
    {L"", PVX_YELLOW, PVX_BLUE},
    {nullptr, PVX_YELLOW, PVX_BLUE},
};
#undef PVX_YELLOW
#undef PVX_WHITE
#undef PVX_BLUE

const int kRefreshTimerId = 123;

}  // namespace

// The picture in the zoomable picture window (centred, shrunk to fit), with
// the captions over it in turn, one a timer tick.
class EasterEggWindow : public wxImageWindowEx {
 public:
  EasterEggWindow() : m_timer(this, kRefreshTimerId) {
    Bind(wxEVT_TIMER, &EasterEggWindow::OnRefreshTimer, this, kRefreshTimerId);
  }

  void StartCaptions() { m_timer.Start(kCaptionMilliseconds); }
  int GetCaptionIndex() const { return m_captionIndex; }

  void OnRefreshTimer(wxTimerEvent&) {
    m_captionIndex = (m_captionIndex + 1) % 12;
    Refresh(false);
  }

  // After the picture: the caption three times enlarged, from 10 pixels
  // below the picture's corner, about the middle of the window.
  void DrawOverlay(wxDC& dc) override {
    if (m_captionIndex == -1) return;
    const EasterEggCaption& row = kCaptions[m_captionIndex];
    if (!row.text || !row.text[0]) return;
    dc.SetTextForeground(wxColour(row.colour[0], row.colour[1], row.colour[2]));
    dc.SetTextBackground(wxColour(row.outline[0], row.outline[1], row.outline[2]));
    const wxPoint origin = GetImageOrigin();
    wxFont font = dc.GetFont().IsOk() ? dc.GetFont() : *wxNORMAL_FONT;
    dc.SetFont(font);
    dc.SetUserScale(3, 3);
    const int x = (GetClientSize().x / 2 - 5) / 3;
    int y = (std::max(origin.y, 0) + 10) / 3;
    const wxBitmap* strip = m_glyphStrip.IsOk() ? &m_glyphStrip : nullptr;
    const int step = (strip ? strip->GetHeight() : dc.GetCharHeight()) + 2;
    wxStringTokenizer parts(row.text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (parts.HasMoreTokens()) {
      const wxString line = parts.GetNextToken();
      // Centred on the middle: half the line's width to the left.
      const int width = dc.GetTextExtent(line).x;
      DrawOutlinedText(dc, line, wxPoint(x - width / 2, y), true, strip);
      y += step;
    }
    dc.SetUserScale(1, 1);
  }

 private:
  static const int kCaptionMilliseconds = 2500;
  wxTimer m_timer;
  int m_captionIndex = -1;
  wxBitmap m_glyphStrip;
};

wxWindow* CreateEasterEggWindow(wxWindow* parent, const wxImage& picture) {
  auto* window = new EasterEggWindow;
  if (!window->Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL,
                      "panel")) {
    delete window;
    return nullptr;
  }
  window->SetImage(picture);
  window->StartCaptions();
  return window;
}

void wxNotebook_About::ReadEasterEggConfig(const wxString& iniText) {
  wxStringInputStream stream(iniText);
  wxFileConfig config(stream);
  config.SetPath("/config0");
  config.Read("key", &m_keyWord);
  config.Read("file", &m_pictureFile);
  config.Read("title", &m_pageTitle);
  if (m_pageTitle.empty()) m_pageTitle = wxFileName(m_pictureFile).GetName();
  config.SetPath("/");
}

void wxNotebook_About::SetEasterEgg(const wxString& keyWord, const wxString& title,
                                    const wxImage& picture) {
  m_keyWord = keyWord;
  m_pageTitle = title;
  m_picture = picture;
  m_keyPosition = 0;
  m_armed = false;
}

bool wxNotebook_About::HandleKey(int keyCode, bool control, bool shift) {
  // A modifier pressed on its own is no typed character: Shift held for a
  // capital letter of the key word would disarm the book.
  switch (keyCode) {
    case WXK_SHIFT:
    case WXK_CONTROL:
    case WXK_ALT:
    case WXK_WINDOWS_LEFT:
    case WXK_WINDOWS_RIGHT:
    case WXK_WINDOWS_MENU: return false;
    default: break;
  }
  if (m_armed && !m_keyWord.empty()) {
    // The word is typed: later keys are the dialog's again.
    if (m_keyPosition >= m_keyWord.length()) return false;
    if (std::towupper(static_cast<wint_t>(keyCode)) ==
        std::towupper(static_cast<wint_t>(m_keyWord[m_keyPosition].GetValue()))) {
      if (++m_keyPosition == m_keyWord.length()) ShowEasterEggPage();
      return true;
    }
    m_keyPosition = 0;
    m_armed = false;
    return false;
  }
  if (keyCode == 'C' || keyCode == 'c') {
    m_armed = control && shift;
    if (m_armed) wxBell();
    return m_armed;
  }
  return false;
}

wxWindow* wxNotebook_About::ShowEasterEggPage() {
  wxWindow* page = CreateEasterEggWindow(this, m_picture);
  if (page && AddPage(page, m_pageTitle, false)) {
    SetSelection(GetPageIndex(page));
    if (wxWindow* dialog = wxGetTopLevelParent(this)) dialog->Refresh(true);
  }
  return page;
}
