// The quick view: a pane in quick-view mode shows the item under the other
// pane's cursor instead of its own list. A web page (HTML, with scripts,
// plug-ins and every load from outside the computer switched off), a PDF
// file's first page, a picture, a folder's totals, or else the beginning of
// the file as text or hex dump, as much as the window holds.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>

#include "filesystem/vfs_types.h"

class CFileSystemDir;
class wxInputStream;
class wxSizer;

// What the quick view is asked to show.
enum {
  QUICK_KIND_NONE = 0,
  QUICK_KIND_FOLDER = 1,
  QUICK_KIND_FILE = 2,    // not empty, opened
  QUICK_KIND_EMPTY = 3,   // of size 0
  QUICK_KIND_LOCKED = 4,  // not empty, but it could not be opened
};
int GetQuickViewKind(bool isFolder, uint64_t size, bool opened);

// The item as the other pane holds it.
struct QuickViewItem {
  wxString name;          // shown in the texts
  wxString path;          // full path (a disk path for files on disk)
  wxString relativePath;  // path inside its folder's file system
  bool isFolder = false;
  bool onDisk = false;
  uint64_t size = 0;
};

// A folder's totals as the quick view counted them.
struct QuickViewTotals {
  bool counted = false;
  vfs_size_totals totals{};
};

// Counts the files, folders and bytes below the folder as
// vfs_fs_count_sizes does, blocking the window; Escape gives up, and then
// *cancelled is set and the totals are those counted so far. True when the
// whole folder was counted.
bool CountFolderSizes(vfs_fs* fs, const wchar_t* path, vfs_size_totals* totals, bool* cancelled);

// Builds (show) or removes (not show, or no item) the content window in
// the sizer of the window. The text panel takes the open file over (the
// pointer is then cleared). False when nothing new was shown.
bool ShowQuickView(wxWindow* window, wxSizer* sizer, bool show, wxWindow*& current,
                   const QuickViewItem* item, std::unique_ptr<wxInputStream>& openFile,
                   CFileSystemDir* folder, QuickViewTotals* totals = nullptr);

// The web page of an HTML file, or none when the type list does not name
// the file's extension or the page cannot be made. Nothing of the page
// runs and nothing is fetched from outside the computer; a page on disk
// may show the files beside it.
wxWindow* CreateWebPanel(wxWindow* parent, wxWindowID id, wxInputStream& openFile,
                         const wxString& path, bool onDisk, const wxString& htmlTypes);
// The first page of a PDF file as a picture; invalid when it is none.
wxImage RenderPdfFirstPage(wxInputStream& openFile, int maxWidth, int maxHeight);

// A picture, scrolled when it is larger than the window.
class CQuickImageWindow : public wxScrolledWindow {
 public:
  CQuickImageWindow(wxWindow* parent, const wxImage& image);
  const wxBitmap& GetBitmap() const { return m_bitmap; }

 private:
  void OnPaint(wxPaintEvent& event);
  wxBitmap m_bitmap;
};

// The beginning of a file as text, or as a hex dump, filled again on every
// size change with as much as fits.
class CQuickStaticText : public wxTextCtrl {
 public:
  CQuickStaticText() = default;
  ~CQuickStaticText() override;
  void SetFile(const wxString& name, std::unique_ptr<wxInputStream> openFile, int kind);
  // (The toolkit's Refresh repaints; this one reads the file again.)
  void RefreshPreview();
  bool IsText() const { return m_isText; }

 private:
  void OnSize(wxSizeEvent& event);

  std::unique_ptr<wxInputStream> m_file;
  wxString m_name;
  int m_kind = 0;
  bool m_isText = false;

  wxDECLARE_DYNAMIC_CLASS(CQuickStaticText);
};

// A folder's totals; a click gives it the focus.
class CQuickPanel_Dir : public wxPanel {
 public:
  CQuickPanel_Dir() = default;

 private:
  void OnMouse(wxMouseEvent& event);

  wxDECLARE_DYNAMIC_CLASS(CQuickPanel_Dir);
  wxDECLARE_EVENT_TABLE();
};
