// Bases of the settings pages: a page that knows whether the user changed
// something, carries a caption-like "title" label, shows its modified state
// in the title of a dialog that hosts it alone, and shows itself in its book
// control when its data fails to transfer; and a page that moves items
// between an available and a chosen list.
#pragma once

#include <wx/bitmap.h>
#include <wx/dynarray.h>
#include <wx/font.h>

#include "helpers/dialogbase.h"

class wxListBox;

class CConfigPanel : public wxTransferPanel, public wxModifyClassImpl {
 public:
  CConfigPanel() = default;

  // Loads the XRC panel into the page, then binds its title.
  static bool LoadPanel(CConfigPanel* page, wxWindow* parent, const wxString& name);
  void InitTitle();

  virtual void SetTitle(const wxString& text);
  virtual wxString GetTitle();
  // Shows the title, with the mark " [*]" while modified, as the title of
  // the dialog that hosts the page alone or as the page's entry in its book
  // control, and hides the page's own title label there.
  void OnModified() override;
  // The entry text OnModified shows.
  virtual wxString GetEntryText(bool modified);
  void SetEntryText(const wxString& text);

  bool TransferDataFromWindow() override;
  void OnChange(wxCommandEvent& event);

 protected:
  wxFont m_titleFont;
  wxWindow* m_title = nullptr;
};

class CAddRemovePanel : public CConfigPanel {
 public:
  CAddRemovePanel();

  void InitControls();
  void Fill(const wxArrayString& names, const wxArrayInt& chosen, const wxArrayInt* defaults);
  bool TransferData(bool fromWindow) override;
  void Add(int index);
  void Remove(int index);

  const wxArrayInt& GetChosen() const { return m_chosen; }

 protected:
  void OnAdd(wxCommandEvent& event);
  void OnRemove(wxCommandEvent& event);
  void OnAddAll(wxCommandEvent& event);
  void OnRemoveAll(wxCommandEvent& event);
  void OnDefaults(wxCommandEvent& event);
  void OnUp(wxCommandEvent& event);
  void OnDown(wxCommandEvent& event);
  void OnUpdateButton(wxUpdateUIEvent& event);

  void SelectFirstEntries();
  void SortAvailable();
  void RemoveAll();
  void Swap(int a, int b);

  wxListBox* m_available = nullptr;
  wxListBox* m_chosenList = nullptr;
  wxArrayInt m_chosen;
  wxArrayInt m_defaults;
  wxBitmap m_upBitmap;
  wxBitmap m_downBitmap;

 private:
  wxDECLARE_EVENT_TABLE();
};
