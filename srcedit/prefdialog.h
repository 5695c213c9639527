// The editor's preference dialog: a list of up to eight pages (View, Tabs / EOL, Fold / Wrap,
// Printing, Load / Save, Highlighting, Styles, Languages) over OK, Cancel, Apply and "Default".
// The pages edit copies the dialog owns; every change is shown in the open editors at once,
// Apply keeps what they show, and Cancel (Escape, the close box) puts every editor back as it
// was at the last Apply, or as it was when the dialog opened.
#pragma once

#include <wx/dialog.h>

#include "srcedit/prefpages.h"

class wxBookCtrlEvent;
class wxImageList;
class wxListbook;

// The row of standard buttons (dialogutil.h).
#include "srcedit/dialogutil.h"

class wxSourceEditorPrefDialog : public wxDialog {
 public:
  wxSourceEditorPrefDialog(const wxSourceEditorPrefPageData& data, wxWindow* parent,
                           wxWindowID id = wxID_ANY,
                           long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                           const wxString& name = "wxSourceEditorPrefDialog");
  ~wxSourceEditorPrefDialog() override;

  // False when the window cannot be made or the data has none of prefs, styles and langs.
  bool Create(const wxSourceEditorPrefPageData& data, wxWindow* parent, wxWindowID id, long style,
              const wxString& name);
  bool IsCreated() const { return m_created; }

  const wxSourceEditorPrefPageData& GetEditorData() const { return m_editorData; }
  const wxSourceEditorPrefPageData& GetWorkingData() const { return m_workingData; }
  wxListbook* GetListbook() const { return m_listbook; }

  // The pages' values into the editors' objects and the editors refreshed; keep makes them the
  // state that Cancel returns to (Apply and OK).
  void ApplyAll(bool keep);
  // What a page calls when one of its values changed: the editors show it at once.
  void ShowChanges();

  // The page the next dialog opens on (for the tests).
  static void ResetLastPage();

 private:
  void HandleApply(wxCommandEvent& event);
  void HandleCancel(wxCommandEvent& event);
  void HandleOk(wxCommandEvent& event);
  void HandleReset(wxCommandEvent& event);
  void HandlePageChanged(wxBookCtrlEvent& event);
  void AddPrefsPage(const wxString& layout, const wxString& title, int image);
  void RefreshEditors();
  void KeepApplied();

  wxListbook* m_listbook = nullptr;
  wxImageList* m_imageList = nullptr;
  wxSourceEditorPrefPageData m_editorData;
  wxSourceEditorPrefPageData m_workingData;
  // What the editors showed at the last Apply (or at the start): Cancel returns to it.
  wxSourceEditorPrefPageData m_appliedData;
  int m_applyDepth = 0;
  bool m_created = false;

  static int sm_lastPage;

  wxDECLARE_CLASS(wxSourceEditorPrefDialog);
  wxDECLARE_EVENT_TABLE();
};

// The editor's Preferences command: the dialog over the editor's objects with every page.
void RunPreferenceDialog(wxSourceEditor& editor);
