/*
 * Carries text between the source editor and the model. A user's edit restarts a timer and sends
 * wxEVT_TEXT; once the text has been quiet, the delayed event hands it to the controller, which
 * names this editor as the sender so that the editor ignores the echo. Text coming the other way
 * replaces the contents with modification events switched off, so it does not start another round.
 * The control must be created before its change handler, and the handler has to go before the
 * control does.
 */
#include "markup/texteditor.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/time.h>

#include "helpers/editrouting.h"

wxDEFINE_EVENT(wxEVT_DELAYED_STC_CHANGE, wxCommandEvent);

namespace {

// Only inserted and deleted text counts as a change; restyling or folding the text raises no event
// through this mask.
const int kModMask = wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT;

}  // namespace

// ---- wxDelayStcChangeHandler -------------------------------------------------

wxDelayStcChangeHandler::wxDelayStcChangeHandler(wxStyledTextCtrl* control, wxEvtHandler* sink)
    : m_control(control), m_sink(sink), m_timer(this) {
  Suspend();
  Connect(true);
  Bind(wxEVT_TIMER, &wxDelayStcChangeHandler::OnTimer, this);
}

// Unbinding calls into the control, so the control must still be alive here. TextEditor deletes
// this handler in its own destructor, before its base classes are torn down.
wxDelayStcChangeHandler::~wxDelayStcChangeHandler() {
  m_timer.Stop();
  Connect(false);
}

void wxDelayStcChangeHandler::Suspend() { m_control->SetModEventMask(0); }

void wxDelayStcChangeHandler::Resume() { m_control->SetModEventMask(kModMask); }

// Calls that change nothing return early: a second Bind would run each handler twice for every
// event.
void wxDelayStcChangeHandler::Connect(bool connect) {
  if (connect == m_connected) return;
  m_connected = connect;
  if (connect) {
    m_control->Bind(wxEVT_IDLE, &wxDelayStcChangeHandler::OnIdle, this);
    m_control->Bind(wxEVT_STC_MODIFIED, &wxDelayStcChangeHandler::OnModified, this);
  } else {
    m_control->Unbind(wxEVT_IDLE, &wxDelayStcChangeHandler::OnIdle, this);
    m_control->Unbind(wxEVT_STC_MODIFIED, &wxDelayStcChangeHandler::OnModified, this);
  }
}

void wxDelayStcChangeHandler::OnModified(wxStyledTextEvent& event) {
  if (event.GetModificationType() & kModMask) {
    // Each edit starts the wait again: edits at 0, 400 and 900 ms lead to one delayed event, at
    // about 1900 ms. The time is stored before wxEVT_TEXT goes out, so its listeners already see
    // the change as pending.
    m_lastChange = wxGetLocalTimeMillis();
    m_timer.StartOnce(kDelayMs);
    wxCommandEvent updated(wxEVT_TEXT, m_control->GetId());
    updated.SetEventObject(m_control);
    m_control->GetEventHandler()->ProcessEvent(updated);
  }
  event.Skip();
}

void wxDelayStcChangeHandler::OnIdle(wxIdleEvent& event) {
  // A mask of 0 is what marks the control as suspended, so a suspension lasts no longer than the
  // next idle event.
  if (m_control->GetModEventMask() == 0) Resume();
  event.Skip();
}

void wxDelayStcChangeHandler::OnTimer(wxTimerEvent&) {
  if (m_lastChange < 0) return;
  // When the timer fires after 990 ms, for example, it is started once more for the remaining 10
  // ms.
  const wxLongLong quiet = wxGetLocalTimeMillis() - m_lastChange;
  if (quiet < kDelayMs) {
    // A timer may fire a little early; the rule is a full second of quiet.
    m_timer.StartOnce(static_cast<int>((kDelayMs - quiet).GetValue()));
    return;
  }
  SendDelayed();
}

void wxDelayStcChangeHandler::Flush() {
  if (m_lastChange < 0) return;
  m_timer.Stop();
  SendDelayed();
}

// The pending mark is cleared before the event is sent, since the tree canvas, told of the change
// while the event is processed, will not follow the caret while a change is pending. ProcessEvent
// runs the handlers at once, so they have finished when Flush returns.
void wxDelayStcChangeHandler::SendDelayed() {
  m_lastChange = -1;
  wxCommandEvent delayed(wxEVT_DELAYED_STC_CHANGE, m_control->GetId());
  delayed.SetEventObject(m_control);
  m_sink->ProcessEvent(delayed);
}

// ---- TextEditor --------------------------------------------------------------

TextEditor::TextEditor(ControllerBase* controller) : ViewBase(controller) {}

// The pushed menu handler has to leave the window's handler chain before it is deleted, or the
// chain would keep a dangling pointer. Both pointers are null if Create never succeeded.
TextEditor::~TextEditor() {
  if (m_editMenu) {
    RemoveEventHandler(m_editMenu);
    delete m_editMenu;
  }
  delete m_change;
}

bool TextEditor::Create(wxWindow* parent, wxWindowID id) {
  if (!wxStyledTextCtrl::Create(parent, id, wxDefaultPosition, wxDefaultSize, 0, wxSTCNameStr))
    return false;
  SetFoldProperties();
  SetMarginType(0, wxSTC_MARGIN_NUMBER);
  SetMarginWidth(0, 32);
  const struct {
    int marker;
    int symbol;
  } markers[] = {
      {wxSTC_MARKNUM_FOLDER, wxSTC_MARK_BOXPLUS},
      {wxSTC_MARKNUM_FOLDEROPEN, wxSTC_MARK_BOXMINUS},
      {wxSTC_MARKNUM_FOLDERSUB, wxSTC_MARK_VLINE},
      {wxSTC_MARKNUM_FOLDEREND, wxSTC_MARK_BOXPLUSCONNECTED},
      {wxSTC_MARKNUM_FOLDEROPENMID, wxSTC_MARK_BOXMINUSCONNECTED},
      {wxSTC_MARKNUM_FOLDERMIDTAIL, wxSTC_MARK_TCORNER},
      {wxSTC_MARKNUM_FOLDERTAIL, wxSTC_MARK_LCORNER},
  };
  for (const auto& m : markers) MarkerDefine(m.marker, m.symbol, *wxWHITE, *wxBLACK);
  SetMarginType(1, wxSTC_MARGIN_SYMBOL);
  SetMarginMask(1, static_cast<int>(wxSTC_MASK_FOLDERS));
  SetMarginWidth(1, 32);
  // Without this, a click in the folding margin raises no margin event and OnMarginClick never
  // runs.
  SetMarginSensitive(1, true);
  SetFoldFlags(wxSTC_FOLDFLAG_LINEBEFORE_CONTRACTED | wxSTC_FOLDFLAG_LINEAFTER_CONTRACTED);
  SetTabWidth(4);
  SetUseTabs(false);
  // The editor is both the watched control and the sink, so the delayed event comes back to
  // OnDelayedChange, bound below.
  m_change = new wxDelayStcChangeHandler(this, this);
  m_editMenu = PushEditMenuHandler(this, new wxStcEditMenuTarget(this));
  Bind(wxEVT_TEXT, &TextEditor::OnTextUpdated, this);
  Bind(wxEVT_DELAYED_STC_CHANGE, &TextEditor::OnDelayedChange, this);
  Bind(wxEVT_SET_FOCUS, &TextEditor::OnFocus, this);
  Bind(wxEVT_STC_MARGINCLICK, &TextEditor::OnMarginClick, this);
  return true;
}

void TextEditor::SetFoldProperties() {
  for (const char* name : {"fold", "fold.comment", "fold.compact", "fold.preprocessor", "fold.html",
                           "fold.html.preprocessor"})
    SetProperty(name, "1");
}

void TextEditor::ApplyMarkupStyles(int lexer) {
  SetLexer(lexer);
  // A new lexer starts from its own defaults.
  SetFoldProperties();
  // The table holds references to its colours, so this one needs a variable that lives as long as
  // the table.
  const wxColour grey = wxTheColourDatabase->Find("GREY");
  const struct {
    int style;
    const wxColour& colour;
    bool bold;
  } styles[] = {
      {0, *wxBLACK, false}, {1, *wxBLUE, false},  {2, *wxBLUE, false},  {3, *wxRED, false},
      {4, *wxRED, true},    {5, *wxBLACK, false}, {6, *wxBLACK, false}, {7, *wxBLACK, false},
      {8, *wxBLUE, false},  {9, grey, false},     {10, *wxRED, true},   {11, *wxBLUE, false},
      {12, *wxBLUE, false}, {13, *wxBLUE, false}, {17, *wxRED, false},
  };
  for (const auto& s : styles) {
    StyleSetForeground(s.style, s.colour);
    StyleSetBold(s.style, s.bold);
  }
  SetFont(wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT));
}

// An invalid font leaves the styles alone but is still passed to the window, whose answer is
// returned.
bool TextEditor::SetFont(const wxFont& font) {
  if (font.IsOk()) {
    StyleSetFont(wxSTC_STYLE_DEFAULT, const_cast<wxFont&>(font));
    // The lexer's styles keep their colours and weight but take the face.
    for (int style = 0; style < wxSTC_STYLE_DEFAULT; ++style) {
      StyleSetFaceName(style, font.GetFaceName());
      StyleSetSize(style, font.GetPointSize());
    }
  }
  return wxStyledTextCtrl::SetFont(font);
}

void TextEditor::ResetUndo() {
  EmptyUndoBuffer();
  SetSavePoint();
}

// Replacing the text after the editor's own change would throw away the caret position and the
// undo history. The outcome is not looked at: when another view's change fails, the editor shows
// the text the model kept.
void TextEditor::UpdateFromModel(bool, ViewBase* sender) {
  if (sender == this) return;
  TextController* controller = dynamic_cast<TextController*>(GetController());
  TextModel* model = controller ? controller->GetTextModel() : nullptr;
  if (model) SetTextQuietly(model->GetText());
}

// The control refuses changes from the program as well while it is read-only, so the flag is
// lifted for the replacement and put back afterwards. The undo history is emptied last, so Undo
// cannot bring back the previous text.
void TextEditor::SetTextQuietly(const wxString& text) {
  const bool readOnly = GetReadOnly();
  if (m_change) m_change->Suspend();
  SetReadOnly(false);
  ClearAll();
  SetText(text);
  ResetUndo();
  SetReadOnly(readOnly);
  if (m_change) m_change->Resume();
}

void TextEditor::FocusAtStart() {
  SetFocus();
  SetSelection(0, 0);
}

// The first edit after a reload replaces the canvas's "Reloaded" or "Syntax error" in the status
// bar.
void TextEditor::OnTextUpdated(wxCommandEvent& event) {
  if (ControllerBase* controller = GetController()) controller->SetStatusText(_("Ready"));
  event.Skip();
}

void TextEditor::OnDelayedChange(wxCommandEvent& event) {
  if (auto* controller = dynamic_cast<TextController*>(GetController()))
    controller->UpdateModel(GetText(), this);
  event.Skip();
}

// The event is skipped so that the control's own focus handling, which shows the caret, still
// runs.
void TextEditor::OnFocus(wxFocusEvent& event) {
  if (ControllerBase* controller = GetController()) controller->ActivateView(this);
  event.Skip();
}

void TextEditor::OnMarginClick(wxStyledTextEvent& event) {
  if (event.GetMargin() != 1) return;
  const int line = LineFromPosition(event.GetPosition());
  // The fold level carries flag bits beside its number; only a line with the header flag begins a
  // block that can be folded.
  if (GetFoldLevel(line) & wxSTC_FOLDLEVELHEADERFLAG) ToggleFold(line);
}

// The styles are set on the live control, so they wait until the base class has created it.
bool XmlEditor::Create(wxWindow* parent, wxWindowID id) {
  if (!TextEditor::Create(parent, id)) return false;
  ApplyMarkupStyles(wxSTC_LEX_XML);
  return true;
}

bool XrcEditor::Create(wxWindow* parent, wxWindowID id) {
  if (!TextEditor::Create(parent, id)) return false;
  ApplyMarkupStyles(wxSTC_LEX_XML);
  return true;
}
