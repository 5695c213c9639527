#include "app/statusbar.h"

#include <algorithm>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filefn.h>
#include <wx/mdi.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/time.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/appclipboard.h"
#include "core/descriptions.h"
#include "core/messages.h"
#include "helpers/clipboard.h"
#include "helpers/clipboardoffer.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stocktext.h"
#include "helpers/winutil.h"
#include "platform/clipwatch.h"

namespace {

time_t (*g_clockSource)() = nullptr;

time_t ClockNow() { return g_clockSource ? g_clockSource() : time(nullptr); }

// Clipboard formats a summary can name, by the names the desktop registers.
const char* const kNamedFormats[] = {
    "text/uri-list", "x-special/gnome-copied-files",
    "text/html",     "image/png",
    "image/bmp",     "image/jpeg",
    "image/tiff",    "application/rtf",
    "text/rtf",      "image/svg+xml",
};

void ReplaceLineBreaks(wxString& text) {
  text.Replace("\r", "<CR>");
  text.Replace("\n", "<LF>");
}

}  // namespace

wxString FormatClipboardSummaryOf(bool hasAnyFormat, const wxString* text,
                                  const wxArrayString& formatNames, size_t maxLength,
                                  const wxString& emptyText) {
  wxString result;
  if (!hasAnyFormat)
    result = "<" + (emptyText.empty() ? wxString("empty") : emptyText) + ">";
  else if (text && !text->empty())
    result = "\"" + text->Left(maxLength) + "\"";
  else
    result = wxJoin(formatNames, ',', 0);
  ReplaceLineBreaks(result);
  return result;
}

wxString SummarizeClipboard(const pvx_clipboard_contents& contents, size_t maxLength,
                            const wxString& emptyText) {
  wxArrayString names;
  const wxString text = wxString::FromUTF8(contents.text.data(), contents.text.size());
  bool any = contents.has_text;
  const bool hasText = contents.has_text && !text.empty();
  if (contents.has_text) names.Add("<text>");
  if (!hasText) {
    for (const char* name : kNamedFormats) {
      if (!ContentsOffer(contents, name)) continue;
      any = true;
      names.Add(name);
    }
    static const std::string bitmap(wxDataFormat(wxDF_BITMAP).GetId().utf8_str());
    if (ContentsOffer(contents, bitmap) && names.Index("image/png") == wxNOT_FOUND) {
      any = true;
      names.Add("<bitmap>");
    }
  }
  return FormatClipboardSummaryOf(any, hasText ? &text : nullptr, names, maxLength, emptyText);
}

long GetLocalTimeZoneBias() {
  return -static_cast<long>(wxDateTime::TimeZone(wxDateTime::Local).GetOffset());
}

void DescribeMoment(long timeZoneBias, wxArrayString& lines, bool labels) {
  AppendThreeDayDates(timeZoneBias, lines, labels);
}

// ---------------------------------------------------------------------------

CClipboardPopup::CClipboardPopup(wxWindow* owner) : m_owner(owner) {}

CClipboardPopup::~CClipboardPopup() {
  // The owner's answer may still come; it must not reach a pop-up that is
  // gone (its box, if already on its way, goes with it).
  pvx_clipboard_read_cancel(m_read);
}

void CClipboardPopup::OnShow(wxCommandEvent&) {
  // No desktop program shows the clipboard; its contents are shown here,
  // from the owner's answer, which is not waited for (as the field asks).
  // A second click before the answer gets the same box.
  if (m_read) return;
  m_reading = true;
  const unsigned long read = pvx_clipboard_read_async(ClipboardTextFormats(), &OnShowAnswer, this);
  if (m_reading) m_read = read;
  m_reading = false;
}

void CClipboardPopup::OnShowAnswer(const pvx_clipboard_contents& contents, void* data) {
  auto* popup = static_cast<CClipboardPopup*>(data);
  popup->m_read = 0;
  popup->m_reading = false;
  const wxString summary = SummarizeClipboard(contents, 4000, GetMessageText(37));
  // The box waits in an event loop of its own: it is shown from the main
  // loop, not inside the toolkit's handling of the answer.
  popup->CallAfter([popup, summary] {
    wxWindow* parent = popup->m_owner ? popup->m_owner : wxGetActiveWindow();
    wxMessageBox(summary, GetMessageText(220), wxOK | wxICON_INFORMATION,
                 parent ? wxGetTopLevelParent(parent) : nullptr);
  });
}

void CClipboardPopup::OnClear(wxCommandEvent&) {
  wxClipboardLocker lock;
  if (!lock) return;
  // Under X11 another program may own the clipboard: taking it over with
  // nothing and letting go empties it for everybody.
  NoteClipboardWritten();
  wxTheClipboard->SetData(new wxTextDataObject(wxString()));
  wxTheClipboard->Clear();
}

void CClipboardPopup::OnUpdateClear(wxUpdateUIEvent& event) { event.Enable(true); }

void CClipboardPopup::OnPlainText(wxCommandEvent&) {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (wxMessageBox(GetMessageText(192), GetAppName(), wxOK | wxCANCEL | wxICON_QUESTION, top) !=
      wxOK)
    return;
  FlattenClipboardToText(top);
}

void CClipboardPopup::OnUpdatePlainText(wxUpdateUIEvent& event) {
  event.Enable(IsClipboardKindAvailable(CLIPBOARD_KIND_TEXT, true));
}

wxBEGIN_EVENT_TABLE(CClipboardPopup, wxEvtHandler)
  EVT_MENU(XRCID("clipboard_show"), CClipboardPopup::OnShow)
  EVT_MENU(XRCID("clipboard_clear"), CClipboardPopup::OnClear)
  EVT_UPDATE_UI(XRCID("clipboard_clear"), CClipboardPopup::OnUpdateClear)
  EVT_MENU(XRCID("clipboard_plaintext"), CClipboardPopup::OnPlainText)
  EVT_UPDATE_UI(XRCID("clipboard_plaintext"), CClipboardPopup::OnUpdatePlainText)
wxEND_EVENT_TABLE()

void CClockPopup::OnCopyTime(wxCommandEvent&) {
  wxArrayString lines;
  DescribeMoment(GetLocalTimeZoneBias(), lines, false);
  if (lines.size() > 1) SetClipboardText(lines[1], 1);
}

void CClockPopup::OnCopyDate(wxCommandEvent&) {
  CopyTextToClipboard(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, FormatToday());
}

wxBEGIN_EVENT_TABLE(CClockPopup, wxEvtHandler)
  EVT_MENU(XRCID("clipboard_time"), CClockPopup::OnCopyTime)
  EVT_MENU(XRCID("clipboard_date"), CClockPopup::OnCopyDate)
wxEND_EVENT_TABLE()

// ---------------------------------------------------------------------------

CStatusBar::CStatusBar() : m_timer(this) {}

CStatusBar::CStatusBar(wxWindow* parent, wxWindowID id, long style) : m_timer(this) {
  Create(parent, id, true, style);
}

CStatusBar::~CStatusBar() {
  m_timer.Stop();
  RemoveClipboardOfferListener(m_offerListener);
  if (m_handlerOwner) {
    m_handlerOwner->Unbind(wxEVT_MENU_HIGHLIGHT, &CStatusBar::OnMenuHighlight, this);
    m_handlerOwner->Unbind(wxEVT_MENU_CLOSE, &CStatusBar::OnMenuClose, this);
    m_handlerOwner->RemoveEventHandler(m_clockPopup);
    m_handlerOwner->RemoveEventHandler(m_clipboardPopup);
  }
  delete m_clockPopup;
  delete m_clipboardPopup;
}

bool CStatusBar::Create(wxWindow* parent, wxWindowID id, bool seconds, long style) {
  // The size grip belongs to a window of its own; a child frame of the
  // multiple-document frame is a page inside its parent here.
  wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr;
  if (top && !dynamic_cast<wxMDIChildFrameBase*>(top))
    style |= wxSTB_SIZEGRIP;
  else
    style &= ~static_cast<long>(wxSTB_SIZEGRIP);
  if (!wxStatusBar::Create(parent, id, style, "statusBar")) return false;
  m_seconds = seconds;
  SetFieldsCount(4);
  PushHandlers();
  // The field shows each answer of the clipboard's owner as it comes.
  m_offerListener = AddClipboardOfferListener([this] { ShowClipboardSummary(); });
  return true;
}

void CStatusBar::PushHandlers() {
  wxWindow* parent = GetParent();
  if (!parent || m_handlerOwner) return;
  m_clipboardPopup = new CClipboardPopup(parent);
  m_clockPopup = new CClockPopup;
  // The clock handler ends up in front of the clipboard handler.
  parent->PushEventHandler(m_clipboardPopup);
  parent->PushEventHandler(m_clockPopup);
  parent->Bind(wxEVT_MENU_HIGHLIGHT, &CStatusBar::OnMenuHighlight, this);
  parent->Bind(wxEVT_MENU_CLOSE, &CStatusBar::OnMenuClose, this);
  m_handlerOwner = parent;
}

void CStatusBar::OnMenuHighlight(wxMenuEvent& event) {
  WidenMessage(true);
  event.Skip();  // the frame shows the help
}

void CStatusBar::OnMenuClose(wxMenuEvent& event) {
  WidenMessage(false);
  event.Skip();
}

void CStatusBar::WidenMessage(bool wide) {
  // Before the fields are set up there is no clock's width to keep.
  if (wide == m_wide || m_widths[3] == 0) return;
  m_wide = wide;
  const int widened[4] = {-1, 0, 0, m_widths[3]};
  SetStatusWidths(4, wide ? widened : m_widths);
}

void CStatusBar::SetupFields(bool showFolder, bool utc) {
  int width = 0, height = 0;
  GetTextExtent(FormatClockTime(ClockNow()), &width, &height);
  const int widths[4] = {-1, showFolder ? -1 : 0, -1, 2 * width};
  std::copy(widths, widths + 4, m_widths);
  if (!m_wide) SetStatusWidths(4, m_widths);
  // Called again after an options change: the clock keeps running (a
  // second call must not stop it).
  if (!m_timer.IsRunning()) ArmClock();
  UpdateClock();
  SetUTC(utc);
}

void CStatusBar::SetUTC(bool utc) {
  m_utc = utc;
  ResetClock();
}

wxString CStatusBar::FormatClockTime(time_t when) const {
  const wxDateTime moment(when);
  return moment.Format(m_seconds ? "%X" : "%H:%M", m_utc ? wxDateTime::UTC : wxDateTime::Local)
      .Left(80);
}

void CStatusBar::UpdateClock(const wxString* text) {
  const time_t now = ClockNow();
  const bool changed = m_seconds ? now != m_lastShown : now / 60 != m_lastShown / 60;
  if (changed) SetStatusText(text ? *text : FormatClockTime(now), FIELD_CLOCK);
  m_lastShown = now;
}

void CStatusBar::ResetClock() {
  m_lastShown = 0;
  UpdateClock();
}

void CStatusBar::DoUpdateStatusText(int number) {
  const bool writing = m_writingField;
  m_writingField = true;
  wxStatusBar::DoUpdateStatusText(number);
  m_writingField = writing;
}

void CStatusBar::Update() {
  wxStatusBar::Update();
  UpdateClipboardField();
  UpdateFolderField();
}

void CStatusBar::UpdateClipboardField() {
  if (m_writingField) return;
  // The clipboard's owner is asked again only when the clipboard has
  // changed, without waiting (the first paint never waits on another
  // program): the field shows the last answer until the new one comes.
  ClipboardOffer();
  ShowClipboardSummary();
}

void CStatusBar::ShowClipboardSummary() {
  if (m_writingField) return;
  const unsigned long answers = ClipboardOfferAnswers();
  if (answers != m_clipboardAnswer) {
    m_clipboardAnswer = answers;
    m_clipboardSummary = SummarizeClipboard(ClipboardOffer(), 100, GetMessageText(37));
  }
  if (GetStatusText(FIELD_CLIPBOARD) != m_clipboardSummary)
    SetStatusText(m_clipboardSummary, FIELD_CLIPBOARD);
}

void CStatusBar::SetClockSource(time_t (*source)()) { g_clockSource = source; }

void CStatusBar::PopupFieldMenu(const wxString& name, const wxPoint& point) {
  wxWindow* parent = GetParent();
  if (!parent) return;
  wxAcceleratorArray entries;
  BuildMainAccelerators(entries, true, nullptr);
  wxMenu* menu = LoadMenuWithAccelerators(name, entries);
  if (!menu) return;
  parent->PopupMenu(menu, parent->ScreenToClient(ClientToScreen(point)));
  delete menu;
}

void CStatusBar::OnLeftDown(wxMouseEvent& event) {
  const int field = FindStatusFieldAt(this, event.GetPosition());
  if (field == FIELD_CLIPBOARD)
    PopupFieldMenu("popup_clipboard", event.GetPosition());
  else if (field == FIELD_CLOCK)
    PopupFieldMenu("popup_clock", event.GetPosition());
  else
    event.Skip();
}

// The clock wakes the program once when the shown second (or minute) ends,
// not several times a second: an idle program sleeps.
void CStatusBar::ArmClock() {
  const wxLongLong now = wxGetUTCTimeMillis();
  const long period = m_seconds ? 1000 : 60000;
  const long left = period - static_cast<long>((now % period).ToLong());
  // A little past the boundary, so that the new second has begun.
  m_timer.StartOnce(static_cast<int>(left) + 20);
}

void CStatusBar::OnTimer(wxTimerEvent&) {
  UpdateClock();
  UpdateFolderField();
  ArmClock();
}

void CStatusBar::UpdateFolderField() {
  const wxString folder = wxGetCwd();
  if (GetStatusText(FIELD_FOLDER) != folder) SetStatusText(folder, FIELD_FOLDER);
}

void CStatusBar::OnMotion(wxMouseEvent& event) {
  event.Skip();
  wxString tip;
  switch (FindStatusFieldAt(this, event.GetPosition())) {
    case FIELD_MESSAGE: tip = GetMessageText(222); break;
    case FIELD_CLIPBOARD: tip = GetMessageText(220); break;
    case FIELD_CLOCK: {
      wxArrayString lines;
      DescribeMoment(GetLocalTimeZoneBias(), lines, true);
      tip = wxJoin(lines, '\n', 0);
      break;
    }
    default: break;
  }
  if (tip != GetToolTipText()) SetToolTip(tip);
}

wxBEGIN_EVENT_TABLE(CStatusBar, wxStatusBar)
  EVT_LEFT_DOWN(CStatusBar::OnLeftDown)
  EVT_TIMER(wxID_ANY, CStatusBar::OnTimer)
  EVT_MOTION(CStatusBar::OnMotion)
wxEND_EVENT_TABLE()

// ---------------------------------------------------------------------------

wxString ShortenFolderStatus(const wxString& path) {
  if (path.length() <= 37) return path;
  return "..." + path.Right(37);
}

wxDirDialogEx::wxDirDialogEx(wxWindow* parent, const wxString& message, const wxString& defaultPath,
                             long style)
    : wxDirDialog(parent, message, defaultPath, style) {}

int wxDirDialogEx::ShowModal() {
  // The desktop's folder chooser has neither a network root nor a status
  // line; an empty choice counts as cancelled.
  const int result = wxDirDialog::ShowModal();
  if (result != wxID_OK || GetPath().empty()) return wxID_CANCEL;
  return wxID_OK;
}
