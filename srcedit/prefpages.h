// What the pages of the editor's preference dialog share: the record that carries an editor's
// preferences, styles and languages with its language, the editor and the set of pages to show;
// the page base with its five operations (controls in and out, apply, defaults, modified); and
// the page of preference values, whose controls (from one of the page layouts) are found by the
// number of the preference they show.
#pragma once

#include <wx/panel.h>

#include <vector>

#include "srcedit/langs.h"
#include "srcedit/prefs.h"
#include "srcedit/styles.h"

class wxSourceEditor;
class wxSpinEvent;

// Bits of the page set.
enum StePrefPageBits {
  STE_PREF_PAGE_VIEW = 0x01,
  STE_PREF_PAGE_TABSEOL = 0x02,
  STE_PREF_PAGE_FOLDWRAP = 0x04,
  STE_PREF_PAGE_PRINT = 0x08,
  STE_PREF_PAGE_LOADSAVE = 0x10,
  STE_PREF_PAGE_HIGHLIGHT = 0x20,
  STE_PREF_PAGE_STYLES = 0x40,
  STE_PREF_PAGE_LANGS = 0x80,
  STE_PREF_PAGE_ALL = 0xFF,
};

class wxSourceEditorPrefPageData_RefData : public wxObjectRefData {
 public:
  wxSourceEditorPrefs m_prefs;
  wxSourceEditorStyles m_styles;
  wxSourceEditorLangs m_langs;
  int m_language = 0;
  wxSourceEditor* m_editor = nullptr;
  int m_pageSet = 0;
};

// Copies share one record: a change through one is seen through all.
class wxSourceEditorPrefPageData : public wxObject {
 public:
  // Empty objects, language 0, no editor, no pages.
  wxSourceEditorPrefPageData();
  // The objects share the given ones' data.
  wxSourceEditorPrefPageData(const wxSourceEditorPrefs& prefs, const wxSourceEditorStyles& styles,
                             const wxSourceEditorLangs& langs, int language, wxSourceEditor* editor,
                             int pageSet);
  wxSourceEditorPrefPageData(const wxSourceEditorPrefPageData& other) : wxObject() { Ref(other); }
  wxSourceEditorPrefPageData& operator=(const wxSourceEditorPrefPageData& other) {
    if (this != &other) Ref(other);
    return *this;
  }

  wxSourceEditorPrefs& GetPrefs() const { return Data()->m_prefs; }
  wxSourceEditorStyles& GetStyles() const { return Data()->m_styles; }
  wxSourceEditorLangs& GetLangs() const { return Data()->m_langs; }
  int GetLanguage() const { return Data()->m_language; }
  void SetLanguage(int language) { Data()->m_language = language; }
  wxSourceEditor* GetEditor() const { return Data()->m_editor; }
  int GetPageSet() const { return Data()->m_pageSet; }
  void SetPageSet(int pageSet) { Data()->m_pageSet = pageSet; }

 private:
  wxSourceEditorPrefPageData_RefData* Data() const {
    return static_cast<wxSourceEditorPrefPageData_RefData*>(m_refData);
  }
};

// A page of the dialog. The caller data holds the objects the editors use, the working data the
// dialog's copies that the page edits.
class wxSourceEditorPrefDialogPageBase : public wxPanel {
 public:
  wxSourceEditorPrefDialogPageBase(const wxSourceEditorPrefPageData& callerData,
                                   const wxSourceEditorPrefPageData& workingData)
      : m_callerData(callerData), m_workingData(workingData) {}

  // The controls into the working data.
  virtual void ReadControls() = 0;
  // The working data into the controls.
  virtual void WriteControls() = 0;
  // Reads the controls, then copies this page's values into the caller data (the editors are
  // not refreshed here).
  virtual void ApplyPage() = 0;
  // The defaults of this page's values into the working data, and shown.
  virtual void ResetPage() = 0;
  virtual bool IsPageModified() { return true; }

  const wxSourceEditorPrefPageData& GetCallerData() const { return m_callerData; }
  const wxSourceEditorPrefPageData& GetWorkingData() const { return m_workingData; }

 protected:
  // Tells the dialog that a value changed, so that the editors show it at once.
  void ValueChanged();

  wxSourceEditorPrefPageData m_callerData;
  wxSourceEditorPrefPageData m_workingData;
};

// A page of preference values over one of the page layouts.
class wxSourceEditorPrefDialogPagePrefs : public wxSourceEditorPrefDialogPageBase {
 public:
  wxSourceEditorPrefDialogPagePrefs(const wxSourceEditorPrefPageData& callerData,
                                    const wxSourceEditorPrefPageData& workingData);

  // Makes the page from the named layout on the parent and keeps the preferences whose control
  // is on it; false when the layout cannot be made.
  bool Create(wxWindow* parent, const wxString& layout);

  void ReadControls() override;
  void WriteControls() override;
  void ApplyPage() override;
  void ResetPage() override;
  bool IsPageModified() override;

  // The preference indexes the page shows, in index order.
  std::vector<int> GetPreferenceIndexes() const;
  // The control id of a preference (-1 when the page has none).
  static int ControlIdOfPreference(int index);

 private:
  void OnControl(wxCommandEvent& event);
  void OnSpin(wxSpinEvent& event);
  bool ReadControl(int index, int* value) const;
  void WriteControl(int index, int value);

  std::vector<int> m_prefControlIds;  // by preference index; -1: no control on this page

  wxDECLARE_EVENT_TABLE();
};
