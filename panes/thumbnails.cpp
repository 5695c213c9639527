/*
 * Shows a folder's entries as a scrolling grid of thumbnails and fits that grid to the conventions
 * of a pane. Painting drives the decoding: OnPaint draws what the cache holds and hands the
 * visible range to RequestVisible, which queues the missing paths for worker threads. Each result
 * returns through CallAfter to OnResult on the main thread, which fills the cache and repaints the
 * items concerned. Items, cache and request map are touched on the main thread only; the workers
 * take their work from the Queue, under its lock. A generation number, raised when the items or
 * the thumbnail size change, lets OnResult drop results begun before.
 */
#include "panes/thumbnails.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/xrc/xmlres.h>

#include "core/appclipboard.h"
#include "core/fsclasses.h"
#include "core/module.h"
#include "core/options.h"
#include "helpers/imageutil.h"
#include "helpers/intarray.h"
#include "helpers/winplacement.h"
#include "panes/filelist.h"
#include "widgets/iconthread.h"
#include "panes/listview.h"
#include "panes/pane.h"

namespace {

// Left free on each side of the picture box, so CellSize counts it twice in both directions.
constexpr int kPadding = 6;
constexpr int kWorkers = 2;

}  // namespace

// The smaller of the two ratios decides, so both sides fit: 4000x3000 in a 96x96 box gives
// min(0.024, 0.032) = 0.024 and so 96x72. A picture without area gives 0x0.
wxSize FitThumbnail(const wxSize& picture, const wxSize& box) {
  if (picture.x <= 0 || picture.y <= 0) return wxSize(0, 0);
  if (picture.x <= box.x && picture.y <= box.y) return picture;
  const double scale = std::min(double(box.x) / picture.x, double(box.y) / picture.y);
  // Adding 0.5 rounds to the nearest pixel. The lower bound of 1 keeps very flat pictures
  // drawable: 5000x10 in a 96x96 box would otherwise come out 0 pixels high.
  return wxSize(std::max(1, static_cast<int>(picture.x * scale + 0.5)),
                std::max(1, static_cast<int>(picture.y * scale + 0.5)));
}

// Runs on a worker thread, so it returns a wxImage and leaves the making of a wxBitmap to
// OnResult. A folder is not tried as a picture and goes straight to the icon attempt. isIcon must
// not be null; it is written on each path.
wxImage LoadThumbnailImage(const wxString& path, const wxSize& box, bool* isIcon) {
  // Many files in a folder are no pictures, and their failed loads must not raise log messages.
  wxLogNull quiet;
  *isIcon = false;
  wxImage image;
  if (!wxFileName::DirExists(path)) LoadImageFileAutoType(&image, path, false);
  if (!image.IsOk()) {
    // The file's own icon pixels, when it is an icon file; else the caller
    // draws the content type's icon.
    if (!LoadIconFileImage(path, std::min(64, std::max(box.x, box.y)), image)) return wxImage();
    *isIcon = true;
  }
  // Icon pixels pass through here too, so an icon larger than the box is also scaled down, while a
  // small one keeps its size.
  const wxSize fitted = FitThumbnail(image.GetSize(), box);
  if (fitted != image.GetSize()) image.Rescale(fitted.x, fitted.y, wxIMAGE_QUALITY_NORMAL);
  return image;
}

// ---- the grid ------------------------------------------------------------------------

CThumbnailGrid::CThumbnailGrid()
    : m_queue(std::make_shared<Queue>()), m_self(std::make_shared<CThumbnailGrid*>(this)) {
  // The buffered paint DC in OnPaint needs this style; the background is cleared there and not by
  // the system.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CThumbnailGrid::OnPaint, this);
  Bind(wxEVT_SIZE, &CThumbnailGrid::OnSize, this);
  Bind(wxEVT_KEY_DOWN, &CThumbnailGrid::OnKeyDown, this);
  Bind(wxEVT_LEFT_DOWN, &CThumbnailGrid::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &CThumbnailGrid::OnLeftDClick, this);
}

// The self pointer is cleared before the workers are joined: a worker may still post a result
// while it finishes, and the posted call must find no grid. The join has to be done before the
// members go, since destroying a joinable std::thread ends the program.
CThumbnailGrid::~CThumbnailGrid() {
  *m_self = nullptr;
  StopWorkers();
}

// Blocks until the images being decoded are finished, as a worker looks at the exit flag only
// between two files. The flag is never reset, so this belongs to the end of the grid's life.
void CThumbnailGrid::StopWorkers() {
  {
    // The flag changes under the lock, so a worker cannot test it, miss the change and then sleep
    // through the notification.
    std::lock_guard<std::mutex> hold(m_queue->lock);
    m_queue->exit = true;
    m_queue->paths.clear();
  }
  m_queue->wake.notify_all();
  // Joined with the lock released: a waking worker needs that lock to see the exit flag, and
  // holding it here would deadlock.
  for (std::thread& worker : m_workers) worker.join();
  m_workers.clear();
}

// The cache is kept, so entries whose paths come back show at once. The focus is set directly,
// without a call to OnFocusChanged.
void CThumbnailGrid::SetItems(std::vector<Item> items) {
  m_items = std::move(items);
  m_focus = m_items.empty() ? -1 : 0;
  // Paths dropped from the queue would never be asked for again if they stayed in this map,
  // because RequestVisible skips what it finds there.
  m_requested.clear();
  {
    // Emptying the queue and raising the generation form one step under the lock: each path a
    // worker takes then carries the generation it was queued for.
    std::lock_guard<std::mutex> hold(m_queue->lock);
    m_queue->paths.clear();
    ++m_queue->generation;
  }
  // The old range indexed the old items; at -1, OnResult repaints nothing until the next paint
  // sets it.
  m_paintedFirst = m_paintedLast = -1;
  Scroll(0, 0);
  UpdateVirtualSize();
  Refresh();
}

// Unlike SetItems this empties the cache, since the bitmaps were scaled for the old box. The new
// generation also keeps pictures now being decoded at the old size out of it.
void CThumbnailGrid::SetThumbnailSize(const wxSize& size) {
  m_thumbSize = size;
  m_lru.clear();
  m_cache.clear();
  m_requested.clear();
  {
    std::lock_guard<std::mutex> hold(m_queue->lock);
    m_queue->paths.clear();
    ++m_queue->generation;
  }
  UpdateVirtualSize();
  Refresh();
}

// The picture box with its padding and one line of text below. A 96x96 thumbnail with a character
// height of 16 gives a cell of 108x128.
wxSize CThumbnailGrid::CellSize() const {
  const int label = GetCharHeight() + 4;
  return wxSize(m_thumbSize.x + 2 * kPadding, m_thumbSize.y + 2 * kPadding + label);
}

// At least 1, even in a window narrower than a cell, because the layout code divides by it.
int CThumbnailGrid::GetColumnCount() const { return std::max(1, GetClientSize().x / CellSize().x); }

void CThumbnailGrid::UpdateVirtualSize() {
  const wxSize cell = CellSize();
  const int columns = GetColumnCount();
  // Rounds up so that a last row that is not full counts: 10 items in 4 columns give 13 / 4 = 3
  // rows.
  const int rows = static_cast<int>((m_items.size() + columns - 1) / columns);
  // One scroll step is a quarter of a cell, 32 pixels for a cell 128 high, and never 0.
  SetScrollRate(0, std::max(1, cell.y / 4));
  SetVirtualSize(columns * cell.x, rows * cell.y);
}

// An index out of range gives an empty rectangle, which RefreshItem, EnsureVisible and the context
// menu test for instead of checking the index themselves.
wxRect CThumbnailGrid::GetItemRect(long index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return wxRect();
  const wxSize cell = CellSize();
  const int columns = GetColumnCount();
  const wxPoint logical((index % columns) * cell.x, static_cast<int>(index / columns) * cell.y);
  return wxRect(CalcScrolledPosition(logical), cell);
}

// The whole cell counts as the item, padding and label included. The strip right of the last
// column must be refused, or it would be taken for an item of the next row.
long CThumbnailGrid::HitTest(const wxPoint& point) const {
  const wxPoint logical = CalcUnscrolledPosition(point);
  const wxSize cell = CellSize();
  const int columns = GetColumnCount();
  if (logical.x < 0 || logical.y < 0 || logical.x >= columns * cell.x) return -1;
  const long index = static_cast<long>(logical.y / cell.y) * columns + logical.x / cell.x;
  return static_cast<size_t>(index) < m_items.size() ? index : -1;
}

void CThumbnailGrid::RefreshItem(long index) {
  const wxRect rect = GetItemRect(index);
  if (!rect.IsEmpty()) RefreshRect(rect);
}

// Scrolls as little as possible and not at all when the item is in full view. The rectangle comes
// in window coordinates and is turned back into grid coordinates to compare it with the scroll
// position.
void CThumbnailGrid::EnsureVisible(long index) {
  const wxRect rect = GetItemRect(index);
  if (rect.IsEmpty()) return;
  int unitX = 0, unitY = 0;
  GetScrollPixelsPerUnit(&unitX, &unitY);
  // The scroll rate is first set by UpdateVirtualSize; before that there is nothing to scroll, and
  // the divisions below would be by zero.
  if (unitY <= 0) return;
  const wxPoint logical = CalcUnscrolledPosition(rect.GetPosition());
  const int height = GetClientSize().y;
  int viewY = 0;
  GetViewStart(nullptr, &viewY);
  const int top = viewY * unitY;
  // Upwards the step is rounded down, downwards it is rounded up, so the item's edge is never cut
  // off. With steps of 32, a view 600 high and a cell from 640 to 768, (768 - 600 + 31) / 32 = 6
  // steps, and the view then ends at 792.
  if (logical.y < top)
    Scroll(-1, logical.y / unitY);
  else if (logical.y + rect.height > top + height)
    Scroll(-1, (logical.y + rect.height - height + unitY - 1) / unitY);
}

// Choosing the current item again does nothing: no scrolling and no OnFocusChanged.
void CThumbnailGrid::SetFocusItem(long index) {
  if (index < 0 || static_cast<size_t>(index) >= m_items.size() || index == m_focus) return;
  const long old = m_focus;
  m_focus = index;
  // Scrolling comes before the two repaints, because RefreshItem works out window coordinates from
  // the scroll position of that moment.
  EnsureVisible(index);
  RefreshItem(old);
  RefreshItem(index);
  OnFocusChanged();
}

// OnTagChanged is called only for a real change, once for each item changed.
void CThumbnailGrid::Tag(long index, bool tag) {
  if (index < 0 || static_cast<size_t>(index) >= m_items.size() || m_items[index].tag == tag)
    return;
  m_items[index].tag = tag;
  RefreshItem(index);
  OnTagChanged();
}

bool CThumbnailGrid::IsTagged(long index) const {
  return index >= 0 && static_cast<size_t>(index) < m_items.size() && m_items[index].tag;
}

bool CThumbnailGrid::HasThumbnail(long index) const {
  return index >= 0 && static_cast<size_t>(index) < m_items.size() &&
         m_cache.count(m_items[index].path) != 0;
}

wxSize CThumbnailGrid::GetThumbnailBitmapSize(long index) const {
  if (!HasThumbnail(index)) return wxSize(0, 0);
  return m_cache.find(m_items[index].path)->second->second.GetSize();
}

// A new width can change the number of columns and so move nearly every item, hence the full
// repaint.
void CThumbnailGrid::OnSize(wxSizeEvent& event) {
  UpdateVirtualSize();
  Refresh();
  event.Skip();
}

void CThumbnailGrid::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // Shifts the DC's origin by the scroll position, so the loop below draws in grid coordinates.
  PrepareDC(dc);
  const wxColour back = GetBackgroundColour();
  const wxColour text = GetForegroundColour();
  dc.SetBackground(wxBrush(back));
  dc.Clear();
  if (m_items.empty()) return;
  const wxSize cell = CellSize();
  const int columns = GetColumnCount();
  int viewY = 0, unitY = 0;
  GetViewStart(nullptr, &viewY);
  GetScrollPixelsPerUnit(nullptr, &unitY);
  const int top = viewY * unitY;
  // Rows cut by an edge of the view are included. With cells 128 high, 4 columns, a scroll
  // position of 300 and a view 600 high, rows 2 to 7 are drawn, items 8 to 31, or fewer where the
  // items end.
  const long firstRow = top / cell.y;
  const long lastRow = (top + GetClientSize().y) / cell.y;
  const long first = firstRow * columns;
  const long last =
      std::min<long>(static_cast<long>(m_items.size()) - 1, (lastRow + 1) * columns - 1);
  // Kept for OnResult, which repaints a finished thumbnail only inside this range.
  m_paintedFirst = first;
  m_paintedLast = last;
  const bool focused = HasFocus();
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  const wxColour tagColour(200, 40, 40);
  dc.SetFont(GetFont());
  for (long i = first; i <= last; ++i) {
    const Item& item = m_items[i];
    wxRect rect((i % columns) * cell.x, static_cast<int>(i / columns) * cell.y, cell.x, cell.y);
    wxRect box(rect.x + kPadding, rect.y + kPadding, m_thumbSize.x, m_thumbSize.y);
    if (i == m_focus) {
      dc.SetBrush(wxBrush(focused ? highlight : highlight.ChangeLightness(160)));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(wxRect(rect).Deflate(2));
    }
    auto cached = m_cache.find(item.path);
    if (cached != m_cache.end()) {
      const wxBitmap& bitmap = cached->second->second;
      dc.DrawBitmap(bitmap, box.x + (box.width - bitmap.GetWidth()) / 2,
                    box.y + (box.height - bitmap.GetHeight()) / 2, true);
    } else {
      // Until the thumbnail arrives, an empty frame of half the box's size stands in its place.
      dc.SetPen(wxPen(text.ChangeLightness(170)));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawRectangle(wxRect(box).Deflate(box.width / 4, box.height / 4));
    }
    if (item.tag) {
      dc.SetPen(wxPen(tagColour, 3));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawRectangle(wxRect(box).Inflate(2));
    }
    dc.SetTextForeground(item.tag ? tagColour : text);
    wxString label = item.label;
    // The label loses characters from its end until it fits. If it was shortened, one more goes to
    // make room for the sign put in its place; a label down to a single character stays without
    // it.
    const int labelWidth = cell.x - 4;
    while (label.length() > 1 && dc.GetTextExtent(label).x > labelWidth) label.RemoveLast();
    if (label.length() < item.label.length() && label.length() > 1) {
      label.RemoveLast();
      label += wxString::FromUTF8("\xE2\x80\xA6");
    }
    const int labelX = rect.x + (cell.x - dc.GetTextExtent(label).x) / 2;
    dc.DrawText(label, labelX, box.GetBottom() + 3);
  }
  RequestVisible(first, last);
}

// Asks once for each path that is neither cached nor already requested, so repeated paints do not
// queue a file twice. It also refreshes the order in which the cache gives up its thumbnails.
void CThumbnailGrid::RequestVisible(long first, long last) {
  std::vector<wxString> wanted;
  for (long i = first; i <= last && i >= 0; ++i) {
    const wxString& path = m_items[i].path;
    // Splicing moves the list node without invalidating iterators, so the one stored in m_cache
    // stays good and the map needs no update.
    auto cached = m_cache.find(path);
    if (cached != m_cache.end()) {
      // Still in sight: kept longest.
      m_lru.splice(m_lru.begin(), m_lru, cached->second);
      continue;
    }
    if (m_requested.count(path)) continue;
    m_requested[path] = true;
    wanted.push_back(path);
  }
  if (wanted.empty()) return;
  {
    // One box serves the whole queue; SetThumbnailSize empties the queue, so no path waits for
    // another size. Pushing to the front in reverse keeps the reading order: A, B, C before a
    // waiting X gives A, B, C, X.
    std::lock_guard<std::mutex> hold(m_queue->lock);
    m_queue->box = m_thumbSize;
    // What is in sight now comes before what was in sight before.
    for (auto it = wanted.rbegin(); it != wanted.rend(); ++it) m_queue->paths.push_front(*it);
  }
  m_queue->wake.notify_all();
  // The threads start with the first missing thumbnail and then stay until StopWorkers; a grid
  // without items starts none.
  while (m_workers.size() < static_cast<size_t>(kWorkers)) {
    std::shared_ptr<Queue> queue = m_queue;
    // The worker holds the grid only weakly and never touches it; it passes this pointer on to the
    // call made on the main thread.
    std::weak_ptr<CThumbnailGrid*> self = m_self;
    m_workers.emplace_back([queue, self]() {
      for (;;) {
        wxString path;
        wxSize box;
        unsigned generation = 0;
        {
          std::unique_lock<std::mutex> hold(queue->lock);
          // The condition is tested again after each wake-up, since the other worker may have
          // taken the last path already.
          queue->wake.wait(hold, [&] { return queue->exit || !queue->paths.empty(); });
          if (queue->exit) return;
          path = queue->paths.front();
          queue->paths.pop_front();
          // Box and generation are read under the same lock as the path, so the three belong
          // together.
          box = queue->box;
          generation = queue->generation;
        }
        // The lock is released before decoding; a slow file holds up neither the painting nor the
        // other worker.
        ThumbnailResult result;
        result.generation = generation;
        result.path = path;
        result.image = LoadThumbnailImage(path, box, &result.isIcon);
        // The test for a living grid runs on the main thread, where the grid is also destroyed, so
        // it cannot vanish between the test and the call.
        wxTheApp->CallAfter([self, result]() mutable {
          std::shared_ptr<CThumbnailGrid*> alive = self.lock();
          if (alive && *alive) (*alive)->OnResult(std::move(result));
        });
      }
    });
  }
}

// Runs on the main thread and gives each accepted result a cache entry, if need be an icon or a
// bare bitmap. Without an entry the path would stay in m_requested and its cell would keep the
// empty frame.
void CThumbnailGrid::OnResult(ThumbnailResult result) {
  unsigned generation;
  {
    std::lock_guard<std::mutex> hold(m_queue->lock);
    generation = m_queue->generation;
  }
  // Nothing needs undoing here: the change of generation cleared m_requested, so the next paint
  // can ask for the path again.
  if (result.generation != generation) return;
  wxBitmap bitmap;
  if (result.image.IsOk()) {
    bitmap = wxBitmap(result.image);
  } else {
    // No picture: the content type's icon, drawn here on the main thread.
    IconSource source;
    const bool folder = wxFileName::DirExists(result.path);
    GetContentTypeIconNames(wxFileName(result.path).GetFullName(), nullptr, 0, folder,
                            source.themeNames);
    source.stock = folder ? IconSource::STOCK_FOLDER : IconSource::STOCK_FILE;
    // At most 64 pixels, and less where the box is smaller: 64 for a 96x96 box, 48 for a 48x48
    // one.
    const int size = std::min(64, std::min(m_thumbSize.x, m_thumbSize.y));
    bitmap = MakeIconBitmap(source, size);
  }
  if (!bitmap.IsOk()) {
    const int size = std::min(64, std::min(m_thumbSize.x, m_thumbSize.y));
    bitmap = wxArtProvider::GetBitmap(
        wxFileName::DirExists(result.path) ? wxART_FOLDER : wxART_NORMAL_FILE, wxART_OTHER,
        wxSize(size, size));
    if (!bitmap.IsOk()) bitmap = wxBitmap(size, size);
  }
  ++m_decoded;
  // The list holds path and bitmap, the map finds the list node by path. Both have one entry for
  // each path, because only uncached paths are requested.
  m_lru.emplace_front(result.path, bitmap);
  m_cache[result.path] = m_lru.begin();
  // The cache is bounded: the thumbnails out of sight longest go first
  // (and are decoded again if they come back into sight).
  while (m_cache.size() > kCacheLimit) {
    // Forgetting the request as well is what allows a new decoding later. The list node goes last,
    // since both erasures read the path from it.
    m_cache.erase(m_lru.back().first);
    m_requested.erase(m_lru.back().first);
    m_lru.pop_back();
  }
  // The same path is looked for by comparison, as the result carries no index. With a range of -1
  // the loop does not run, and the next paint finds the bitmap in the cache.
  for (long i = std::max<long>(0, m_paintedFirst); i <= m_paintedLast && i >= 0; ++i)
    if (static_cast<size_t>(i) < m_items.size() && m_items[i].path == result.path) RefreshItem(i);
}

// Moves the focus item only. Keys it does not handle are skipped, so that the toolkit goes on to
// produce the character event that the pane's view handles in OnChar.
void CThumbnailGrid::OnKeyDown(wxKeyEvent& event) {
  if (m_items.empty() || event.HasAnyModifiers()) {
    event.Skip();
    return;
  }
  const long count = static_cast<long>(m_items.size());
  const long columns = GetColumnCount();
  const long pageRows = std::max(1, GetClientSize().y / CellSize().y);
  long target = m_focus < 0 ? 0 : m_focus;
  switch (event.GetKeyCode()) {
    case WXK_LEFT: target -= 1; break;
    case WXK_RIGHT: target += 1; break;
    case WXK_UP: target -= columns; break;
    case WXK_DOWN: target += columns; break;
    case WXK_PAGEUP: target -= columns * pageRows; break;
    case WXK_PAGEDOWN: target += columns * pageRows; break;
    case WXK_HOME: target = 0; break;
    case WXK_END: target = count - 1; break;
    default: event.Skip(); return;
  }
  // Moves past either end stop at the first or last item: with 10 items in 4 columns, Down from
  // item 7 aims at 11 and lands on 9.
  SetFocusItem(std::max(0L, std::min(count - 1, target)));
}

void CThumbnailGrid::OnLeftDown(wxMouseEvent& event) {
  // Taking the focus also ends a rename in progress, through the edit box's OnLeave.
  SetFocus();
  const long index = HitTest(event.GetPosition());
  if (index >= 0) OnItemClick(index, event);
  event.Skip();
}

void CThumbnailGrid::OnLeftDClick(wxMouseEvent& event) {
  const long index = HitTest(event.GetPosition());
  if (index >= 0) OnItemActivate(index);
}

// With Ctrl the tag is toggled first; the item becomes the focus item in either case.
void CThumbnailGrid::OnItemClick(long index, const wxMouseEvent& event) {
  if (event.ControlDown()) Tag(index, !IsTagged(index));
  SetFocusItem(index);
}

void CThumbnailGrid::OnItemActivate(long) {}

// ---- the pane's view ------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(COrviskThumbnailCtrl, wxScrolledWindow);

namespace {

// The edit box of a rename in place: it knows the pane that renames and
// gives the keyboard back to the grid when it ends, however it ends.
class CThumbnailEdit : public wxBlockingTextCtrl {
 public:
  CThumbnailEdit(CPane* pane, wxWindow* grid) : m_pane(pane), m_grid(grid) {
    Bind(wxEVT_KILL_FOCUS, &CThumbnailEdit::OnLeave, this);
  }

  // The flag is cleared first, because Finish hides the box and the loss of focus may lead into
  // OnLeave; the rename then ends only once. The name is read before Finish, and the pane is
  // called after it, when the accelerators are back on.
  void EndEdit(bool cancel) override {
    if (!m_editing) return;
    m_editing = false;
    const wxString name = GetValue();
    Finish();
    if (!cancel && m_pane) m_pane->RenameCurrent(name);
  }

 private:
  // Leaving the box (a click elsewhere) keeps the old name.
  void OnLeave(wxFocusEvent& event) {
    if (m_editing) {
      m_editing = false;
      Finish();
      return;
    }
    event.Skip();
  }

  void Finish() {
    if (m_pane) m_pane->EnableViewAccelerators(true);
    // Asked before Hide, which can move the focus. If the user has already clicked into another
    // window, the focus stays there.
    const bool hadFocus = wxWindow::FindFocus() == this;
    Hide();
    if (m_grid && hadFocus) m_grid->SetFocus();
    // Never deleted inside its own key or focus handler.
    if (!wxTheApp->IsScheduledForDestruction(this)) wxTheApp->ScheduleForDestruction(this);
  }

  CPane* m_pane;
  wxWindow* m_grid;
};

}  // namespace

wxTextCtrl* COrviskThumbnailCtrl::BeginEditLabel() {
  const long index = GetFocusItem();
  // m_edit is a weak reference that empties itself when the box is destroyed, so a second rename
  // cannot begin while the first box still exists.
  if (!m_pane || m_edit || index < 0 || static_cast<size_t>(index) >= GetItemCount() ||
      !m_pane->CanRenameViewRow(index))
    return nullptr;
  EnsureVisible(index);
  const wxRect rect = GetItemRect(index);
  // Created in two steps: after a failed Create there is no window for the parent to own, so the
  // object is deleted here. After success it ends through Finish.
  auto* edit = new CThumbnailEdit(m_pane, this);
  const int height = GetTextExtent("yY").y + 6;
  const wxString name = GetItem(static_cast<size_t>(index)).label;
  // GetBottom is the last row inside the rectangle, hence the 1: for a cell from 100 to 227 and a
  // box 22 high, the box starts at 206 and ends with the cell.
  if (!edit->Create(this, wxID_ANY, name, wxPoint(rect.x, rect.GetBottom() + 1 - height),
                    wxSize(rect.width, height), wxBORDER_SIMPLE | wxTE_PROCESS_ENTER,
                    wxDefaultValidator, "text")) {
    delete edit;
    return nullptr;
  }
  edit->SetFont(GetFont());
  COptions* options = GetOptions();
  edit->m_selectAllOnly = GetItem(static_cast<size_t>(index)).folder;
  edit->m_selectBaseName = options && options->Word(OPT_RENAME_MARKUP);
  edit->m_pinPosition = false;
  edit->m_editing = true;
  // Switched on again by Finish, which both ways of ending the edit go through.
  m_pane->EnableViewAccelerators(false);
  m_edit = edit;
  edit->Show();
  edit->SetFocus();
  // A panel with a child that takes the focus gives up its own (the
  // toolkit would pass it on to the box); the grid keeps taking it, so that
  // a click on the grid ends the rename.
  SetCanFocus(true);
  return edit;
}

void COrviskThumbnailCtrl::ApplyColours() {
  if (COptions* options = GetOptions()) {
    const ColorScheme& scheme = options->CurrentScheme();
    if (scheme.normal.text.IsOk()) SetForegroundColour(scheme.normal.text);
    if (scheme.normal.back0.IsOk()) SetBackgroundColour(scheme.normal.back0);
  }
  Refresh();
}

void COrviskThumbnailCtrl::AttachToPane(CPane* pane) {
  if (!m_pane && pane) {
    Bind(wxEVT_CONTEXT_MENU, &COrviskThumbnailCtrl::OnContextMenu, this);
    RequestContextMenuOnRightDoubleClick(this);
    Bind(wxEVT_SET_FOCUS, &COrviskThumbnailCtrl::OnSetFocus, this);
    Bind(wxEVT_CHAR, &COrviskThumbnailCtrl::OnChar, this);
    Bind(wxEVT_AUX1_DOWN, &COrviskThumbnailCtrl::OnAuxDown, this);
    Bind(wxEVT_AUX2_DOWN, &COrviskThumbnailCtrl::OnAuxDown, this);
    // The grid has its own handler for this event. Handlers bound later run first, so
    // OnLeftDownPane comes before OnLeftDown and must skip the event for the click to reach it.
    Bind(wxEVT_LEFT_DOWN, &COrviskThumbnailCtrl::OnLeftDownPane, this);
    Bind(wxEVT_RIGHT_DOWN, &COrviskThumbnailCtrl::OnRightDown, this);
    Bind(wxEVT_RIGHT_UP, &COrviskThumbnailCtrl::OnRightUp, this);
    Bind(wxEVT_MOTION, &COrviskThumbnailCtrl::OnMotion, this);
  }
  m_pane = pane;
}

// Without rows the grid becomes empty.
void COrviskThumbnailCtrl::FillItems(CFileSystemDir* folder, const CxFileArray& list,
                                     const IntArray* rows) {
  wxLogNull quiet;
  std::vector<Item> items;
  const size_t count = rows ? rows->count : 0;
  items.reserve(count);
  const wxString base = folder ? folder->GetPath('/') : wxString();
  for (size_t row = 0; row < count; ++row) {
    const size_t index = static_cast<size_t>(rows->data[row]);
    if (index >= list.GetCount()) continue;
    Item item;
    item.label = list.GetName(index);
    item.folder = list.IsDir(index);
    // Avoids a double slash below the root: "/" gives "/name", while "/home" gives "/home/name".
    item.path = base.EndsWith("/") ? base + item.label : base + "/" + item.label;
    items.push_back(std::move(item));
  }
  // Built once: one layout and one repaint for the whole folder.
  SetItems(std::move(items));
}

// Compares whole paths exactly and takes the first match; without one the current item stays as it
// is.
long COrviskThumbnailCtrl::SelectByPath(const wxString& path) {
  for (size_t i = 0; i < GetItemCount(); ++i)
    if (GetItem(i).path == path) {
      SetCurrent(static_cast<long>(i));
      return static_cast<long>(i);
    }
  return -1;
}

long COrviskThumbnailCtrl::ToggleMarkAt(const wxPoint& point) {
  const long index = HitTest(point);
  if (index >= 0) ToggleMark(index);
  return index;
}

long COrviskThumbnailCtrl::MarkAt(const wxPoint& point) {
  const long index = HitTest(point);
  if (index >= 0) SetMark(index, true);
  return index;
}

// Returns false only when there is no current item; on the last item it marks, stays there and
// still returns true.
bool COrviskThumbnailCtrl::MarkCurrentAndAdvance(bool advance) {
  const long current = GetFocusItem();
  if (current < 0) return false;
  ToggleMark(current);
  if (advance && static_cast<size_t>(current + 1) < GetItemCount()) SetFocusItem(current + 1);
  return true;
}

void COrviskThumbnailCtrl::SetCurrent(long index) {
  if (index < 0 || static_cast<size_t>(index) >= GetItemCount()) return;
  // SetFocusItem returns early for the item that is already current, so scrolling it back into
  // view has to be done here.
  if (index == GetFocusItem()) EnsureVisible(index);
  SetFocusItem(index);
}

// The name receives the full path and not the label; without a current item it is left unchanged.
long COrviskThumbnailCtrl::GetCurrent(wxString* name) {
  const long current = GetFocusItem();
  if (name && current >= 0) *name = GetItem(current).path;
  return current;
}

void COrviskThumbnailCtrl::ToggleMark(long index) { Tag(index, !IsTagged(index)); }

// A negative index stands for all items.
void COrviskThumbnailCtrl::SetMark(long index, bool mark) {
  if (index >= 0) {
    Tag(index, mark);
    return;
  }
  for (size_t i = 0; i < GetItemCount(); ++i) Tag(static_cast<long>(i), mark);
}

bool COrviskThumbnailCtrl::CopyToClipboard(int kind, const wxPoint&) {
  // Only the current item's path; whole rows and cells are the lists' kinds.
  if (kind != 1 || GetFocusItem() < 0) return false;
  return CopyTextToClipboard(this, GetItem(GetFocusItem()).path);
}

// The base class moves the focus first, so the queued command finds the clicked item as the
// current one. Shift and Ctrl clicks never open the item.
void COrviskThumbnailCtrl::OnItemClick(long index, const wxMouseEvent& event) {
  CThumbnailGrid::OnItemClick(index, event);
  COptions* options = GetOptions();
  if (m_pane && options && options->mouseLeft && !event.ShiftDown() && !event.ControlDown())
    wxQueueEvent(m_pane, new wxCommandEvent(wxEVT_MENU, XRCID("file_openexplore")));
}

void COrviskThumbnailCtrl::OnItemActivate(long index) {
  SetFocusItem(index);
  // Queued and not called directly, so the command runs after the mouse handler has returned.
  if (m_pane) wxQueueEvent(m_pane, new wxCommandEvent(wxEVT_MENU, XRCID("file_openexplore")));
}

void COrviskThumbnailCtrl::OnFocusChanged() {
  if (m_pane) m_pane->SetSelectionChanged();
}

void COrviskThumbnailCtrl::OnTagChanged() {
  if (m_pane) m_pane->SetSelectionChanged();
}

int COrviskThumbnailCtrl::GetRightButtonMode(bool ctrl) const {
  const COptions* options = GetOptions();
  if (!options) return 0;
  return ctrl ? options->mouseRightCtrl : options->mouseRight;
}

// Only arms a possible drag; OnMotion decides whether it becomes one.
void COrviskThumbnailCtrl::OnLeftDownPane(wxMouseEvent& event) {
  m_dragArmed = m_pane && m_pane->ViewIsOnHostDisk();
  m_dragStart = event.GetPosition();
  m_rightSelect = m_rightDragged = false;
  event.Skip();
}

void COrviskThumbnailCtrl::OnRightDown(wxMouseEvent& event) {
  m_dragArmed = false;
  if (m_pane && GetRightButtonMode(event.ControlDown()) == 2) {
    // Not passed on: the toolkit would ask for the menu at this press.
    m_rightSelect = true;
    m_rightDragged = false;
    if (FindFocus() != this) SetFocus();
    return;
  }
  event.Skip();
}

void COrviskThumbnailCtrl::OnRightUp(wxMouseEvent& event) {
  if (!m_rightSelect) {
    event.Skip();
    return;
  }
  // A click toggles the item's mark; a drag has marked what it passed.
  if (!m_rightDragged) {
    const long index = ToggleMarkAt(event.GetPosition());
    if (index >= 0) SetFocusItem(index);
  }
  m_rightSelect = m_rightDragged = false;
}

// A right drag marks what it passes over and never unmarks. A left drag is disarmed before it is
// handed to the pane, so one press starts one drag at most.
void COrviskThumbnailCtrl::OnMotion(wxMouseEvent& event) {
  if (m_rightSelect && event.RightIsDown()) {
    const long index = HitTest(event.GetPosition());
    if (index >= 0) {
      SetMark(index, true);
      if (index != GetFocusItem()) SetFocusItem(index);
      m_rightDragged = true;
    }
  } else if (event.LeftIsDown() && m_dragArmed) {
    if (m_pane && IsBeyondDragDistance(m_dragStart, event.GetPosition(), this)) {
      m_dragArmed = false;
      m_pane->HandleViewMouseMove(this, event);
    }
  } else if (!event.LeftIsDown() && !event.RightIsDown()) {
    // With no button down, leftover state is cleared, as after a release that this window did not
    // receive.
    m_dragArmed = m_rightSelect = m_rightDragged = false;
  }
  event.Skip();
}

// A request from the keyboard carries no position; the menu then opens at the middle of the focus
// item, or at the window's corner if there is none. With the mouse, the item under the pointer
// becomes current first, so the menu applies to it.
void COrviskThumbnailCtrl::OnContextMenu(wxContextMenuEvent& event) {
  if (!m_pane) {
    event.Skip();
    return;
  }
  wxPoint point = event.GetPosition();
  const bool keyboard = point == wxDefaultPosition;
  // A second quick right click comes as a request of its own: where the
  // right button marks, it marks as the first one did.
  if (!keyboard && GetRightButtonMode(wxGetKeyState(WXK_CONTROL)) == 2) {
    const long index = ToggleMarkAt(ScreenToClient(point));
    if (index >= 0) SetFocusItem(index);
    return;
  }
  if (keyboard) {
    const wxRect rect = GetItemRect(GetFocusItem());
    point =
        ClientToScreen(rect.IsEmpty() ? wxPoint(0, 0) : rect.GetPosition() + rect.GetSize() / 2);
  } else {
    const long index = HitTest(ScreenToClient(point));
    if (index >= 0) SetFocusItem(index);
  }
  if (!m_pane->ShowViewContextMenu(this, point, keyboard)) event.Skip();
}

void COrviskThumbnailCtrl::OnSetFocus(wxFocusEvent& event) {
  if (m_pane) m_pane->OnViewFocused(this);
  Refresh();
  event.Skip();
}

// Enter and Insert count only without modifiers, while Delete also works with Shift. Opening and
// deleting are queued as menu commands to the pane; marking is done here.
void COrviskThumbnailCtrl::OnChar(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (!m_pane) {
    event.Skip();
    return;
  }
  if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers()) {
    wxQueueEvent(m_pane, new wxCommandEvent(wxEVT_MENU, XRCID("file_openexplore")));
    return;
  }
  if (key == WXK_INSERT && !event.HasAnyModifiers()) {
    MarkCurrentAndAdvance(true);
    return;
  }
  if ((key == WXK_DELETE || key == WXK_NUMPAD_DELETE) && !event.ControlDown() && !event.AltDown()) {
    wxQueueEvent(m_pane, new wxCommandEvent(wxEVT_MENU, wxID_CLEAR));
    return;
  }
  event.Skip();
}

void COrviskThumbnailCtrl::OnAuxDown(wxMouseEvent& event) {
  if (!m_pane) return;
  wxQueueEvent(m_pane, new wxCommandEvent(wxEVT_MENU, event.GetEventType() == wxEVT_AUX1_DOWN
                                                          ? wxID_BACKWARD
                                                          : wxID_FORWARD));
}
