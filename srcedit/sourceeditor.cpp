// The editor control and the document data its views share: creation and
// destruction, sharing a document, options and the preference objects,
// language, file name and the state word with its events.
#include "srcedit/sourceeditor.h"

#include <sys/stat.h>

#include <wx/fdrepdlg.h>
#include <wx/menu.h>

#include <algorithm>

#include "helpers/clipboardoffer.h"
#include "srcedit/menumanager.h"

// IsEventGuarded compares the window's current name with this text, so renaming an editor to it
// later silences that editor too.
const wxString wxSourceEditorDummyName(wxT("*~DuMmY_No-NaMe~*"));

wxString wxSourceEditorVersionText() {
  return wxString::Format("%s %d.%d.%d", "SrcEdit", 1, 0, 14);
}

// Each definition takes a fresh event number during start-up, so the values depend on the order of
// initialisation and should not be stored or written as constants.
wxDEFINE_EVENT(wxEVT_SREDIT_EDITOR_READY, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SREDIT_SPLITTER_READY, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SREDIT_NOTEBOOK_READY, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SREDIT_STATE, wxSourceEditorEvent);
wxDEFINE_EVENT(wxEVT_SREDIT_FOCUS, wxSourceEditorEvent);
wxDEFINE_EVENT(wxEVT_SREDIT_CONTEXT_MENU, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SREDIT_MARGIN_DOUBLE_CLICK, wxStyledTextEvent);
wxDEFINE_EVENT(wxEVT_SREDIT_NEED_EDITOR, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SREDIT_NEED_SPLITTER, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SREDIT_SPLIT_BUTTON, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SREDIT_PAGES_CHANGED, wxNotebookEvent);
wxDEFINE_EVENT(wxEVT_SREDIT_RESERVED, wxSourceEditorEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxSourceEditorEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxSourceEditorRefDataObject, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(wxSourceEditor, wxStyledTextCtrl);

// Read whenever an editor is constructed, so replacing it affects only the editors made
// afterwards.
wxClassInfo* g_steRefDataClassInfo = CLASSINFO(wxSourceEditorRefDataObject);

// Made on the first call, which lets other start-up code use it, and returned by reference so that
// hooks assigned to it stay in force.
wxSourceEditorHooks& GetSourceEditorHooks() {
  static wxSourceEditorHooks hooks;
  return hooks;
}

// Null when the event's object is not an editor.
wxSourceEditor* wxSourceEditorEvent::GetEditor() const {
  return wxDynamicCast(GetEventObject(), wxSourceEditor);
}

// The toolkit's own reading of the time keeps whole seconds, which would miss
// a change made within the second of the last save.
wxDateTime SourceEditorFileTime(const wxFileName& fileName) {
  struct stat st;
  if (fileName.GetFullPath().empty() || stat(fileName.GetFullPath().fn_str(), &st) != 0)
    return wxDateTime();
  // The seconds are widened before the multiplication so that it cannot overflow a 32-bit type.
  // With 1700 seconds and 250999999 nanoseconds the result is 1700000 + 250 = 1700250; anything
  // below a millisecond is cut off.
  wxLongLong ms = wxLongLong(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return wxDateTime(ms);
}

// --- shared data ---

wxSourceEditorRefData::wxSourceEditorRefData() = default;
wxSourceEditorRefData::~wxSourceEditorRefData() = default;

void wxSourceEditorRefData::SetModifiedHook(bool) {}

// Name and time change together. A name without a file leaves the time invalid, which
// RecomputeStateBits reads as a document that can be saved.
void wxSourceEditorRefData::SetFileName(const wxFileName& fileName) {
  m_fileName = fileName;
  m_diskTime = SourceEditorFileTime(fileName);
}

// Only records the language in the shared data and leaves the views' styling alone; the editor's
// method of the same name also restyles them. A result of plain text counts as no match and keeps
// the current language.
bool wxSourceEditorRefData::SetLanguageFromFileName(const wxFileName& fileName) {
  const wxSourceEditorLangs& langs =
      m_langs.IsOk() ? m_langs : wxSourceEditorLangs::GetDefaultLangs();
  const int language = langs.LanguageForFileName(fileName.GetFullPath());
  if (language == STE_LANG_TEXT) return false;
  m_language = language;
  return true;
}

// The view's position in joining order, or -1 when it is not registered.
int wxSourceEditorRefData::FindEditor(const wxSourceEditor* editor) const {
  auto it = std::find(m_editors.begin(), m_editors.end(), editor);
  return it == m_editors.end() ? -1 : int(it - m_editors.begin());
}

// The list holds plain pointers and owns no editor, so a view has to remove itself before it goes.
// Null and a view already listed are ignored.
void wxSourceEditorRefData::AddEditor(wxSourceEditor* editor) {
  if (editor && FindEditor(editor) < 0) m_editors.push_back(editor);
}

// Does nothing for a view that is not listed, so Destroy and the destructor may both call it.
void wxSourceEditorRefData::RemoveEditor(wxSourceEditor* editor) {
  m_editors.erase(std::remove(m_editors.begin(), m_editors.end(), editor), m_editors.end());
}

wxSourceEditorRefData* CreateSourceEditorRefData() {
  if (!g_steRefDataClassInfo) return nullptr;
  wxObject* object = g_steRefDataClassInfo->CreateObject();
  // A cast across two unrelated bases: the class information yields a wxObject, and only a class
  // that also derives from the shared data passes. Any other object is deleted here, as nobody
  // else owns it.
  auto* data = dynamic_cast<wxSourceEditorRefData*>(object);
  if (!data) delete object;
  return data;
}

// --- construction ---

void wxSourceEditor::InitMembers() {
  // Every editor starts with document data of its own; ShareDocumentOf later swaps it for another
  // view's. The pointer may be null, which is why the accessors test it.
  m_refData = CreateSourceEditorRefData();
  m_stateBits = 0;
  // Stays off until Create has finished, so that nothing is sent from a half-made control.
  m_sendEvents = false;
  m_diskCheckBusy = false;
  m_modifiedOverride = false;
  m_lastMarginClickLine = -1;
  m_lastMarginClickMargin = -1;
}

wxSourceEditor::wxSourceEditor() { InitMembers(); }

wxSourceEditor::wxSourceEditor(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name) {
  InitMembers();
  Create(parent, id, pos, size, style, name);
}

bool wxSourceEditor::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                            long style, const wxString& name) {
  if (!wxStyledTextCtrl::Create(parent, id, pos, size, style, name)) return false;
  // SetInitialSize also makes the size the window's minimum, so it is used only for a real size
  // and not for the default of -1 by -1.
  if (size.x > 0 && size.y > 0) SetInitialSize(size);
  // Set directly while events are still off; otherwise the first RecomputeStateBits would report
  // pasting as a change.
  if (CanPasteText()) m_stateBits |= STE_CANPASTE;
  // The listener captures this, so the destructor has to remove it. Only the focused view
  // recomputes its state when the clipboard's offer changes.
  m_clipboardListener = AddClipboardOfferListener([this] {
    if (HasFocus()) RecomputeStateBits(true);
  });
  SetProperty("fold", "1");
  if (wxSourceEditorRefData* data = GetSourceEditorRefData()) data->AddEditor(this);
  SetName(name);
  m_sendEvents = true;
  return true;
}

wxSourceEditor::~wxSourceEditor() {
  // Goes first, as a clipboard change arriving later would call into a dying editor. The shared
  // data can still be used below, because the wxObject base gives up its reference only after this
  // body.
  if (m_clipboardListener) RemoveClipboardOfferListener(m_clipboardListener);
  m_sendEvents = false;
  m_destroying = true;
  if (wxSourceEditorRefData* data = GetSourceEditorRefData()) data->RemoveEditor(this);
  UnregisterFromPrefs();
  // The extra reference taken when this view joined another's document; the
  // control gives back its own as it goes.
  if (m_holdsDocRef) {
    ReleaseDocument(GetDocPointer());
    m_holdsDocRef = false;
  }
}

// Leaves the shared lists before the window goes, so that a SetLanguage from another view no
// longer reaches it. The destructor repeats these steps for an editor deleted without this call.
bool wxSourceEditor::Destroy() {
  m_sendEvents = false;
  m_destroying = true;
  if (wxSourceEditorRefData* data = GetSourceEditorRefData()) data->RemoveEditor(this);
  UnregisterFromPrefs();
  return wxStyledTextCtrl::Destroy();
}

wxSourceEditor* wxSourceEditor::MakeTwinEditor(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style,
                                               const wxString& name) {
  // Made from the class information, so a derived class that declares its own gets a twin of its
  // own kind. The twin has separate document data until it calls ShareDocumentOf.
  auto* editor = wxDynamicCast(GetClassInfo()->CreateObject(), wxSourceEditor);
  if (!editor) return nullptr;
  editor->Create(parent, id, pos, size, style, name);
  return editor;
}

// A copy, so the caller can walk it while views join or leave the document.
std::vector<wxSourceEditor*> wxSourceEditor::GetDocumentEditors() const {
  if (const wxSourceEditorRefData* data = GetSourceEditorRefData()) return data->GetEditors();
  return {};
}

// --- options and preference objects ---

namespace {

// One object stands in for all editors without shared data, so a change made through it is seen by
// each of them.
wxSourceEditorOptions& FallbackOptions() {
  static wxSourceEditorOptions options;
  return options;
}

}  // namespace

const wxSourceEditorOptions& wxSourceEditor::GetOptions() const {
  const wxSourceEditorRefData* data = GetSourceEditorRefData();
  return data ? data->m_options : FallbackOptions();
}

wxSourceEditorOptions& wxSourceEditor::GetOptions() {
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  return data ? data->m_options : FallbackOptions();
}

wxSourceEditorPrefs& wxSourceEditor::GetEditorPrefs() const {
  static wxSourceEditorPrefs empty;
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  return data ? data->m_prefs : empty;
}

wxSourceEditorStyles& wxSourceEditor::GetEditorStyles() const {
  static wxSourceEditorStyles empty;
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  return data ? data->m_styles : empty;
}

wxSourceEditorLangs& wxSourceEditor::GetEditorLangs() const {
  static wxSourceEditorLangs empty;
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  return data ? data->m_langs : empty;
}

// This view leaves the old styles while the handle still refers to them, since afterwards they
// could not be reached from here. Styles that are not IsOk end with an empty handle and no
// registration. AttachPrefs and AttachLangs follow the same steps.
void wxSourceEditor::AttachStyles(const wxSourceEditorStyles& styles) {
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  if (!data) return;
  data->m_styles.RemoveEditor(this);
  data->m_styles = wxSourceEditorStyles();
  if (!styles.IsOk()) return;
  data->m_styles = styles;
  data->m_styles.RegisterEditor(this);
}

void wxSourceEditor::AttachPrefs(const wxSourceEditorPrefs& prefs) {
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  if (!data) return;
  data->m_prefs.RemoveEditor(this);
  data->m_prefs = wxSourceEditorPrefs();
  if (!prefs.IsOk()) return;
  data->m_prefs = prefs;
  data->m_prefs.RegisterEditor(this);
}

void wxSourceEditor::AttachLangs(const wxSourceEditorLangs& langs) {
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  if (!data) return;
  data->m_langs.RemoveEditor(this);
  data->m_langs = wxSourceEditorLangs();
  if (!langs.IsOk()) return;
  data->m_langs = langs;
  data->m_langs.RegisterEditor(this);
}

// Takes out only this view. The handles stay in the shared data, where the document's other views
// go on using them.
void wxSourceEditor::UnregisterFromPrefs() {
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  if (!data) return;
  data->m_prefs.RemoveEditor(this);
  data->m_styles.RemoveEditor(this);
  data->m_langs.RemoveEditor(this);
}

// Counterpart of UnregisterFromPrefs, run once m_refData points at the data of the document just
// joined.
void wxSourceEditor::RegisterWithPrefs() {
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  if (!data) return;
  data->m_styles.RegisterEditor(this);
  data->m_prefs.RegisterEditor(this);
  data->m_langs.RegisterEditor(this);
}

void wxSourceEditor::AdoptOptions(const wxSourceEditorOptions& options) {
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  if (!data) return;
  if (!data->m_options.IsSameAs(options)) data->m_options = options;
  // Each call replaces the handle in the shared data and moves this view's registration, so the
  // preference objects are in place before the menus and keys are built.
  AttachStyles(options.GetEditorStyles());
  AttachPrefs(options.GetEditorPrefs());
  AttachLangs(options.GetEditorLangs());
  wxSourceEditorOptions& own = data->m_options;
  if (wxSourceEditorMenuManager* manager = own.GetMenuManager()) {
    // The pop-up holds the menu bar's commands: with a bar it waits for its
    // first use; without one its items are where the keys come from.
    if (own.HasEditorOption(STE_EDITOR_ACCELTABLE) && !own.GetMenuBar())
      own.EnsureEditorPopupMenu();
    if (own.HasEditorOption(STE_EDITOR_ACCELTABLE) &&
        (own.GetEditorPopupMenu() || own.GetMenuBar())) {
      wxAcceleratorTable table =
          manager->BuildAcceleratorTable(own.GetEditorPopupMenu(), own.GetMenuBar());
      if (table.IsOk()) SetAcceleratorTable(table);
    }
  }
  // Sent straight to the parent rather than through FireComponentEvent, which would start at the
  // editor itself. An editor that is silenced or has no parent sends nothing.
  if (!IsEventGuarded() && GetParent()) {
    wxCommandEvent event(wxEVT_SREDIT_EDITOR_READY, GetId());
    event.SetEventObject(this);
    GetParent()->GetEventHandler()->ProcessEvent(event);
  }
}

// --- sharing a document ---

void wxSourceEditor::ShareDocumentOf(wxSourceEditor* other) {
  if (!other || other == this) return;
  if (m_refData && m_refData == other->m_refData) return;
  // Both removals must come before Ref: after it, GetSourceEditorRefData returns the other
  // document's data and the old lists would keep a pointer to this view.
  UnregisterFromPrefs();
  if (wxSourceEditorRefData* data = GetSourceEditorRefData()) data->RemoveEditor(this);
  // Gives up the reference on the old shared data, which is freed if this was its last view, and
  // takes one on the other's.
  Ref(*other);
  // Read before SetDocPointer, since the release below needs the document being left.
  void* previous = GetDocPointer();
  void* document = other->GetDocPointer();
  // An extra reference besides the one SetDocPointer takes; m_holdsDocRef remembers it. A view
  // going from its own document to B and then to C releases nothing at the first step and B's
  // extra reference at the second.
  AddRefDocument(document);
  SetDocPointer(document);
  // Leaving a document this view had joined gives back the reference taken
  // then, so that the last view to leave it frees it.
  if (m_holdsDocRef) ReleaseDocument(previous);
  m_holdsDocRef = true;
  if (wxSourceEditorRefData* data = GetSourceEditorRefData()) data->AddEditor(this);
  RegisterWithPrefs();
}

// --- editability and modified state ---

void wxSourceEditor::SetEditable(bool editable) {
  if (IsEditable() == editable) return;
  SetReadOnly(!editable);
  FireComponentEvent(wxEVT_SREDIT_STATE, STE_EDITABLE, long(m_stateBits),
                     GetFileName().GetFullPath());
}

bool wxSourceEditor::IsEditable() const { return !GetReadOnly(); }

// GetModify knows only edits to the text. The override adds changes outside it, such as a new
// encoding from the properties dialog.
bool wxSourceEditor::IsModified() const { return m_modifiedOverride || GetModify(); }

// The override holds until DiscardEdits, so undoing back to the save point does not clear it. The
// bit is set here too, or the next RecomputeStateBits would report the change a second time.
void wxSourceEditor::MarkDirty() {
  m_modifiedOverride = true;
  m_stateBits |= STE_MODIFIED;
  FireComponentEvent(wxEVT_SREDIT_STATE, STE_MODIFIED, long(m_stateBits),
                     GetFileName().GetFullPath());
}

void wxSourceEditor::DiscardEdits() {
  // Clears both things that IsModified looks at, the control's save point and the override.
  SetSavePoint();
  m_modifiedOverride = false;
  // The state word follows, or the next change would not be told: a load
  // that marked the word modified on its way leaves it so otherwise.
  m_stateBits &= ~STE_MODIFIED;
  FireComponentEvent(wxEVT_SREDIT_STATE, STE_MODIFIED, long(m_stateBits),
                     GetFileName().GetFullPath());
}

// --- document data accessors ---

wxFileName wxSourceEditor::GetFileName() const {
  const wxSourceEditorRefData* data = GetSourceEditorRefData();
  return data ? data->m_fileName : wxFileName();
}

void wxSourceEditor::SetFileName(const wxFileName& fileName, bool notify) {
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  // An unchanged path returns here, so the remembered disk time is not read afresh either.
  if (!data || data->m_fileName.GetFullPath() == fileName.GetFullPath()) return;
  data->SetFileName(fileName);
  if (notify) NotifyFileNameChanged();
}

wxDateTime wxSourceEditor::GetDiskTime() const {
  const wxSourceEditorRefData* data = GetSourceEditorRefData();
  return data ? data->m_diskTime : wxDateTime();
}

void wxSourceEditor::SetDiskTime(const wxDateTime& time) {
  if (wxSourceEditorRefData* data = GetSourceEditorRefData()) data->m_diskTime = time;
}

int wxSourceEditor::GetLanguageIndex() const {
  const wxSourceEditorRefData* data = GetSourceEditorRefData();
  return data ? data->m_language : STE_LANG_TEXT;
}

// The language belongs to the document but styling belongs to each control, so every registered
// view is restyled. A negative index is refused and changes nothing.
bool wxSourceEditor::SetLanguage(int index) {
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  if (index < 0 || !data) return false;
  data->m_language = index;
  for (wxSourceEditor* editor : data->GetEditors()) {
    if (data->m_styles.IsOk()) data->m_styles.ApplyToEditor(editor);
    if (data->m_prefs.IsOk()) data->m_prefs.ApplyToEditor(editor);
    // Without langs the text is recoloured directly; the range 0 to -1 is the whole document.
    if (data->m_langs.IsOk())
      data->m_langs.ApplyToEditor(editor);
    else
      editor->Colourise(0, -1);
  }
  return true;
}

// Plain text counts as no match: the current language stays and the result is false.
bool wxSourceEditor::SetLanguageFromFileName(const wxFileName& fileName) {
  const wxSourceEditorLangs& langs =
      GetEditorLangs().IsOk() ? GetEditorLangs() : wxSourceEditorLangs::GetDefaultLangs();
  const int language = langs.LanguageForFileName(fileName.GetFullPath());
  if (language == STE_LANG_TEXT) return false;
  return SetLanguage(language);
}

// Like the accessors after it, this works on the shared data, so a value set through one view is
// what the document's other views return. Without shared data the getters give an empty value and
// the setters do nothing.
wxString wxSourceEditor::GetFileEncoding() const {
  const wxSourceEditorRefData* data = GetSourceEditorRefData();
  return data ? data->m_encoding : wxString();
}

void wxSourceEditor::SetFileEncoding(const wxString& name) {
  if (wxSourceEditorRefData* data = GetSourceEditorRefData()) data->m_encoding = name;
}

bool wxSourceEditor::GetWritesBOM() const {
  const wxSourceEditorRefData* data = GetSourceEditorRefData();
  return data && data->m_writeBOM;
}

void wxSourceEditor::SetWritesBOM(bool writeBOM) {
  if (wxSourceEditorRefData* data = GetSourceEditorRefData()) data->m_writeBOM = writeBOM;
}

void* wxSourceEditor::GetFrameHandle() const {
  const wxSourceEditorRefData* data = GetSourceEditorRefData();
  return data ? data->m_frameHandle : nullptr;
}

void wxSourceEditor::SetFrameHandle(void* handle) {
  if (wxSourceEditorRefData* data = GetSourceEditorRefData()) data->m_frameHandle = handle;
}

wxTreeItemId wxSourceEditor::GetTreeItemId() const {
  const wxSourceEditorRefData* data = GetSourceEditorRefData();
  return data ? data->m_treeItemId : wxTreeItemId();
}

void wxSourceEditor::SetTreeItemId(const wxTreeItemId& id) {
  if (wxSourceEditorRefData* data = GetSourceEditorRefData()) data->m_treeItemId = id;
}

wxString wxSourceEditor::GetLineText(int line) const { return GetLine(line); }

// --- state bits and events ---

bool wxSourceEditor::IsEventGuarded() const {
  // m_destroying covers the time from Destroy or the destructor on; IsBeingDeleted also covers a
  // parent window that is going away and taking the editor with it.
  return !m_sendEvents || m_destroying || IsBeingDeleted() || GetName() == wxSourceEditorDummyName;
}

bool wxSourceEditor::CanPasteText() const {
  static const int kText[] = {wxDF_UNICODETEXT, wxDF_TEXT};
  // The 2 is the length of kText. A read-only editor cannot paste, whatever the clipboard offers.
  return !GetReadOnly() && ClipboardOffers(kText, 2);
}

unsigned wxSourceEditor::RecomputeStateBits(bool send) {
  // A silenced editor keeps its old state word, and 0 tells the caller that nothing changed.
  if (IsEventGuarded()) return 0;
  const bool modified = IsModified();
  const bool editable = IsEditable();
  long from = 0, to = 0;
  GetSelection(&from, &to);
  const bool selection = from != to;
  const wxFindReplaceData* find = GetOptions().GetFindReplaceData();
  // The order is the meaning: entry i belongs to bit 1 << i, so entry 8 is 0x100, STE_EDITABLE. A
  // new state has to be put at the place of its bit.
  const bool values[] = {
      modified,                                           // STE_MODIFIED
      selection && editable,                              // STE_CANCUT
      selection,                                          // STE_CANCOPY
      CanPasteText(),                                     // STE_CANPASTE
      CanUndo(),                                          // STE_CANUNDO
      CanRedo(),                                          // STE_CANREDO
      modified || !GetDiskTime().IsValid(),               // STE_CANSAVE
      find != nullptr && !find->GetFindString().empty(),  // STE_CANFIND
      editable,                                           // STE_EDITABLE
  };
  unsigned changed = 0;
  // Flips only the bits that differ and collects them. Typing the first character into a saved
  // file with state 0x100 turns on modified, undo and save: changed is 0x051 and the state word
  // becomes 0x151.
  for (unsigned i = 0; i < sizeof(values) / sizeof(values[0]); ++i) {
    const unsigned bit = 1u << i;
    if (((m_stateBits & bit) != 0) != values[i]) {
      m_stateBits ^= bit;
      changed |= bit;
    }
  }
  // One event covers all the bits that changed in this pass.
  if (send && changed)
    FireComponentEvent(wxEVT_SREDIT_STATE, int(changed), long(m_stateBits),
                       GetFileName().GetFullPath());
  return changed;
}

bool wxSourceEditor::FireComponentEvent(wxEventType type, int integer, long extraLong,
                                        const wxString& text, bool post) {
  if (IsEventGuarded()) return false;
  wxCommandEvent* event;
  // Handlers of these three types take a wxSourceEditorEvent, so the object must really be one;
  // the other types go out as plain command events.
  if (type == wxEVT_SREDIT_STATE || type == wxEVT_SREDIT_FOCUS || type == wxEVT_SREDIT_RESERVED)
    event = new wxSourceEditorEvent(type, GetId());
  else
    event = new wxCommandEvent(type, GetId());
  event->SetEventObject(this);
  event->SetInt(integer);
  event->SetExtraLong(extraLong);
  event->SetString(text);
  // QueueEvent takes ownership, so the event must not be deleted or touched afterwards. The false
  // returned here means only that no handler has run yet.
  if (post) {
    GetEventHandler()->QueueEvent(event);
    return false;
  }
  const bool handled = GetEventHandler()->ProcessEvent(*event);
  delete event;
  return handled;
}

// The state word goes out as it stands, because a file name has no bit in it; handlers read the
// new path from the event's string.
void wxSourceEditor::NotifyFileNameChanged() {
  FireComponentEvent(wxEVT_SREDIT_STATE, STE_FILENAME_CHANGED, long(m_stateBits),
                     GetFileName().GetFullPath());
}
