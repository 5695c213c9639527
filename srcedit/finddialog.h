// The modeless find and replace dialog of the editor and the panel inside it: the find and
// replace texts with their histories, the find flags as check boxes and scope buttons, the
// buttons that send the toolkit's find events to the editor (or to the window holding it),
// the menu of regular-expression snippets for the two texts and the list of a find-all
// search's results, which jumps to a match when a line is clicked.
#pragma once

#include <wx/dialog.h>
#include <wx/fdrepdlg.h>
#include <wx/panel.h>

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxMenu;
class wxRadioButton;
class wxSourceEditor;
class wxSourceEditorFindReplaceData;
class wxStyledTextEvent;

// A window that holds editors and is searched through: the notebook of the editor window
// (which searches every open document) and the splitter that shows one or two views of a
// document implement it, so that the find dialog finds their editor without knowing them.
class CSourceEditorHolder {
 public:
  virtual ~CSourceEditorHolder() = default;
  // The notebook's current editor, the splitter's editor; null when there is none.
  virtual wxSourceEditor* GetHeldEditor() = 0;
  // True for the holder that searches all open documents (the notebook).
  virtual bool SearchesAllDocuments() const = 0;
};

// Style bits of the panel and the dialog.
enum {
  SREDIT_FINDPANEL_REPLACE = 0x0001,          // the replace text and its buttons show
  SREDIT_FINDPANEL_NO_BACKWARDS = 0x0002,     // hides "&Backwards" (unticked)
  SREDIT_FINDPANEL_NO_MATCHCASE = 0x0004,     // hides "Match &case" (ticked)
  SREDIT_FINDPANEL_NO_WHOLEWORD = 0x0008,     // hides "&Whole word" (unticked)
  SREDIT_FINDPANEL_NO_WORDSTART = 0x0010,     // hides "Word &start" (unticked)
  SREDIT_FINDPANEL_NO_WRAP = 0x0020,          // hides "Wra&p around" (unticked)
  SREDIT_FINDPANEL_NO_REGEX = 0x0040,         // hides "Rege&xpr find" (unticked)
  SREDIT_FINDPANEL_NO_ALLDOCUMENTS = 0x0080,  // hides "A&ll documents "
};

// Control ids of the panel; its layout is the program's XRC panel "srcedit_findreplace".
enum {
  ID_SREDIT_FIND_COMBO = 20036,
  ID_SREDIT_FIND_MENU_BUTTON = 20037,
  ID_SREDIT_REPLACE_LABEL = 20038,
  ID_SREDIT_REPLACE_COMBO = 20039,
  ID_SREDIT_REPLACE_MENU_BUTTON = 20040,
  ID_SREDIT_FIND_WHOLEWORD = 20041,
  ID_SREDIT_FIND_BACKWARDS = 20042,
  ID_SREDIT_FIND_MATCHCASE = 20043,
  ID_SREDIT_FIND_WRAP = 20044,
  ID_SREDIT_FIND_WORDSTART = 20045,
  ID_SREDIT_FIND_REGEX = 20046,
  ID_SREDIT_FIND_ALL = 20047,
  ID_SREDIT_FIND_BOOKMARKALL = 20048,
  ID_SREDIT_SCOPE_WHOLEDOC = 20049,
  ID_SREDIT_SCOPE_FROMCURSOR = 20050,
  ID_SREDIT_SCOPE_ALLDOCS = 20051,
  ID_SREDIT_FIND_BUTTON = 20052,
  ID_SREDIT_REPLACE_BUTTON = 20053,
  ID_SREDIT_REPLACE_FIND_BUTTON = 20054,
  ID_SREDIT_REPLACE_ALL_BUTTON = 20055,
};

// The window name by which the one open find dialog is found.
extern const char wxSourceEditorFindReplaceDialogNameStr[];

// The menu of snippets the two text fields' menu buttons open (a tab, a carriage return and a
// line feed, and with withRegexp the "Regexp" submenu of regular-expression pieces); the caller
// owns it.
wxMenu* CreateFindReplaceSnippetMenu(bool withRegexp = true);

class wxSourceEditorFindReplacePanel : public wxPanel {
 public:
  wxSourceEditorFindReplacePanel() = default;
  wxSourceEditorFindReplacePanel(wxWindow* parent, wxWindowID id,
                                 wxSourceEditorFindReplaceData* data,
                                 const wxPoint& pos = wxDefaultPosition,
                                 const wxSize& size = wxDefaultSize, long style = 0,
                                 const wxString& name = "wxSourceEditorFindReplacePanel");
  ~wxSourceEditorFindReplacePanel() override;

  // False (and the panel hidden) without find data.
  bool Create(wxWindow* parent, wxWindowID id, wxSourceEditorFindReplaceData* data,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = 0, const wxString& name = "wxSourceEditorFindReplacePanel");

  // Fills the texts from the histories and the boxes from the data's flags.
  void SetData(wxSourceEditorFindReplaceData* data);
  wxSourceEditorFindReplaceData* GetData() const { return m_data; }
  // The flags from the boxes and scope buttons; shows or hides the result list to match.
  void ReadFlags();
  int GetFlags() const { return m_flags; }
  void UpdateButtons();

  // Sends a find event of the type with the panel's texts and flags.
  void SendEventOfType(wxEventType type);
  void SendFindEvent(wxFindDialogEvent& event);

  void SetTargetWindow(wxWindow* target) { m_target = target; }
  wxWindow* GetTargetWindow() const;
  // The editor the panel searches: the target's (a holder's editor, or the target itself
  // when it is an editor); null when there is none.
  wxSourceEditor* GetTargetEditor() const;

  wxComboBox* GetFindCombo() const { return m_findCombo; }
  wxComboBox* GetReplaceCombo() const { return m_replaceCombo; }
  wxSourceEditor* GetResultList() const { return m_resultList; }
  bool IsResultListShown() const;

  // Inserts the snippet of a snippet-menu entry into the text field where its caret was while
  // it had the focus (else at its end); false for an id of no snippet.
  bool InsertSnippet(wxComboBox* combo, int id);

  // Whether a snippet was inserted since the dialog was last activated (the dialog then
  // keeps the caret where the snippet left it).
  bool TakeSnippetInserted();

 private:
  void OnText(wxCommandEvent& event);
  void OnFlagControl(wxCommandEvent& event);
  void OnButton(wxCommandEvent& event);
  void OnSnippet(wxCommandEvent& event);
  void OnResultClick(wxStyledTextEvent& event);
  void OnIdle(wxIdleEvent& event);

  void ShowSnippetMenu(wxButton* button, wxComboBox* combo);
  void FillResultList(wxSourceEditor* target);
  void ChooseResult(int line);
  void SetComboHistory(wxComboBox* combo, const wxArrayString& history);
  void PrependToCombo(wxComboBox* combo, const wxString& text);
  bool IsReplacePanel() const { return (GetWindowStyle() & SREDIT_FINDPANEL_REPLACE) != 0; }

  wxSourceEditorFindReplaceData* m_data = nullptr;
  wxWindow* m_target = nullptr;
  int m_flags = 0;
  long m_findInsertion = -1;
  long m_replaceInsertion = -1;
  wxString m_lastSearch;
  bool m_created = false;
  bool m_snippetInserted = false;
  wxMenu* m_snippetMenu = nullptr;
  wxComboBox* m_snippetCombo = nullptr;
  wxSourceEditor* m_resultList = nullptr;

  wxComboBox* m_findCombo = nullptr;
  wxComboBox* m_replaceCombo = nullptr;

  wxDECLARE_EVENT_TABLE();
};

class wxSourceEditorFindReplaceDialog : public wxDialog {
 public:
  wxSourceEditorFindReplaceDialog() = default;
  wxSourceEditorFindReplaceDialog(wxWindow* parent, wxSourceEditorFindReplaceData* data,
                                  const wxString& title, long style = 0,
                                  const wxString& name = wxSourceEditorFindReplaceDialogNameStr);

  bool Create(wxWindow* parent, wxSourceEditorFindReplaceData* data, const wxString& title,
              long style = 0, const wxString& name = wxSourceEditorFindReplaceDialogNameStr);

  wxSourceEditorFindReplacePanel* GetPanel() const { return m_panel; }
  // The kind's style bits (SREDIT_FINDPANEL_*), as created.
  long GetFindStyle() const { return m_findStyle; }

 private:
  void OnButton(wxCommandEvent& event);
  void OnCheckBox(wxCommandEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnClose(wxCloseEvent& event);

  wxSourceEditorFindReplacePanel* m_panel = nullptr;
  long m_findStyle = 0;

  wxDECLARE_EVENT_TABLE();
};
