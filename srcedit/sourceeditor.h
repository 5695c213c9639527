// The text-editing control of the editor component: one wxSourceEditor is one
// view of one document. The document data that every view of a document
// shares (file, language, encoding, disk time, options) is a reference-counted
// wxSourceEditorRefData held in the editor's reference-data slot; the text
// itself is the styled-text control's document, shared between the views.
// The editor keeps a word of state bits that menus and tool bars follow and
// sends the component's events (wxEVT_SREDIT_*) when they change.
//
// The member functions are spread over several files by topic: control and
// shared data (sourceeditor.cpp), loading and saving (editorfile.cpp), input
// handling and command states (editorinput.cpp), commands
// (editorcommands.cpp), text operations (editortextops.cpp), find and replace
// (editorfind.cpp).
#pragma once

#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/stc/stc.h>
#include <wx/treebase.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "srcedit/editoroptions.h"
#include "srcedit/langs.h"
#include "srcedit/prefs.h"
#include "srcedit/styles.h"

class wxSourceEditor;
class wxSourceEditorFindReplaceData;
class wxFindDialogEvent;
class wxInputStream;
class wxMenu;
class wxMenuBar;
class wxToolBar;

// The name of an editor that sends none of the component's events and whose
// input handlers do nothing (the sample editors of dialogs).
extern const wxString wxSourceEditorDummyName;  // "*~DuMmY_No-NaMe~*"

// The component's version text: "SrcEdit 1.0.14".
wxString wxSourceEditorVersionText();

// ----------------------------------------------------------------------------
// State bits, as RecomputeStateBits maintains them and every state event
// carries them. STE_FILENAME_CHANGED only ever appears in a changed mask.
enum SteStateBits : unsigned {
  STE_MODIFIED = 0x001,
  STE_CANCUT = 0x002,
  STE_CANCOPY = 0x004,
  STE_CANPASTE = 0x008,
  STE_CANUNDO = 0x010,
  STE_CANREDO = 0x020,
  STE_CANSAVE = 0x040,
  STE_CANFIND = 0x080,
  STE_EDITABLE = 0x100,
  STE_FILENAME_CHANGED = 0x200,
};

// Load flags: only this bit is examined.
enum SteLoadFlags { STE_LOAD_NOERRDLG = 0x10 };

// The largest file the editor loads, in bytes.
constexpr size_t STE_MAX_FILE_SIZE = 40000000;

// ----------------------------------------------------------------------------
// The component's own event: the integer is the changed mask, the extra long
// the state bits, the string the document's full path (native format).
class wxSourceEditorEvent : public wxCommandEvent {
 public:
  wxSourceEditorEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
  wxSourceEditorEvent(const wxSourceEditorEvent& event) = default;
  wxEvent* Clone() const override { return new wxSourceEditorEvent(*this); }

  wxSourceEditor* GetEditor() const;
  unsigned GetChangedMask() const { return unsigned(GetInt()); }
  unsigned GetStateBits() const { return unsigned(GetExtraLong()); }
  bool HasStateChange(unsigned bits) const { return (GetChangedMask() & bits) != 0; }
  bool GetStateValue(unsigned bit) const { return (GetStateBits() & bit) != 0; }

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(wxSourceEditorEvent);
};

typedef void (wxEvtHandler::*wxSourceEditorEventFunction)(wxSourceEditorEvent&);
#define wxSourceEditorEventHandler(func) wxEVENT_HANDLER_CAST(wxSourceEditorEventFunction, func)

// The component's events, made in this order as the program starts. The ready
// events go to the new window's parent; every other one starts at its sender
// and travels up to the splitter, the notebook and the frame.
wxDECLARE_EVENT(wxEVT_SREDIT_EDITOR_READY, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_SREDIT_SPLITTER_READY, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_SREDIT_NOTEBOOK_READY, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_SREDIT_STATE, wxSourceEditorEvent);
wxDECLARE_EVENT(wxEVT_SREDIT_FOCUS, wxSourceEditorEvent);
wxDECLARE_EVENT(wxEVT_SREDIT_CONTEXT_MENU, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_SREDIT_MARGIN_DOUBLE_CLICK, wxStyledTextEvent);
// A splitter or a notebook about to make an editor or a splitter: a handler
// may make its own window (a child of the sender) the event's object.
wxDECLARE_EVENT(wxEVT_SREDIT_NEED_EDITOR, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_SREDIT_NEED_SPLITTER, wxCommandEvent);
// A split button pressed: the integer is 2 for left and right views, 1 for upper and lower.
wxDECLARE_EVENT(wxEVT_SREDIT_SPLIT_BUTTON, wxCommandEvent);
// A notebook's page count or selection changed since it last said so (once per burst).
wxDECLARE_EVENT(wxEVT_SREDIT_PAGES_CHANGED, wxNotebookEvent);
wxDECLARE_EVENT(wxEVT_SREDIT_RESERVED, wxSourceEditorEvent);

// ----------------------------------------------------------------------------
// The dialogs of the editor that belong to the editor window and its dialogs
// (open and save dialogs, text entry, the preference, properties, insert-text,
// columnize and print dialogs) are reached through these replaceable hooks,
// so that a host or a test can answer them. Empty hooks use the toolkit's
// standard dialogs.
struct wxSourceEditorHooks {
  // The open dialog: the chosen path, or empty when cancelled.
  std::function<wxString(wxWindow* parent, const wxString& title, const wxString& folder,
                         const wxString& name, const wxString& filter)>
      chooseOpenFile;
  // The open dialog for several files: false when cancelled, else the paths.
  std::function<bool(wxWindow* parent, const wxString& title, const wxString& folder,
                     const wxString& filter, wxArrayString* paths)>
      chooseOpenFiles;
  // The save dialog with its encoding choice: false when cancelled; on OK
  // the path, the encoding name and the byte-order-mark flag.
  std::function<bool(wxWindow* parent, const wxString& title, const wxString& folder,
                     const wxString& path, const wxString& filter, wxString* chosenPath,
                     wxString* encoding, bool* withMark)>
      chooseSaveFile;
  // A line of text; empty when cancelled.
  std::function<wxString(wxWindow* parent, const wxString& prompt, const wxString& caption,
                         const wxString& value)>
      askText;
};
// The hooks in force (one set for the application).
wxSourceEditorHooks& GetSourceEditorHooks();

// A file's modification time to the millisecond; invalid when it is missing.
wxDateTime SourceEditorFileTime(const wxFileName& fileName);

// ----------------------------------------------------------------------------
// The data that every view of one document shares.
class wxSourceEditorRefData : public wxObjectRefData {
 public:
  wxSourceEditorRefData();
  ~wxSourceEditorRefData() override;

  // Follows the modified state (the document class of the editor window
  // overrides it); empty here.
  virtual void SetModifiedHook(bool modified);
  // Stores the name; the disk time becomes the file's modification time when
  // the file exists, else invalid.
  virtual void SetFileName(const wxFileName& fileName);

  // The language of the file name (the langs, or without them the default
  // languages); stores it and returns true unless that is 1 ("Text").
  bool SetLanguageFromFileName(const wxFileName& fileName);

  // Reads the whole stream and decodes it (an encoding given by name, one
  // declared in an HTML or XML first line, a byte-order mark, else UTF-8,
  // else the configured single-byte page). On success stores the encoding
  // actually used, the mark flag and the file name with its disk time. The
  // document is unchanged on failure. Messages go to the parent window.
  // With `raw`, UTF-8 text comes back there as its bytes (mark removed) and
  // *text stays empty; other encodings still come back in *text.
  bool DecodeFileText(wxString* text, wxInputStream& stream, const wxFileName& fileName,
                      int loadFlags, wxWindow* parent, const wxString& encodingName,
                      std::vector<char>* raw = nullptr);

  // The registered views, in the order they joined.
  const std::vector<wxSourceEditor*>& GetEditors() const { return m_editors; }
  int FindEditor(const wxSourceEditor* editor) const;
  void AddEditor(wxSourceEditor* editor);
  void RemoveEditor(wxSourceEditor* editor);

  std::vector<wxSourceEditor*> m_editors;
  wxFileName m_fileName;
  int m_language = STE_LANG_TEXT;
  wxString m_encoding;  // "UTF-8", "Unicode", "ISO-8859-1", "OEM", or empty (system page)
  bool m_writeBOM = false;
  wxDateTime m_diskTime;  // invalid: not on disk
  void* m_frameHandle = nullptr;
  wxTreeItemId m_treeItemId;  // the document's item in the editor window's file tree
  wxSourceEditorOptions m_options;
  wxSourceEditorPrefs m_prefs;
  wxSourceEditorStyles m_styles;
  wxSourceEditorLangs m_langs;
};

// Joins wxObject and the shared data so that the data can be made from class
// information.
class wxSourceEditorRefDataObject : public wxObject, public wxSourceEditorRefData {
 public:
  wxSourceEditorRefDataObject() = default;

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxSourceEditorRefDataObject);
};

// The class information every new editor makes its shared data from; the
// editor window replaces it by its document class.
extern wxClassInfo* g_steRefDataClassInfo;
// Makes shared data from g_steRefDataClassInfo; null when it cannot.
wxSourceEditorRefData* CreateSourceEditorRefData();

// ----------------------------------------------------------------------------
class wxSourceEditor : public wxStyledTextCtrl {
 public:
  // No window (for class information); call Create.
  wxSourceEditor();
  wxSourceEditor(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0,
                 const wxString& name = wxT("wxSourceEditor"));
  ~wxSourceEditor() override;

  // Always true once the control window exists.
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxT("wxSourceEditor"));
  bool Destroy() override;

  // --- control and shared document data ---
  virtual wxSourceEditor* MakeTwinEditor(wxWindow* parent, wxWindowID id = wxID_ANY,
                                         const wxPoint& pos = wxDefaultPosition,
                                         const wxSize& size = wxDefaultSize, long style = 0,
                                         const wxString& name = wxT("wxSourceEditor"));
  virtual void AdoptOptions(const wxSourceEditorOptions& options);
  void SetEditable(bool editable) override;
  bool IsEditable() const override;
  bool IsModified() const override;
  void MarkDirty() override;
  void DiscardEdits() override;
  // (the loading and saving virtuals follow below)
  virtual void RefreshAllCommandStates();
  virtual void RefreshCommandStates(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar);
  virtual bool HandleMenuCommand(wxCommandEvent& event);
  virtual void HandleFindEvent(wxFindDialogEvent& event);
  virtual wxString GetKeywordCompletions(const wxString& prefix) const;
  virtual bool ShowWordCompletion(bool stopAtSecond, bool withKeywords);
  // Makes this editor a view of the other's document; nothing when the other
  // is absent, is this editor or already shares the document.
  virtual void ShareDocumentOf(wxSourceEditor* other);

  wxSourceEditorRefData* GetSourceEditorRefData() const {
    return static_cast<wxSourceEditorRefData*>(m_refData);
  }
  bool HasRefData() const { return m_refData != nullptr; }
  // The views of this editor's document (this one included).
  std::vector<wxSourceEditor*> GetDocumentEditors() const;

  const wxSourceEditorOptions& GetOptions() const;
  wxSourceEditorOptions& GetOptions();
  wxSourceEditorPrefs& GetEditorPrefs() const;
  wxSourceEditorStyles& GetEditorStyles() const;
  wxSourceEditorLangs& GetEditorLangs() const;
  void AttachStyles(const wxSourceEditorStyles& styles);
  void AttachPrefs(const wxSourceEditorPrefs& prefs);
  void AttachLangs(const wxSourceEditorLangs& langs);

  wxFileName GetFileName() const;
  // Nothing when the name is the current one; with notify the state event
  // with the changed mask STE_FILENAME_CHANGED.
  void SetFileName(const wxFileName& fileName, bool notify = true);
  wxDateTime GetDiskTime() const;
  void SetDiskTime(const wxDateTime& time);
  int GetLanguageIndex() const;
  // Stores the language and applies styles, prefs and langs to every view.
  bool SetLanguage(int index);
  bool SetLanguageFromFileName(const wxFileName& fileName);
  wxString GetFileEncoding() const;
  void SetFileEncoding(const wxString& name);
  bool GetWritesBOM() const;
  void SetWritesBOM(bool writeBOM);
  void* GetFrameHandle() const;
  void SetFrameHandle(void* handle);
  // The document's item in the editor window's tree of open files.
  wxTreeItemId GetTreeItemId() const;
  void SetTreeItemId(const wxTreeItemId& id);

  bool GetSendEvents() const { return m_sendEvents; }
  void SetSendEvents(bool send) { m_sendEvents = send; }
  unsigned GetStateBits() const { return m_stateBits; }
  // Whether a paste would insert text, from what the clipboard was last seen
  // to offer: the state word is recomputed at every caret move, and asking
  // the clipboard's owner there would wait on another program each time.
  bool CanPasteText() const;
  bool HasState(unsigned bits) const { return (m_stateBits & bits) != 0; }
  // Recomputes the state word; returns the bits that changed and, when asked
  // to send and something changed, sends the state event at once.
  unsigned RecomputeStateBits(bool send = true);
  // Sends (or with post, posts) one of the component's events; false for a
  // silent editor.
  bool FireComponentEvent(wxEventType type, int integer, long extraLong, const wxString& text,
                          bool post = false);
  void NotifyFileNameChanged();
  // Whether the component's events are silenced: sending is off, the editor
  // is being destroyed, or it is a dummy-name editor.
  bool IsEventGuarded() const;

  // --- loading and saving ---
  virtual bool LoadFile(const wxFileName& fileName = wxFileName(), const wxString& extensions = {},
                        bool askFirst = true, const wxString& encodingName = {});
  virtual bool SaveFile(bool useDialog = true, const wxString& extensions = {});
  virtual bool NewFile(const wxString& name = {});
  // The button pressed: wxYES, wxNO or wxCANCEL (wxNO at once when the
  // document is not modified).
  virtual int AskToSaveModified(bool saveOnYes = true, int buttons = wxYES_NO | wxCANCEL);
  bool LoadStream(wxInputStream& stream, const wxFileName& fileName, int loadFlags = 0,
                  wxWindow* parent = nullptr, const wxString& encodingName = {});
  bool RevertToSaved();
  // True when the file vanished or its time differs from the remembered one.
  bool CheckFileOnDisk(bool ask = true);
  void SetTextAndReset(const wxString& text);
  // The same with UTF-8 bytes, handed to the control as they are.
  void SetTextAndResetRaw(const char* bytes, size_t length);

 private:
  // After the whole text was replaced: language, state, history, caret.
  void ResetAfterNewText();

 public:
  // Loading a file that names a different folder or file puts that file in the
  // toolkit-independent last-folder option (7).

  // --- input handling and command states ---
  void UpdateBraceHighlight();
  void FindMatchingBrace(int* bracePos, int* partnerPos);
  // Milliseconds now, for the margin double-click test (replaceable by tests).
  static std::function<int64_t()>& MarginClickClock();

  // --- commands and text operations ---
  void CopyFilePath();
  bool AskZoom();
  bool AskGoToLine();
  bool AskConvertEOL();
  bool AskPrintOptions();
  bool AskPrintSetup();
  bool AskPageSetup();
  bool PrintDocument();
  bool PreviewDocument();
  bool ExportWithDialog();
  void ShowDocumentProperties();
  void SetViewNonPrinting(bool show);

  bool GetSelectionPositions(int start, int end, int* outStart, int* outEnd,
                             bool selectionMode = true) const;
  bool GetSelectionLines(int startLine, int endLine, int* outFirst, int* outLast,
                         bool selectionMode = true) const;
  void IndentLines(int delta, int startLine = -1, int endLine = -1, bool selectionMode = true);
  bool RemoveTrailingWhitespace(int startLine = 0, int endLine = -1);
  bool RemoveWhitespaceAround(int position = -1, const wxString& characters = wxT(" \t"));
  int ConvertTabsSpaces(bool toBlanks, int start = -1, int end = -1, bool selectionMode = true);
  void InsertTextAtColumn(int column, const wxString& text, int startLine = -1, int endLine = -1);
  void InsertColumnBlock(const wxString& text, int position);
  bool PasteColumnBlock();
  // The line's text with its line end; the toolkit's GetLineText (long)
  // gives it without.
  using wxStyledTextCtrl::GetLineText;
  wxString GetLineText(int line) const;
  wxString GetLineTextNoEOL(int line) const;
  int GetLineLengthNoEOL(int line) const;
  void SetLineText(int line, const wxString& text, bool withLineEnd = false);
  wxString GetTextRangeText(int start, int end) const;
  int GetCaretLineOffset() const;
  bool ColumnizeLines(int firstLine, int lastLine, const wxString& splitBefore,
                      const wxString& splitAfter, const wxString& preservePairs,
                      const wxString& ignoreAfter);
  int CountWords(int start = 0, int end = -1, bool selectionMode = false) const;
  static int CountWordsInText(const wxString& text);
  void CountLineEnds(int* crlf, int* cr, int* lf, int* tabs) const;
  int CollectKeywords(const wxString& prefix, wxArrayString& list) const;
  void SetIndicator(int position, int length, int bits);
  bool ClearIndicator(int position, int bits);
  void ClearIndicatorAll(int bits);
  void ToggleLineFold(int line = -1);
  void SetFoldsToLevel(int level, bool expand);
  int GetLongestLineWidth(int firstLine = -1, int lastLine = -1);
  bool AskInsertText();
  bool AskColumnize();

  // --- find and replace ---
  wxSourceEditorFindReplaceData* GetFindReplaceData() const;
  wxString GetFindString() const;
  int GetFindFlags() const;
  void SetFindString(const wxString& text, bool notify = true);
  void SetFindFlags(int flags, bool notify = true);
  int FindString(const wxString& text, int start = -1, int end = -1, int flags = -1, int action = 3,
                 int* matchStart = nullptr, int* matchEnd = nullptr);
  bool SelectionMatchesFind(const wxString& text, int flags = -1);
  int ReplaceAllOccurrences(const wxString& findText, const wxString& replaceText, int flags = -1);
  int FindAllOccurrences(const wxString& text, int flags, std::vector<int>* starts,
                         std::vector<int>* ends);
  bool MarkAllOccurrences(const wxString& text, int flags, int indicatorBits);
  void OpenFindReplaceDialog(bool forReplace);
  // The find commands: find next and previous, the search direction, the find and replace
  // dialogs. False for any other id.
  bool HandleFindCommand(wxCommandEvent& event);
  // A find-all result line for the match (the editor's serial, the match, the file name, the
  // line number and the line's text); GoToFindResult selects the match of such a line when it
  // names this editor and still lies in the text.
  wxString FormatFindResult(int start, int end) const;
  bool GoToFindResult(const wxString& result);
  // The number that names this editor in find-all results; never reused in the process.
  long GetFindSerial() const { return m_findSerial; }
  // A search of the find commands or the find dialog that found nothing: a bell here; an editor
  // hosted elsewhere may say so in words, as the rest of its host does.
  virtual void OnFindNotFound(const wxString& text);

 protected:
  // The event table's handlers (editorinput.cpp).
  void OnSetFocus(wxFocusEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnScroll(wxScrollEvent& event);
  void OnScrollWin(wxScrollWinEvent& event);
  void OnMenu(wxCommandEvent& event);
  void OnCharAdded(wxStyledTextEvent& event);
  void OnUpdateUI(wxStyledTextEvent& event);
  void OnMarginClick(wxStyledTextEvent& event);
  void OnMarginDoubleClick(wxStyledTextEvent& event);
  void OnStateEvent(wxSourceEditorEvent& event);
  void OnFocusEvent(wxSourceEditorEvent& event);
  void OnFindDialog(wxFindDialogEvent& event);

  // Grows the scroll width to the longest visible line when the scroll
  // position reaches its end.
  void GrowScrollWidth(int position, int thumbSize, bool separateBar, wxScrollBar* bar);
  // Leaves the registrations with prefs, styles and langs.
  void UnregisterFromPrefs();
  void RegisterWithPrefs();

  bool m_sendEvents = false;
  bool m_diskCheckBusy = false;
  unsigned m_stateBits = 0;
  bool m_modifiedOverride = false;
  int64_t m_lastMarginClickTime = 0;
  int m_lastMarginClickLine = -1;
  int m_lastMarginClickMargin = -1;
  int m_menuEventDepth = 0;
  int m_menuCommandDepth = 0;
  int m_findEventDepth = 0;
  // This view holds an extra reference on the styled-text document it shares
  // with another view; released when it leaves that document.
  bool m_holdsDocRef = false;
  bool m_destroying = false;
  long m_findSerial = NewFindSerial();
  // Told when the clipboard's offer changes, so that the paste commands follow.
  unsigned long m_clipboardListener = 0;

 private:
  void InitMembers();
  static long NewFindSerial();
  // Selects the next match from start in the flags' direction, past an empty match at start.
  int FindNextFrom(const wxString& text, int start, int flags);
  void SetFindTextState(bool present);
  wxDECLARE_DYNAMIC_CLASS(wxSourceEditor);
  wxDECLARE_EVENT_TABLE();
};
