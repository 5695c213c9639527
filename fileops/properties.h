// The properties dialogs. One XRC page, "panel_properties", serves three
// dialogs: an item of a pane's folder (its name, facts, DOS attributes or
// Unix owner, group and permissions, and a new modification time, handed
// back as an edited copy of the entry for the pane to apply), a volume or
// the archive a pane is inside (read-only facts), and a viewer's file.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/iconbndl.h>

#include "core/services.h"
#include "filesystem/vfs_types.h"
#include "helpers/dialogbase.h"
#include "helpers/iconutil.h"

class CFileSystemDir;
class wxCheckBox;
class wxCheckListBox;
class wxComboBox;
class wxListCtrl;
class wxStaticBitmap;
class wxTextCtrl;

// The choices of an access box (message 113): none, read, write, both.
enum { ACCESS_NONE = 0, ACCESS_READ = 1, ACCESS_WRITE = 2, ACCESS_READ_WRITE = 3 };

// The choice that two bits of a mode or attribute word show.
int AccessChoiceOf(uint32_t mode, uint32_t readBit, uint32_t writeBit);
// The mode with the owner's, group's and others' read and write bits and
// the owner's execute bit taken from the choices; every other bit (the
// file's type, set-user and set-group ids, sticky, the group's and others'
// execute) stays as it was.
uint32_t ApplyPermissionChoices(uint32_t mode, int owner, int group, int others, bool ownerExecute);
// The DOS attribute word with read-only, system, hidden and archive taken
// from the choices; every other bit of the entry is kept, so that OK without
// changes leaves them on the file.
uint32_t ApplyDosChoices(uint32_t attrib, bool readOnly, bool system, bool hidden, bool archive);

// The groups a file's group can be changed to by this user: the user's own
// groups and the file's present group, each "name (id)" with its id, in id
// order.
struct GroupChoice {
  uint32_t id;
  wxString text;
};
std::vector<GroupChoice> ListGroupChoices(uint32_t current);
// "name (id)" of a user or group id; the id alone when it has no name.
wxString FormatUserName(uint32_t uid);
wxString FormatGroupName(uint32_t gid);

// The page shared by the three dialogs.
class PropertiesPanel : public wxTransferPanel, public wxModifyClassImpl {
 public:
  PropertiesPanel();

  // Finds the lists and the name box and labels the lists' boxes.
  void InitControls();
  // Fills list 0 to 2; an empty list hides its box.
  void FillList(int index, const wxArrayString& lines);
  // Labels the list's box with token n of message 85.
  void SetListTitle(int index, int token);
  void SetIcon(const wxIcon& icon);
  void ShowTouchBox(bool show);
  void SetNameEditable(bool editable);
  void ShowMoreButton(bool show);

  wxString m_path;  // the described file, for More...
  wxString m_name;
  int64_t m_timeMs = 0;  // the time shown in the touch part
  bool m_touch = false;

 protected:
  void OnMore(wxCommandEvent& event);
  void OnNow(wxCommandEvent& event);
  void OnChanged(wxCommandEvent& event);
  void OnUpdateTouchPart(wxUpdateUIEvent& event);

  wxListCtrl* m_lists[3] = {nullptr, nullptr, nullptr};
  wxTextCtrl* m_nameBox = nullptr;
  wxCheckBox* m_touchBox = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// The page of an item of a pane's folder.
class COVPropertiesPanel : public PropertiesPanel {
 public:
  // layout: VFS_LAYOUT_DOS or VFS_LAYOUT_STAT; groupsChangeable: the
  // folder lies on the disk, where the group can be given to the file.
  void Init(const vfs_entry& entry, uint32_t layout, const wxIcon& icon, bool readOnly,
            bool folderCreateTime, bool groupsChangeable);
  bool TransferData(bool fromWindow) override;
  const vfs_entry& GetEntry() const { return m_entry; }

 protected:
  void OnUpdateEditable(wxUpdateUIEvent& event);

  bool m_readOnly = false;
  vfs_entry m_entry{};
  uint32_t m_layout = VFS_LAYOUT_STAT;
  bool m_groupsChangeable = false;
  wxCheckListBox* m_attributes = nullptr;
  wxComboBox* m_dosAccess = nullptr;
  wxComboBox* m_access[3] = {nullptr, nullptr, nullptr};  // owner, group, others
  wxComboBox* m_group = nullptr;
  wxCheckBox* m_ownerExecute = nullptr;

  wxDECLARE_EVENT_TABLE();
};

class COVPropertiesDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent, const wxString& title, bool readOnly);
  wxWindow* GetPanel() override { return m_panel; }
  COVPropertiesPanel* m_panel = nullptr;
};

// The dialog of a volume or a viewer's file, with an optional extra panel
// below the page. Read-only it has Close alone; otherwise OK and Cancel, so
// that what the extra panel edits can be taken.
class CViewerPropertiesDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent, const wxString& title, const wxIcon& smallIcon,
              const wxString& extraPanel = wxString(), bool readOnly = true);
  wxWindow* GetPanel() override { return m_panel; }
  bool TransferDataFromWindow() override;
  PropertiesPanel* m_panel = nullptr;
  wxWindow* m_extra = nullptr;
};

// What the image viewer shows and lets change of its image.
struct ImagePropertiesRecord {
  bool editable = false;
  bool animated = false;  // more than one frame
  bool palette = false;
  bool alpha = false;
  bool mask = false;
  int32_t delayMs = 100;  // of the frame shown
};

// The image viewer's extra panel ("panel_properties_image") under the
// viewer's properties page: palette, alpha channel and mask, and the frame
// delay of an animation (1 to 10000 ms; the box is hidden for one frame).
class ImagePropertiesPanelBase : public wxTransferPanel, public wxModifyClassImpl {
 public:
  ImagePropertiesPanelBase();
  void Init(const ImagePropertiesRecord& record);
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  const ImagePropertiesRecord& GetRecord() const { return m_record; }
  // The viewer that takes a changed page on OK (its answer false keeps the
  // dialog open); none: the record alone is filled.
  void SetOwner(CImagePropertiesOwner* owner) { m_owner = owner; }

 private:
  void OnChanged(wxCommandEvent& event);

  wxTextCtrl* m_delay = nullptr;
  wxCheckListBox* m_check = nullptr;
  ImagePropertiesRecord m_record;
  CImagePropertiesOwner* m_owner = nullptr;
  wxDECLARE_DYNAMIC_CLASS(ImagePropertiesPanelBase);
};

// The item's dialog: true on OK, with the edited copy of the entry in out
// (name, mode or attributes, group, and the modification time when Touch was
// ticked). A read-only folder gives Close alone and false. With a file kind
// (vfs_file_kind, -1 for none) and the file opened, the kind's facts fill
// the second and third lists.
bool ShowFilePropertiesDialog(wxWindow* parent, int fileKind, const vfs_entry& entry,
                              CFileSystemDir* folder, vfs_file* file, const wxIconBundle& icons,
                              vfs_entry* out);
// The item's dialog for a disk path (the desktop's "Properties" verb, with
// no pane around it): what OK changed is applied here, each failure shown.
// False when the item could not be read (said in a message).
bool ShowPathPropertiesDialog(wxWindow* parent, const wxString& path);
// The facts of the folder's volume, or of the archive or image it lies in.
void ShowVolumePropertiesDialog(wxWindow* parent, CFileSystemDir* folder, wxChar separator,
                                const wxIcon& fallback);
// The drive type's token of message 118 by the volume's drive flags.
int DriveTypeIndex(unsigned flags, const wxString& fsType);
// Whether the desktop has a file manager that shows an item's properties.
bool CanShowDesktopProperties();
// Asks the desktop's file manager to show the item's properties.
bool ShowDesktopProperties(const wxString& path);
