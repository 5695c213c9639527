// The pane's thumbnail view: a grid of the folder's entries, each a picture
// scaled down from the file, or the file's icon. Pictures are decoded on
// worker threads, only for the items in sight, and kept in a cache of a
// bounded number of thumbnails; a folder of thousands of photos scrolls at
// once and never holds more than the cache.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "helpers/smallcontrols.h"

class CPane;
class CxFileArray;
class CFileSystemDir;
struct IntArray;

// What a worker made of one file: the picture scaled to fit the thumbnail
// (or an icon's source), for the item of that generation.
struct ThumbnailResult {
  unsigned generation = 0;
  wxString path;
  wxImage image;
  bool isIcon = false;
};

// The size a picture is shown at: scaled down (never up) to fit the box,
// keeping its proportions.
wxSize FitThumbnail(const wxSize& picture, const wxSize& box);
// Worker-safe: the file's picture scaled to fit the box, else its icon
// (as pixels); invalid when neither could be had.
wxImage LoadThumbnailImage(const wxString& path, const wxSize& box, bool* isIcon);

// The grid: layout, painting, focus item, tags, hit testing, keys and mouse.
class CThumbnailGrid : public wxScrolledWindow {
 public:
  struct Item {
    wxString path;
    wxString label;
    bool tag = false;
    bool folder = false;
  };

  // The resource loader makes the window with the toolkit's Create; the
  // handlers are bound here.
  CThumbnailGrid();
  ~CThumbnailGrid() override;
  // The grid takes the keys itself. Its only child is a rename box, and a
  // panel would keep the focus on a focused child: a click on the grid or
  // the end of the rename would leave the box focused.
  bool AcceptsFocus() const override { return true; }
  bool AcceptsFocusFromKeyboard() const override { return true; }
  void SetFocus() override { wxWindow::SetFocus(); }

  // Replaces every item at once (one layout, one repaint).
  void SetItems(std::vector<Item> items);
  size_t GetItemCount() const { return m_items.size(); }
  const Item& GetItem(size_t index) const { return m_items[index]; }
  void SetThumbnailSize(const wxSize& size);
  wxSize GetThumbnailSize() const { return m_thumbSize; }

  long GetFocusItem() const { return m_focus; }
  void SetFocusItem(long index);
  void EnsureVisible(long index);
  void Tag(long index, bool tag);
  bool IsTagged(long index) const;
  // The item at a point of the window; -1 when none.
  long HitTest(const wxPoint& point) const;
  // The item's rectangle in window coordinates.
  wxRect GetItemRect(long index) const;
  int GetColumnCount() const;
  // The items drawn by the last paint (first, last); -1, -1 before one.
  void GetPaintedRange(long* first, long* last) const {
    *first = m_paintedFirst;
    *last = m_paintedLast;
  }
  // Items decoded so far, and how many decoded thumbnails are kept.
  unsigned GetDecodedCount() const { return m_decoded; }
  size_t GetCachedCount() const { return m_cache.size(); }
  static constexpr size_t kCacheLimit = 400;
  // Whether the item's thumbnail is in the cache.
  bool HasThumbnail(long index) const;
  // The size of the item's cached thumbnail; 0, 0 without one.
  wxSize GetThumbnailBitmapSize(long index) const;

 protected:
  // A click, a double click or a key on an item: the owner's conventions.
  virtual void OnItemClick(long index, const wxMouseEvent& event);
  virtual void OnItemActivate(long index);
  virtual void OnFocusChanged() {}
  virtual void OnTagChanged() {}

  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);

  wxSize CellSize() const;
  void UpdateVirtualSize();
  void RefreshItem(long index);
  // Queues the decoding of the items in sight that are not cached.
  void RequestVisible(long first, long last);
  void OnResult(ThumbnailResult result);
  void StopWorkers();

  std::vector<Item> m_items;
  wxSize m_thumbSize{96, 96};
  long m_focus = -1;
  long m_paintedFirst = -1, m_paintedLast = -1;
  unsigned m_decoded = 0;

  // The cache of thumbnails, most recently used first.
  std::list<std::pair<wxString, wxBitmap>> m_lru;
  std::unordered_map<wxString, std::list<std::pair<wxString, wxBitmap>>::iterator> m_cache;

  // The workers and their queue; a new set of items starts a new
  // generation, and results of an older one are dropped.
  struct Queue {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<wxString> paths;
    wxSize box;
    unsigned generation = 0;
    bool exit = false;
  };
  std::shared_ptr<Queue> m_queue;
  std::vector<std::thread> m_workers;
  std::unordered_map<wxString, bool> m_requested;
  // Cleared when the window goes, so that late results are dropped.
  std::shared_ptr<CThumbnailGrid*> m_self;
};

// The pane's view: marks are the grid's tags and the cursor is its focus
// item; clicks and keys follow the pane's conventions.
class COrviskThumbnailCtrl : public CThumbnailGrid, public wxCheckableControl {
 public:
  COrviskThumbnailCtrl() = default;

  // Binds the pane's conventions once; the pane itself may change.
  void AttachToPane(CPane* pane);
  CPane* GetPane() const { return m_pane; }
  void ApplyColours();
  // One item per row of the pane's order, in that order.
  void FillItems(CFileSystemDir* folder, const CxFileArray& list, const IntArray* rows);
  long SelectByPath(const wxString& path);
  long ToggleMarkAt(const wxPoint& point);
  long MarkAt(const wxPoint& point);
  bool MarkCurrentAndAdvance(bool advance);
  // Renaming in place: an edit box on the bottom edge of the current item
  // with its name; Enter renames the entry through the pane, Escape or
  // leaving the box keeps the old name. None when the pane refuses to
  // rename the item (".." or a folder that cannot be written).
  wxTextCtrl* BeginEditLabel();
  wxTextCtrl* GetEditControl() const { return m_edit.get(); }

  // wxCheckableControl
  void SetCurrent(long index) override;
  long GetCurrent(wxString* name) override;
  void ToggleMark(long index) override;
  void SetMark(long index, bool mark) override;
  bool IsMarked(long index) override { return IsTagged(index); }
  bool CopyToClipboard(int kind, const wxPoint& point) override;

 protected:
  void OnItemClick(long index, const wxMouseEvent& event) override;
  void OnItemActivate(long index) override;
  void OnFocusChanged() override;
  void OnTagChanged() override;

 private:
  void OnContextMenu(wxContextMenuEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnAuxDown(wxMouseEvent& event);
  void OnLeftDownPane(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  // The option for the right button: 2 marks, the others open the menu.
  int GetRightButtonMode(bool ctrl) const;

  CPane* m_pane = nullptr;
  // A left press over a disk folder may become a file drag once the mouse
  // leaves the drag distance around m_dragStart; one drag a press.
  bool m_dragArmed = false;
  wxPoint m_dragStart;
  // The right button marks (mode 2): it went down here, and whether it has
  // moved over items since, which then are marked instead of toggling one.
  bool m_rightSelect = false;
  bool m_rightDragged = false;
  wxWeakRef<wxTextCtrl> m_edit;

  wxDECLARE_DYNAMIC_CLASS(COrviskThumbnailCtrl);
};
