// The mount list: the "Mount" page of the options dialog and the body of the
// mount dialog. It lists the disk images the program keeps as drives of its
// own, mounts and unmounts them (at once, whatever the page's OK or Cancel
// later says, because a mount is a change the rest of the program sees), and
// keeps whether they are mounted again at start-up.
#pragma once

#include <vector>

#include "core/imagedrives.h"
#include "settings/entrylistpanel.h"

class COptions;

class CMountPanel : public CEntryListPanel<MountItem> {
 public:
  CMountPanel();

  static bool LoadPage(CMountPanel* page, wxWindow* parent);

  void InitList() override;
  // The stored list, with every drive letter replaced by what is mounted
  // now; images mounted by other means are appended.
  bool LoadList(wxConfigBase* config) override;
  // Stores the auto-mount choice into the options record and the list.
  bool SaveList(wxConfigBase* config) override;
  bool AddItem() override;
  bool EditItem(long row) override;

  // Mounts or unmounts the image of the selected row; a change is written
  // to the store at once. False when nothing changed.
  bool MountSelected();
  bool UnmountSelected();
  // Adds the image (when it is not listed yet) and selects its row.
  void PresetImage(const wxString& image);
  // The selected entry, null when none.
  const MountItem* GetSelectedItem() const;

  bool m_autoMount = true;
  wxString m_drive;
  wxString m_startFolder;
  // The record the auto-mount choice goes to: the options dialog's copy, or
  // the program's options.
  COptions* m_options = nullptr;

 protected:
  wxString GetEntryCell(const MountItem& item, long column) override;

 private:
  void OnMount(wxCommandEvent& event);
  void OnUnmount(wxCommandEvent& event);
  void OnCheck(wxCommandEvent& event);
  void OnUpdateMount(wxUpdateUIEvent& event);
  void OnUpdateUnmount(wxUpdateUIEvent& event);
  bool SelectedIsMounted(bool mounted) const;
  wxConfigBase* Config() const;

  wxDECLARE_DYNAMIC_CLASS(CMountPanel);
  wxDECLARE_EVENT_TABLE();
};

// The mount dialog: the page with "Open", which opens a mounted image's
// drive.
class CMountDialog : public CListDialog {
 public:
  CMountDialog();
  bool Create(wxWindow* parent);
  void Apply() override;
  CMountPanel* GetMountPage() const { return dynamic_cast<CMountPanel*>(m_page); }

 private:
  void OnUpdateOpen(wxUpdateUIEvent& event);
  wxDECLARE_EVENT_TABLE();
};

// Runs the mount dialog. A non-empty image (the file under a pane's cursor)
// is added to the list and selected. On "Open" the list is stored and drive
// receives the root of the chosen image drive, which the caller opens: the
// result is then true. OK stores the list too (false); Cancel keeps only
// the mounts and unmounts made.
bool ShowMountDialog(wxWindow* parent, const wxString& image, wxString& drive,
                     const wxString& startFolder);
