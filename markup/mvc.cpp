/*
 * Keeps one text model and the views that show it in step, and turns that text into file bytes and
 * back. A view registers itself with the controller when constructed; a change goes through
 * UpdateModel or ReplaceModel, which store it and then call the views in the order they
 * registered. Saving sends the text through the model, whose encoding and byte order mark decide
 * how it is written. Views and controller may be destroyed in either order, since each side clears
 * the other's pointer.
 */
#include "markup/mvc.h"

#include <algorithm>
#include <cstring>

#include <wx/aui/framemanager.h>
#include <wx/intl.h>
#include <wx/stream.h>
#include <wx/strconv.h>
#include <wx/toolbar.h>

#include "helpers/encoding.h"
#include "markup/texteditor.h"

// ---- ViewBase ----------------------------------------------------------------

ViewBase::ViewBase(ControllerBase* controller) : m_controller(controller) {
  if (m_controller) m_controller->AddView(this);
}

ViewBase::~ViewBase() {
  // The pointer is null when the controller went first, and then there is no list to leave.
  if (m_controller) m_controller->RemoveView(this);
}

// ---- ControllerBase ----------------------------------------------------------

ControllerBase::~ControllerBase() {
  // Views that outlive the controller (their windows go later) must not
  // reach back into it.
  for (ViewBase* view : m_views) view->m_controller = nullptr;
}

bool ControllerBase::Create(wxWindow* parent) {
  m_host = parent;
  return true;
}

void ControllerBase::NotifyViews(bool ok, ViewBase* sender) {
  // A view may leave the list while it rebuilds (a canvas destroying a
  // child view); the copy keeps the walk sound.
  const std::vector<ViewBase*> views = m_views;
  // Views removed during the walk are skipped, and views added during it are not called until the
  // next change.
  for (ViewBase* view : views)
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
      view->UpdateFromModel(ok, sender);
}

// Null and repeated views are ignored, so no view is told twice of one change.
void ControllerBase::AddView(ViewBase* view) {
  if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
    m_views.push_back(view);
}

void ControllerBase::RemoveView(ViewBase* view) {
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

// The old model is destroyed without the views hearing of it; the caller must follow with
// NotifyViews, as ReplaceModel does by itself.
void ControllerBase::SetModel(std::unique_ptr<ModelBase> model) { m_model = std::move(model); }

// ---- Encodings ---------------------------------------------------------------

namespace {

// The iconv name of the encoding a UTF-16 or UTF-32 mark names, or null.
const char* MarkEncoding(int bomKind) {
  // Kinds 4 and 5 fall to the default because the callers handle them by encoding index instead.
  switch (bomKind) {
    case 1: return "UTF-32BE";
    case 2: return "UTF-32LE";
    case 3: return "UTF-16BE";
    default: return nullptr;
  }
}

// Converts in two passes, first to measure and then to write, and appends after whatever the
// buffer holds, such as the mark. On failure the buffer's data length stays as it was.
bool EncodeWith(const wxMBConv& conv, const wxString& text, wxMemoryBuffer& bytes) {
  if (text.empty()) return true;
  const wxWCharBuffer wide = text.wc_str();
  const size_t wideLength = wide.length();
  const size_t needed = conv.FromWChar(nullptr, 0, wide.data(), wideLength);
  if (needed == wxCONV_FAILED) return false;
  const size_t at = bytes.GetDataLen();
  char* out = static_cast<char*>(bytes.GetAppendBuf(needed + 4));
  const size_t written = conv.FromWChar(out, needed + 4, wide.data(), wideLength);
  if (written == wxCONV_FAILED) return false;
  // Space from GetAppendBuf does not count as data until the length is set: a 2-byte mark followed
  // by 10 written bytes gives 12.
  bytes.SetDataLen(at + written);
  return true;
}

// The text is changed only on success, so a failed conversion leaves the caller's string alone.
bool DecodeWith(const wxMBConv& conv, const void* data, size_t length, wxString& text) {
  if (length == 0) {
    text.clear();
    return true;
  }
  const char* src = static_cast<const char*>(data);
  const size_t needed = conv.ToWChar(nullptr, 0, src, length);
  if (needed == wxCONV_FAILED) return false;
  wxWCharBuffer wide(needed);
  const size_t got = conv.ToWChar(wide.data(), needed, src, length);
  if (got == wxCONV_FAILED) return false;
  // Because the source length was given, the result need not end in a zero, and the count decides
  // how much is taken.
  text.assign(wide.data(), got);
  return true;
}

bool IsIconvName(const wxString& name) {
  if (name.empty()) return false;
  wxCSConv conv(name);
  return conv.IsOk();
}

}  // namespace

// An empty name counts as known, since both conversions below have a path for it.
bool IsKnownEncoding(const wxString& encoding) {
  return encoding.empty() || GetEncodingIndex(encoding) >= 0 || IsIconvName(encoding);
}

bool EncodeMarkupText(const wxString& text, const wxString& encoding, int bomKind,
                      wxMemoryBuffer& bytes) {
  // The caller's buffer may hold earlier bytes; they are dropped first, so the mark comes at the
  // very start.
  bytes.SetDataLen(0);
  size_t markLength = 0;
  const unsigned char* mark = GetBOMBytes(bomKind, &markLength);
  if (mark) bytes.AppendData(mark, markLength);
  // Empty text yields the mark alone, or no bytes. It fails only when there is neither a mark nor
  // a known encoding name.
  if (text.empty()) return IsKnownEncoding(encoding) || mark;
  // A mark names its encoding whatever the declaration says: the file is
  // written in the byte order it was read in.
  const int index = bomKind == 4 ? 1 : bomKind == 5 ? 0 : GetEncodingIndex(encoding);
  // Mark kinds 1 to 3 go through a named converter and pass over the index computed above; kinds 4
  // and 5 use index 1 and 0.
  if (const char* name = MarkEncoding(bomKind)) {
    wxCSConv conv(name);
    return conv.IsOk() && EncodeWith(conv, text, bytes);
  }
  if (index >= 0 || encoding.empty()) {
    // A character the encoding cannot hold gives a null buffer, never a
    // shortened one.
    size_t n = 0;
    wxCharBuffer b = EncodeText(text, index, &n);
    if (!b.data()) return false;
    // The returned count is used rather than a string length, so zero bytes within the output are
    // kept.
    bytes.AppendData(b.data(), n);
    return true;
  }
  // Reached for a name the encoding table does not have, which is then tried as a converter name.
  wxCSConv conv(encoding);
  return conv.IsOk() && EncodeWith(conv, text, bytes);
}

bool DecodeMarkupText(const void* data, size_t length, const wxString& encoding, int bomKind,
                      wxString& text) {
  const char* b = static_cast<const char*>(data);
  size_t markLength = 0;
  // The mark is skipped by its length without comparing bytes, so bomKind must come from a look at
  // these same data. Data shorter than the mark are left whole.
  if (GetBOMBytes(bomKind, &markLength) && markLength <= length) {
    b += markLength;
    length -= markLength;
  }
  if (bomKind == 4) return DecodeText(&text, b, length, 1, 0);
  if (const char* name = MarkEncoding(bomKind)) {
    wxCSConv conv(name);
    return conv.IsOk() && DecodeWith(conv, b, length, text);
  }
  // Mark kind 5 overrides the declared encoding with index 0. Index 1, which kind 4 also stands
  // for, is exempt from the zero byte test below.
  const int index = bomKind == 5 ? 0 : GetEncodingIndex(encoding);
  if (index >= 0) {
    // A zero byte in the middle would cut the text short: such a file is
    // not text in these encodings.
    if (index != 1 && memchr(b, 0, length)) return false;
    return DecodeText(&text, b, length, index, 0);
  }
  // With no encoding named, the bytes are read with the program's current conversion.
  if (encoding.empty()) return DecodeWith(*wxConvCurrent, b, length, text);
  wxCSConv conv(encoding);
  return conv.IsOk() && DecodeWith(conv, b, length, text);
}

// ---- TextModel ---------------------------------------------------------------

bool TextModel::SetText(const wxString& text) {
  m_text = text;
  return true;
}

// Writes the model's own text, while TextController::SaveSource writes what the editor shows.
bool TextModel::Save(wxOutputStream& stream) { return SaveText(m_text, stream); }

bool TextModel::SaveText(const wxString& text, wxOutputStream& stream) {
  wxMemoryBuffer bytes;
  // The whole text is encoded before the first write, so a character the encoding cannot hold
  // leaves the stream untouched.
  if (!EncodeMarkupText(text, GetEncoding(), GetBOMKind(), bytes)) return false;
  // With nothing to write, success depends on the stream's state alone.
  if (bytes.GetDataLen() == 0) return stream.IsOk();
  // A short write, such as on a full disk, counts as failure.
  return stream.Write(bytes.GetData(), bytes.GetDataLen()).LastWrite() == bytes.GetDataLen();
}

// ---- TextController ----------------------------------------------------------

TextController::TextController() : m_aui(std::make_unique<wxAuiManager>()) {}

TextController::~TextController() {
  // The docking manager goes first: it still knows the parent's panes.
  if (m_aui->GetManagedWindow()) m_aui->UnInit();
  m_aui.reset();
}

// CreateToolBar, CreateCanvas and CreateEditor supply the panes. Any of them may give null, and
// that pane is then left out.
bool TextController::Create(wxWindow* parent) {
  if (!ControllerBase::Create(parent)) return false;
  m_aui->SetManagedWindow(parent);
  m_aui->SetFlags(m_aui->GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE | wxAUI_MGR_TRANSPARENT_DRAG);
  if (wxToolBar* toolBar = CreateToolBar()) {
    wxAuiPaneInfo info;
    info.Name("tb1").Caption(_("Toolbar")).ToolbarPane().Top();
    // Higher layers lie further from the centre, so layer 10 keeps the toolbar outside the two
    // panes on layer 0.
    if (info.dock_layer == 0) info.Layer(10);
    m_aui->AddPane(toolBar, info);
  }
  m_canvas = CreateCanvas();
  if (m_canvas)
    m_aui->AddPane(m_canvas, wxAuiPaneInfo()
                                 .Name("view")
                                 .Caption(_("Preview"))
                                 .Centre()
                                 .Layer(0)
                                 .Position(0)
                                 .CloseButton(false)
                                 .MaximizeButton(true));
  // The editor registers its view after the canvas: the canvas hears of a
  // change first.
  TextEditor* editor = CreateEditor();
  if (editor)
    m_aui->AddPane(editor, wxAuiPaneInfo()
                               .Name("editor")
                               .Caption(_("Editor"))
                               .Centre()
                               .Layer(0)
                               .Position(1)
                               .CloseButton(false)
                               .MaximizeButton(true));
  // Panes added to the manager are not laid out until Update is called.
  m_aui->Update();
  return true;
}

// Does nothing while there is no editor, so it may be called before the panes are made.
void TextController::SetEditable(bool editable) {
  if (m_editor) m_editor->SetEditable(editable);
}

void TextController::UpdateLayout() {
  if (m_aui->GetManagedWindow()) m_aui->Update();
}

// The views are told even when the model is missing or refuses the text; ok is then false, so that
// they can show the failure. The sender is passed on so a view can recognise its own change.
bool TextController::UpdateModel(const wxString& text, ViewBase* sender) {
  TextModel* model = GetTextModel();
  const bool ok = model && model->SetText(text);
  NotifyViews(ok, sender);
  return ok;
}

TextModel* TextController::GetTextModel() const { return dynamic_cast<TextModel*>(m_model.get()); }

void TextController::ReplaceModel(std::unique_ptr<TextModel> model) {
  m_model = std::move(model);
  NotifyViews(true, nullptr);
}

// The editor's text comes first because it may hold edits the model has not accepted.
wxString TextController::GetSourceText() const {
  if (m_editor) return m_editor->GetText();
  TextModel* model = GetTextModel();
  return model ? model->GetText() : wxString();
}

// True without an editor, as the model is then the only source; false without a model.
bool TextController::IsSourceInModel() const {
  TextModel* model = GetTextModel();
  return model && (!m_editor || m_editor->GetText() == model->GetText());
}

// Saves the text as shown in the editor, even if the model refused it, but with the model's
// encoding and mark.
bool TextController::SaveSource(wxOutputStream& stream) {
  TextModel* model = GetTextModel();
  if (!model) return false;
  return model->SaveText(GetSourceText(), stream);
}

// One translated string holds both messages: token 0 gives "Reloaded" and any other token "Syntax
// error". A translation that lost the bar is shown whole.
wxString GetReloadStatusText(int token) {
  const wxString both = _("Reloaded|Syntax error");
  const int bar = both.Find('|');
  if (bar == wxNOT_FOUND) return both;
  return token == 0 ? both.Left(bar) : both.Mid(bar + 1);
}
