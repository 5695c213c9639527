// The drive chooser: the volumes of the drive list (mount points, names,
// kinds, free space, and the program's own image slots) above a path field
// with its folder chooser and known-folders menu. Choosing a volume writes
// its mount point into the field; OK, Enter or a double click on a volume,
// or the first letter of a volume's name typed into the list, go there. The
// typed paths are kept in the settings ("Settings"/"UncHistory"). The list
// alone ("panel_eject") is the body of the pick-drive dialog.
#pragma once

#include <vector>

#include <wx/arrstr.h>

#include "core/drives.h"
#include "helpers/dialogbase.h"
#include "helpers/smallcontrols.h"
#include "helpers/tooltips.h"

class CDrivePanelBase;
class CFileFolderPicker;
class COVFileSystem;
class wxComboBox;
class wxConfigBase;
class wxIcon;
class wxImageList;

// One row of the list: mount point, name, kind, free space (tabs between).
wxString FormatDriveRow(const DriveInfo& drive);

// Its rows' tool tips, after a second over a row, name the folder last used
// on the volume and the volume's facts.
class CDriveListCtrl : public wxCopyListCtrl, public ListCtrlToolTipTimer {
 public:
  CDriveListCtrl();
  ~CDriveListCtrl() override;

  // Columns, rows and icons of the drives whose mount point is one of the
  // filter's entries (all with an empty filter). The drives default to the
  // drive list of the system.
  void Fill(const wxArrayString& filter, const std::vector<DriveInfo>* drives = nullptr);
  // The row of the volume that holds the path (the longest mount point it
  // lies under); -1 when none does.
  long FindDriveForPath(const wxString& path) const;
  // The first row whose volume name starts with the letter (case ignored).
  long FindDriveByLetter(wxChar letter) const;
  // Ends the dialog as OK would, after the events already queued.
  void Confirm();
  wxString GetCellText(long row, int column) const;
  // The tip a row shows; the window's own tip stays reachable beside it.
  wxString GetToolTipText(long row) override;
  using wxCopyListCtrl::GetToolTipText;

  CDrivePanelBase* m_owner = nullptr;

 protected:
  void OnActivated(wxListEvent& event);
  void OnChar(wxKeyEvent& event);

 private:
  wxImageList* m_images = nullptr;
  wxDECLARE_DYNAMIC_CLASS(CDriveListCtrl);
};

class CDrivePanelBase : public wxTransferPanel {
 public:
  // Binds and fills the list and selects the drive of the path (the first
  // row when none holds it).
  bool Init(const wxArrayString& filter, const wxString& selectPath,
            const std::vector<DriveInfo>* drives = nullptr);
  virtual void OnDriveSelected(long /*row*/) {}
  CDriveListCtrl* GetList() const { return m_list; }

 protected:
  CDriveListCtrl* m_list = nullptr;

 private:
  wxDECLARE_DYNAMIC_CLASS(CDrivePanelBase);
};

class CDrivePanel : public CDrivePanelBase {
 public:
  CDrivePanel();
  ~CDrivePanel() override;

  bool Init(const std::vector<DriveInfo>* drives = nullptr);
  void OnDriveSelected(long row) override;
  bool TransferData(bool fromWindow) override;
  CFileFolderPicker* GetPicker() const { return m_picker; }

 private:
  void OnSelected(wxListEvent& event);
  CFileFolderPicker* m_picker;
  std::vector<DriveInfo> m_drives;
  wxDECLARE_DYNAMIC_CLASS(CDrivePanel);
};

class CDriveDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent, const std::vector<DriveInfo>* drives = nullptr);
  wxWindow* GetPanel() override { return m_panel; }
  CDrivePanel* m_panel = nullptr;
};

// The list alone under a title: the drives whose mount point is in the
// filter (all with an empty one), the drive holding root selected (else the
// first); on OK true with root the chosen mount point.
class CPickDriveDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent, const wxString& title, const wxArrayString& filter,
              const wxString& root, const std::vector<DriveInfo>* drives = nullptr);
  wxWindow* GetPanel() override { return m_panel; }
  CDrivePanelBase* m_panel = nullptr;
};
bool ShowPickDriveDialog(wxWindow* parent, const wxString& title, const wxArrayString& filter,
                         wxString& root, const wxIcon& icon,
                         const std::vector<DriveInfo>* drives = nullptr);

// The history of the path field: with fromWindow the field's text goes in
// front (once), mount points and "/" are dropped and at most limit - 1
// entries are written; otherwise the stored entries become the field's
// items (its text stays). False when nothing could be read or written.
bool TransferUncHistory(wxConfigBase* config, wxComboBox* combo, bool fromWindow, int limit,
                        const std::vector<DriveInfo>& drives);

// The chooser over the parent, starting at the path: on OK true, the path
// the chosen text (trailing separators removed, "/" kept) and, when given,
// holder the folder the path opened.
bool ShowDriveDialog(wxWindow* parent, wxString& path, COVFileSystem* holder, const wxIcon& icon);
