#include "viewers/imagesource.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <wx/accel.h>
#include <wx/ffile.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/module.h"
#include "core/options.h"
#include "helpers/winutil.h"
#include "viewers/imageviewer.h"

namespace {

// How long after the last key the text is read back into the picture.
const int kTextDelayMs = 400;
// A file larger than this is shown as the picture written, not read whole.
const wxFileOffset kMaxSourceFileBytes = 64 << 20;

// A command no window handles: the keys the editor keeps for typing name it,
// so that the look-up of accelerators stops at the editor and the key goes
// on to the text (the viewer's plain letters would zoom, crop, rotate...).
int TypingPassId() {
  static const int id = wxWindow::NewControlId();
  return id;
}

const wxAcceleratorTable& TypingAccelerators() {
  static wxAcceleratorTable table;
  if (table.IsOk()) return table;
  std::vector<wxAcceleratorEntry> entries;
  for (int c = 32; c < 127; ++c) {
    if (c >= 'a' && c <= 'z') continue;
    entries.emplace_back(wxACCEL_NORMAL, c, TypingPassId());
    entries.emplace_back(wxACCEL_SHIFT, c, TypingPassId());
  }
  for (int key : {WXK_NUMPAD_ADD, WXK_NUMPAD_SUBTRACT, WXK_NUMPAD_MULTIPLY, WXK_NUMPAD_DIVIDE,
                  WXK_NUMPAD_DECIMAL, WXK_NUMPAD0, WXK_NUMPAD1, WXK_NUMPAD2, WXK_NUMPAD3,
                  WXK_NUMPAD4, WXK_NUMPAD5, WXK_NUMPAD6, WXK_NUMPAD7, WXK_NUMPAD8, WXK_NUMPAD9})
    entries.emplace_back(wxACCEL_NORMAL, key, TypingPassId());
  table = wxAcceleratorTable(int(entries.size()), entries.data());
  return table;
}

bool IsEditCommand(int id) {
  return id == wxID_UNDO || id == wxID_REDO || id == wxID_CUT || id == wxID_COPY ||
         id == wxID_PASTE || id == wxID_CLEAR || id == wxID_SELECTALL;
}

bool SamePixels(const wxImage& a, const wxImage& b) {
  if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
  const size_t pixels = size_t(a.GetWidth()) * size_t(a.GetHeight());
  if (std::memcmp(a.GetData(), b.GetData(), pixels * 3) != 0) return false;
  if (a.HasAlpha() != b.HasAlpha() || a.HasMask() != b.HasMask()) return false;
  if (a.HasAlpha() && std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) != 0) return false;
  if (a.HasMask() && (a.GetMaskRed() != b.GetMaskRed() || a.GetMaskGreen() != b.GetMaskGreen() ||
                      a.GetMaskBlue() != b.GetMaskBlue()))
    return false;
  return true;
}

// The index of the window's (or the sizer's) item in the sizer; -1 when it
// has none.
int PlaceInSizer(wxSizer* sizer, wxWindow* window, wxSizer* child) {
  int index = 0;
  for (wxSizerItem* item : sizer->GetChildren()) {
    if ((window && item->GetWindow() == window) || (child && item->GetSizer() == child))
      return index;
    ++index;
  }
  return -1;
}

// The file's text: its bytes as UTF-8, else one character a byte.
bool ReadSourceFile(const wxString& path, wxString* text) {
  if (path.empty() || !wxFileExists(path)) return false;
  wxFFile file(path, "rb");
  if (!file.IsOpened()) return false;
  const wxFileOffset length = file.Length();
  if (length <= 0 || length > kMaxSourceFileBytes) return false;
  std::vector<char> bytes(static_cast<size_t>(length));
  if (file.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
  wxString result = wxString::FromUTF8(bytes.data(), bytes.size());
  if (result.empty()) result = wxString::From8BitData(bytes.data(), bytes.size());
  *text = result;
  return true;
}

}  // namespace

// ---- the editor ----

bool CImageSourceEditor::Create(wxWindow* parent, wxWindowID id) {
  if (!wxSourceEditor::Create(parent, id, wxDefaultPosition, wxDefaultSize, 0, "stcwindow"))
    return false;
  // The component's events are the editor window's business; this editor
  // lives in a viewer and reports its changes through the control's own.
  SetSendEvents(false);
  StyleSetFont(wxSTC_STYLE_DEFAULT, wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT));
  StyleClearAll();
  // Both formats are C source.
  SetLexer(wxSTC_LEX_CPP);
  const wxColour grey("GREY");
  StyleSetForeground(wxSTC_C_COMMENT, grey);
  StyleSetForeground(wxSTC_C_COMMENTLINE, grey);
  StyleSetForeground(wxSTC_C_IDENTIFIER, *wxBLUE);
  StyleSetForeground(wxSTC_C_STRING, *wxRED);
  StyleSetForeground(wxSTC_C_NUMBER, wxColour("DARK GREEN"));
  StyleSetForeground(wxSTC_C_PREPROCESSOR, grey);
  for (const char* name : {"fold", "fold.comment", "fold.compact", "fold.preprocessor", "fold.html",
                           "fold.html.preprocessor"})
    SetProperty(name, "1");
  SetMarginType(0, wxSTC_MARGIN_NUMBER);
  SetMarginWidth(0, 32);
  const wxColour white("WHITE"), black("BLACK");
  MarkerDefine(wxSTC_MARKNUM_FOLDER, wxSTC_MARK_BOXPLUS, white, black);
  MarkerDefine(wxSTC_MARKNUM_FOLDEROPEN, wxSTC_MARK_BOXMINUS, white, black);
  MarkerDefine(wxSTC_MARKNUM_FOLDERSUB, wxSTC_MARK_VLINE, white, black);
  MarkerDefine(wxSTC_MARKNUM_FOLDEREND, wxSTC_MARK_BOXPLUSCONNECTED, white, black);
  MarkerDefine(wxSTC_MARKNUM_FOLDEROPENMID, wxSTC_MARK_BOXMINUSCONNECTED, white, black);
  MarkerDefine(wxSTC_MARKNUM_FOLDERMIDTAIL, wxSTC_MARK_TCORNER, white, black);
  MarkerDefine(wxSTC_MARKNUM_FOLDERTAIL, wxSTC_MARK_LCORNER, white, black);
  SetMarginType(1, wxSTC_MARGIN_SYMBOL);
  SetMarginMask(1, wxSTC_MASK_FOLDERS);
  SetMarginWidth(1, 32);
  SetMarginSensitive(1, true);
  // A line after and a line before contracted folds.
  SetFoldFlags(wxSTC_FOLDFLAG_LINEBEFORE_CONTRACTED | wxSTC_FOLDFLAG_LINEAFTER_CONTRACTED);
  const COptions* options = ::GetOptions();
  SetTabWidth(options ? std::max(1, options->editorTabWidth) : 4);
  SetUseTabs(false);
  SetWrapMode(wxSTC_WRAP_WORD);
  SetWrapVisualFlags(wxSTC_WRAPVISUALFLAG_END);
  SetAcceleratorTable(TypingAccelerators());
  Bind(wxEVT_STC_MARGINCLICK, &CImageSourceEditor::OnMarginClick, this);
  return true;
}

void CImageSourceEditor::ResetUndo() {
  EmptyUndoBuffer();
  SetSavePoint();
}

void CImageSourceEditor::OnMarginClick(wxStyledTextEvent& event) {
  const int line = LineFromPosition(event.GetPosition());
  if (event.GetMargin() == 1 && (GetFoldLevel(line) & wxSTC_FOLDLEVELHEADERFLAG)) {
    ToggleFold(line);
    return;
  }
  event.Skip();
}

// ---- the viewer's side ----

CImageSource::CImageSource(ImageViewer* viewer) : m_viewer(viewer) {
  m_timer.SetOwner(this);
  Bind(wxEVT_TIMER, &CImageSource::OnTimer, this);
  m_viewer->Bind(wxEVT_IDLE, &CImageSource::OnIdle, this);
}

CImageSource::~CImageSource() {
  m_timer.Stop();
  m_viewer->Unbind(wxEVT_IDLE, &CImageSource::OnIdle, this);
  if (m_editor) {
    // The viewer's window takes the editor with it; no event of its going
    // may reach this object.
    m_editor->Unbind(wxEVT_STC_MODIFIED, &CImageSource::OnTextChanged, this);
    m_editor->Unbind(wxEVT_KILL_FOCUS, &CImageSource::OnEditorKillFocus, this);
    m_editor->Unbind(wxEVT_KEY_DOWN, &CImageSource::OnSwitchKey, this);
    if (ImageCanvas* canvas = m_viewer->GetCanvas())
      canvas->Unbind(wxEVT_KEY_DOWN, &CImageSource::OnSwitchKey, this);
  }
}

int CImageSource::DocumentType() const {
  const ImageDocument* document = m_viewer->GetImageDocument();
  return document ? document->GetImageType() : 0;
}

void CImageSource::OnDocumentShown(const wxString& path) {
  ImageDocument* document = m_viewer->GetImageDocument();
  ImageCanvas* canvas = m_viewer->GetCanvas();
  const bool textImage = document && canvas && document->GetEntryCount() == 1 &&
                         IsTextImageType(document->GetImageType());
  if (!textImage) {
    DestroyEditor();
    return;
  }
  m_path = path;
  if (!m_editor) {
    auto* editor = new CImageSourceEditor;
    if (!editor->Create(m_viewer, wxXmlResource::GetXRCID("imgedit"))) {
      delete editor;
      return;
    }
    // The canvas's place in the viewer's sizer becomes a row of the two.
    wxSizer* top = m_viewer->GetSizer();
    const int place = top ? PlaceInSizer(top, canvas, nullptr) : -1;
    if (place < 0 || !top->Detach(canvas)) {
      editor->Destroy();
      return;
    }
    m_editor = editor;
    m_row = new wxBoxSizer(wxHORIZONTAL);
    m_row->Add(canvas, 1, wxEXPAND);
    m_row->Add(m_editor, 1, wxEXPAND | wxLEFT, 2);
    top->Insert(size_t(place), m_row, 1, wxEXPAND);
    m_editor->Bind(wxEVT_STC_MODIFIED, &CImageSource::OnTextChanged, this);
    m_editor->Bind(wxEVT_KILL_FOCUS, &CImageSource::OnEditorKillFocus, this);
    m_editor->Bind(wxEVT_KEY_DOWN, &CImageSource::OnSwitchKey, this);
    canvas->Bind(wxEVT_KEY_DOWN, &CImageSource::OnSwitchKey, this);
  }
  const wxImage& shown = canvas->GetImageSource();
  // The file's own text when it is the picture shown (its comments and
  // layout kept), else the picture written.
  wxString text;
  wxImage parsed;
  if (!ReadSourceFile(path, &text) || !ReadImageSourceText(text, DocumentType(), &parsed) ||
      !SamePixels(parsed, shown))
    WriteImageSourceText(shown, DocumentType(), m_path, &text);
  m_readOnly = m_viewer->IsReadOnly();
  SetEditorText(text);
  m_synced = shown;
  m_viewer->Layout();
}

void CImageSource::DestroyEditor() {
  if (!m_editor) return;
  m_timer.Stop();
  m_editor->Unbind(wxEVT_STC_MODIFIED, &CImageSource::OnTextChanged, this);
  m_editor->Unbind(wxEVT_KILL_FOCUS, &CImageSource::OnEditorKillFocus, this);
  m_editor->Unbind(wxEVT_KEY_DOWN, &CImageSource::OnSwitchKey, this);
  ImageCanvas* canvas = m_viewer->GetCanvas();
  if (canvas) canvas->Unbind(wxEVT_KEY_DOWN, &CImageSource::OnSwitchKey, this);
  wxSizer* top = m_viewer->GetSizer();
  const int place = top && m_row ? PlaceInSizer(top, nullptr, m_row) : -1;
  if (place >= 0 && canvas) {
    m_row->Detach(canvas);
    m_row->Detach(m_editor);
    top->Remove(m_row);
    top->Insert(size_t(place), canvas, 1, wxEXPAND);
  }
  m_row = nullptr;
  if (wxWindow::FindFocus() == m_editor && canvas) canvas->SetFocus();
  m_editor->Destroy();
  m_editor = nullptr;
  m_synced = wxImage();
  m_pending = false;
  m_valid = true;
  m_viewer->Layout();
}

void CImageSource::SetEditorText(const wxString& text) {
  if (!m_editor) return;
  m_setting = true;
  m_editor->SetReadOnly(false);
  m_editor->SetText(text);
  m_editor->ResetUndo();
  m_editor->Refresh(false);
  m_editor->SetReadOnly(m_readOnly);
  m_setting = false;
  m_pending = false;
  m_valid = true;
}

void CImageSource::UpdateReadOnly() {
  if (!m_editor) return;
  const bool readOnly = m_viewer->IsReadOnly();
  if (readOnly == m_readOnly && m_editor->GetReadOnly() == readOnly) return;
  m_readOnly = readOnly;
  m_editor->SetReadOnly(readOnly);
}

void CImageSource::SyncToEditor() {
  ImageCanvas* canvas = m_viewer->GetCanvas();
  if (!m_editor || !canvas) return;
  const wxImage& shown = canvas->GetImageSource();
  // Set first: a picture that cannot be written is not tried on every idle.
  m_synced = shown;
  wxString text;
  if (!WriteImageSourceText(shown, DocumentType(), m_path, &text)) return;
  SetEditorText(text);
}

bool CImageSource::ApplyText() {
  m_timer.Stop();
  if (!m_editor || !m_pending) return m_valid;
  m_pending = false;
  ImageDocument* document = m_viewer->GetImageDocument();
  ImageCanvas* canvas = m_viewer->GetCanvas();
  if (!document || !canvas) return false;
  const int type = DocumentType();
  wxImage image;
  if (!ReadImageSourceText(m_editor->GetText(), type, &image)) {
    m_valid = false;
    ShowStatus(wxString::Format(_("The text is not a valid %s picture."),
                                type == wxBITMAP_TYPE_XBM ? "XBM" : "XPM"));
    return false;
  }
  m_valid = true;
  ShowStatus(wxString());
  // A change of the text alone (a comment, the layout) is no new picture.
  if (SamePixels(image, canvas->GetImageSource())) return true;
  canvas->SetImage(image);
  m_synced = canvas->GetImageSource();
  document->Modify(true);
  return true;
}

bool CImageSource::ProcessCommand(wxCommandEvent& event) {
  if (!m_editor || event.GetEventType() != wxEVT_MENU) return false;
  const int id = event.GetId();
  // A typed key: nobody may take it, so that it goes on to the text.
  if (id == TypingPassId()) return false;
  if (wxWindow::FindFocus() == m_editor && IsEditCommand(id)) {
    if (id == wxID_UNDO && m_editor->CanUndo()) m_editor->Undo();
    if (id == wxID_REDO && m_editor->CanRedo()) m_editor->Redo();
    if (id == wxID_CUT && m_editor->IsEditable()) m_editor->Cut();
    if (id == wxID_COPY) m_editor->Copy();
    if (id == wxID_PASTE && m_editor->CanPaste()) m_editor->Paste();
    if (id == wxID_CLEAR && m_editor->IsEditable()) m_editor->Clear();
    if (id == wxID_SELECTALL) m_editor->SelectAll();
    return true;
  }
  // Every other command works on the picture the text now describes.
  if (m_pending) ApplyText();
  if ((id == wxID_SAVE || id == wxID_SAVEAS) && !m_valid) {
    m_viewer->ShowError(
        _("The source text does not describe a picture: nothing was saved. Correct the text, or "
          "undo the change, and save again."));
    return true;
  }
  return false;
}

bool CImageSource::ProcessUpdate(wxUpdateUIEvent& event) {
  if (!m_editor || wxWindow::FindFocus() != m_editor || !IsEditCommand(event.GetId())) return false;
  const int id = event.GetId();
  const bool selection = m_editor->GetSelectionStart() != m_editor->GetSelectionEnd();
  const bool editable = !m_editor->GetReadOnly();
  if (id == wxID_UNDO)
    event.Enable(editable && m_editor->CanUndo());
  else if (id == wxID_REDO)
    event.Enable(editable && m_editor->CanRedo());
  else if (id == wxID_CUT || id == wxID_CLEAR)
    event.Enable(editable && selection);
  else if (id == wxID_COPY)
    event.Enable(selection);
  else if (id == wxID_PASTE)
    event.Enable(editable && m_editor->CanPaste());
  else
    event.Enable(m_editor->GetLength() > 0);
  return true;
}

bool CImageSource::IsNewDocument() {
  ImageDocument* document = m_viewer->GetImageDocument();
  if (!document || document->GetEntryCount() == 0) return false;
  const ImageEntry& first = document->GetEntry(0);
  if (first.history.empty()) return false;
  // A document just shown holds one state of its first entry; that state,
  // the number of entries and the name tell one document from the next.
  const bool fresh = first.history.size() == 1 && first.position == 1 &&
                     !first.history.front().IsSameAs(m_firstState);
  if (!fresh && document->GetEntryCount() == m_entries && document->GetFilename() == m_shownPath)
    return false;
  m_firstState = first.history.front();
  m_entries = document->GetEntryCount();
  m_shownPath = document->GetFilename();
  return true;
}

void CImageSource::OnIdle(wxIdleEvent& event) {
  event.Skip();
  // Whether the text belongs beside the picture is decided for each
  // document the viewer shows.
  if (IsNewDocument()) OnDocumentShown(m_shownPath);
  if (!m_editor) return;
  UpdateReadOnly();
  // Any edit of the picture (a turn, a filter, undo, a paste) gives the
  // canvas a picture other than the one the text describes.
  ImageCanvas* canvas = m_viewer->GetCanvas();
  if (canvas && canvas->GetImageSource().IsOk() && !canvas->GetImageSource().IsSameAs(m_synced))
    SyncToEditor();
}

void CImageSource::OnTextChanged(wxStyledTextEvent& event) {
  event.Skip();
  // The control's plain change event also comes for fold levels the
  // lexer sets while styling: only text put in or taken out counts.
  if (m_setting || !(event.GetModificationType() & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)))
    return;
  m_pending = true;
  if (ImageDocument* document = m_viewer->GetImageDocument()) document->Modify(true);
  m_timer.StartOnce(kTextDelayMs);
}

void CImageSource::OnTimer(wxTimerEvent&) { ApplyText(); }

void CImageSource::OnEditorKillFocus(wxFocusEvent& event) {
  event.Skip();
  // Back to the picture: it shows the text at once.
  if (m_pending) CallAfter([this] { ApplyText(); });
}

void CImageSource::OnSwitchKey(wxKeyEvent& event) {
  ImageCanvas* canvas = m_viewer->GetCanvas();
  if (!m_editor || !canvas || event.GetKeyCode() != WXK_TAB ||
      (event.GetModifiers() & ~wxMOD_SHIFT) != wxMOD_CONTROL) {
    event.Skip();
    return;
  }
  if (event.GetEventObject() == m_editor)
    canvas->SetFocus();
  else
    m_editor->SetFocus();
}

void CImageSource::ShowStatus(const wxString& text) { SetFrameStatusText(text, m_viewer); }
