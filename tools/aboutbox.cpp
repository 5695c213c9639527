#include "tools/aboutbox.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "core/messages.h"
#include "core/module.h"
#include "core/resources.h"
#include "helpers/stocktext.h"
#include "helpers/updateinfo.h"
#include "helpers/winutil.h"

namespace {

int g_lastAboutPage = 0;

const wxColour kTabText(255, 255, 0);

CAboutDialog* AboutDialogOf(wxWindow* window) {
  return dynamic_cast<CAboutDialog*>(wxGetTopLevelParent(window));
}

// The dialog's gradient behind a child window, so that what the child draws
// stands on it as if the child were see-through.
void PaintThrough(wxWindow* window, wxDC& dc) {
  CAboutDialog* dialog = AboutDialogOf(window);
  if (!dialog) return;
  dialog->PaintBackground(dc, dialog->ScreenToClient(window->GetScreenPosition()));
}

// The tab strip of the about box: the tabs' texts in yellow over the
// dialog's gradient, the selected one framed.
class CAboutTabArt : public wxAuiGenericTabArt {
 public:
  wxAuiTabArt* Clone() override { return new CAboutTabArt(*this); }

  void DrawBorder(wxDC&, wxWindow*, const wxRect&) override {}

  void DrawBackground(wxDC& dc, wxWindow* window, const wxRect&) override {
    PaintThrough(window, dc);
  }

  void DrawTab(wxDC& dc, wxWindow* window, const wxAuiNotebookPage& page, const wxRect& inRect,
               int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect,
               int* xExtent) override {
    const wxSize size =
        GetTabSize(dc, window, page.caption, page.bitmap, page.active, closeButtonState, xExtent);
    const wxRect tab(inRect.x, inRect.y, size.x, inRect.height);
    dc.SetFont(page.active ? m_selectedFont : m_normalFont);
    dc.SetTextForeground(kTabText);
    const wxString text = wxControl::Ellipsize(page.caption, dc, wxELLIPSIZE_END, tab.width - 8,
                                               wxELLIPSIZE_FLAGS_NONE);
    dc.DrawLabel(text, tab, wxALIGN_CENTER);
    if (page.active) {
      dc.SetPen(wxPen(kTabText));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawRoundedRectangle(tab.Deflate(1, 2), 3);
    }
    if (outTabRect) *outTabRect = tab;
    if (outButtonRect) *outButtonRect = wxRect();
  }
};

}  // namespace

// The header: the program's picture, its name and version, its copyright,
// drawn by the dialog over its own gradient.
class CAboutHeader : public wxWindow {
 public:
  explicit CAboutHeader(CAboutDialog* dialog)
      : wxWindow(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "header"),
        m_dialog(dialog) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_picture = wxArtProvider::GetBitmap("wxART_APP", wxART_OTHER, wxSize(32, 32));
    Bind(wxEVT_PAINT, &CAboutHeader::OnPaint, this);
  }

 protected:
  wxSize DoGetBestSize() const override {
    wxClientDC dc(const_cast<CAboutHeader*>(this));
    dc.SetFont(m_dialog->m_font);
    const wxSize head = dc.GetMultiLineTextExtent(m_dialog->m_headline);
    dc.SetFont(GetFont());
    const wxSize copyright = dc.GetMultiLineTextExtent(m_dialog->m_copyright);
    const int headHeight = std::max(head.y, 32);
    return wxSize(std::max(head.x + 32 + 15, copyright.x) + 10, headHeight + copyright.y + 15);
  }

 private:
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    PaintThrough(this, dc);
    const wxSize client = GetClientSize();
    dc.SetTextForeground(kTabText);
    dc.SetFont(m_dialog->m_font);
    const wxSize head = dc.GetMultiLineTextExtent(m_dialog->m_headline);
    const int headHeight = std::max(head.y, 32);
    const int left = (client.x - head.x - 32 - 5) / 2;
    dc.DrawText(m_dialog->m_headline, left, 5 + (headHeight - head.y) / 2);
    if (m_picture.IsOk())
      dc.DrawBitmap(m_picture, left + head.x + 5, 5 + (headHeight - 32) / 2, true);
    dc.SetFont(GetFont());
    const wxSize copyright = dc.GetMultiLineTextExtent(m_dialog->m_copyright);
    dc.DrawText(m_dialog->m_copyright, (client.x - copyright.x) / 2, 5 + headHeight + 5);
  }

  CAboutDialog* m_dialog;
  wxBitmap m_picture;
};

wxNotebook_About::wxNotebook_About(wxWindow* parent)
    : wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                    wxAUI_NB_TOP | wxAUI_NB_SCROLL_BUTTONS) {
  SetName("notebook");
  SetArtProvider(new CAboutTabArt);
  // The hidden page's settings and picture come from the resource archive.
  wxLogNull quiet;
  wxOrviskModule* module = GetModule();
  const ResourceArchive* archive = module ? module->GetResourceArchive() : nullptr;
  wxString ini;
  if (archive && archive->LoadText("config.ini", ini)) ReadEasterEggConfig(ini);
  if (archive && !m_pictureFile.empty()) {
    std::unique_ptr<wxInputStream> stream(archive->OpenFile(m_pictureFile));
    if (stream) m_picture.LoadFile(*stream, wxBITMAP_TYPE_JPEG);
  }
}

wxSize wxNotebook_About::DoGetBestSize() const {
  wxSize best = wxAuiNotebook::DoGetBestSize();
  if (GetPageCount() == 0) return best;
  // The first page's text decides the height: as tall as its content.
  if (auto* html = dynamic_cast<wxHtmlWindowLink*>(GetPage(0)->FindWindow("html")))
    best.y += html->GetContentHeight() - html->GetBestSize().y + 4;
  return best;
}

CAboutDialog::CAboutDialog() : m_font(wxFontInfo(16).Bold()) {
  m_buttonFlags = 0;
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CAboutDialog::OnPaint, this);
  Bind(wxEVT_SIZE, &CAboutDialog::OnSize, this);
  Bind(wxEVT_CHAR_HOOK, &CAboutDialog::OnCharHook, this);
}

CAboutDialog::~CAboutDialog() {
  if (m_notebook && m_notebook->GetSelection() != wxNOT_FOUND)
    g_lastAboutPage = m_notebook->GetSelection();
}

bool CAboutDialog::Create(wxWindow* parent, const AboutData& data) {
  SetBackgroundColour(wxColour(0, 0, 128));
  if (!wxXmlResource::Get()->LoadDialog(this, parent, "about")) return false;
  m_headline = wxString::Format(" %s %s %s %s", data.info.GetName(), GetMessageText(186),
                                data.info.GetVersion(), wxString());
  m_copyright = data.info.GetCopyright();
  m_header = new CAboutHeader(this);
  m_notebook = new wxNotebook_About(this);
  wxXmlResource::Get()->AttachUnknownControl("header", m_header, this);
  wxXmlResource::Get()->AttachUnknownControl("notebook", m_notebook, this);
  CreatePages(data);
  if (data.info.HasIcon()) SetIcon(data.info.GetIcon());
  SetTitle(GetStockMenuLabel(wxID_ABOUT, STOCK_LABEL_NO_ELLIPSIS));
  wxSizer* buttons = CreateStdButtonSizer(this, wxCLOSE, wxString());
  if (wxWindow* close = FindWindow(wxID_CANCEL)) close->SetBackgroundColour(*wxBLACK);
  if (wxSizer* top = GetSizer())
    top->Add(buttons, 0, wxEXPAND | wxALL, ConvertDialogToPixels(wxSize(2, 0)).x);
  SetMinSize(wxSize(640, 480));
  Fit();
  m_notebook->InvalidateBestSize();
  Fit();
  Centre(wxBOTH);
  return true;
}

void CAboutDialog::InitDialog() {
  CDialog::InitDialog();
  // A page this box does not have (the hidden one) leaves the first selected.
  // The book changes its page once it is on the screen: before, GTK is asked
  // to move the focus between windows it has not made yet.
  // The keys start in the page (its text scrolls; Ctrl+Tab turns the pages).
  const int page = g_lastAboutPage;
  if (!m_notebook) return;
  CallAfter([this, page] {
    if (page > 0 && static_cast<size_t>(page) < m_notebook->GetPageCount())
      m_notebook->SetSelection(static_cast<size_t>(page));
    if (wxWindow* shown = m_notebook->GetCurrentPage()) {
      wxWindow* html = shown->FindWindow("html");
      (html ? html : shown)->SetFocus();
    }
  });
}

void CAboutDialog::ShowHtmlPage(int index, const wxString& html) {
  if (!m_notebook || index < 0 || static_cast<size_t>(index) >= m_notebook->GetPageCount()) return;
  wxWindow* page = m_notebook->GetPage(static_cast<size_t>(index));
  auto* window = dynamic_cast<wxHtmlWindow*>(page->FindWindow("html"));
  if (!window) return;
  {
    wxLogNull quiet;
    window->SetPage(html);
  }
  m_notebook->SetPageText(static_cast<size_t>(index), TranslateText(window->GetOpenedPageTitle()));
  RelateHtmlToMainStatusBar(window);
}

void CAboutDialog::PaintBackground(wxDC& dc, const wxPoint& offset) const {
  const wxSize size = GetClientSize();
  const wxRect all(-offset.x, -offset.y, size.x, size.y);
  if (wxDisplayDepth() > 8)
    dc.GradientFillLinear(all, *wxBLACK, wxColour(0, 0, 255), wxEAST);
  else {
    dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(all);
  }
}

void CAboutDialog::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  PaintBackground(dc, wxPoint(0, 0));
}

void CAboutDialog::OnSize(wxSizeEvent& event) {
  event.Skip();
  // The gradient spans the whole window: each part of it moves with a resize.
  Refresh(false);
  if (m_header) m_header->Refresh(false);
}

void CAboutDialog::OnCharHook(wxKeyEvent& event) {
  if (!m_notebook) {
    event.Skip();
    return;
  }
  if (m_notebook->HandleKey(event.GetKeyCode(), event.ControlDown(), event.ShiftDown())) return;
  // Ctrl+Tab and Ctrl+Page Down turn to the next page, with Shift or Page Up
  // to the one before, wherever the keys are in the book.
  const int key = event.GetKeyCode();
  if (event.ControlDown() && (key == WXK_TAB || key == WXK_PAGEDOWN || key == WXK_PAGEUP)) {
    m_notebook->AdvanceSelection(key == WXK_TAB ? !event.ShiftDown() : key == WXK_PAGEDOWN);
    if (wxWindow* page = m_notebook->GetCurrentPage()) {
      wxWindow* html = page->FindWindow("html");
      (html ? html : page)->SetFocus();
    }
    return;
  }
  event.Skip();
}

int GetLastAboutPage() { return g_lastAboutPage; }

void ShowAboutBox(wxWindow* parent) {
  AboutData data;
  GetAboutInfo(data, GetModule() ? &GetModule()->GetLocale() : nullptr);
  CAboutDialog dialog;
  if (dialog.Create(parent, data)) dialog.ShowModal();
}
