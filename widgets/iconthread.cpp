/*
 * Finds file icons on a worker thread and turns what it finds into bitmaps on the main thread. A
 * store adds a placeholder, and its index travels with the request through the queue, the worker's
 * LoadIcon and a posted event to the sink, whose Deliver makes the bitmap and calls the store's
 * OnIconReady. Two locks divide the state: m_queueLock guards the queue and the posting,
 * m_threadLock the run, pause and exit flags. A generation number, raised by each clear, marks
 * results that come too late. Stores have to stop the worker before their own members go.
 */
#include "widgets/iconthread.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <map>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/utils.h>
#include <wx/mstream.h>

#include "platform/fsname.h"

wxDEFINE_EVENT(wxEVT_ICON_READY, wxIconReadyEvent);

// ---- sources and bitmaps ----

namespace {

// Returns an invalid bitmap as it is, so callers can pass on a failed lookup and test the result
// once. Others are forced to a square, whatever their proportions.
wxBitmap ScaledBitmap(const wxBitmap& bitmap, int size) {
  if (!bitmap.IsOk() || (bitmap.GetWidth() == size && bitmap.GetHeight() == size)) return bitmap;
  wxImage image = bitmap.ConvertToImage();
  image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
  return wxBitmap(image);
}

// InitAlpha leaves the pixels opaque, so the alpha bytes have to be cleared one by one to make the
// square invisible.
wxBitmap EmptyBitmap(int size) {
  wxImage image(size, size);
  image.InitAlpha();
  unsigned char* alpha = image.GetAlpha();
  for (int i = 0; i < size * size; ++i) alpha[i] = 0;
  return wxBitmap(image);
}

// A plain square, for a desktop without any icon theme.
wxBitmap DrawnBitmap(int size, bool folder) {
  wxImage image(size, size);
  image.InitAlpha();
  const unsigned char r = folder ? 0xE0 : 0xF0, g = folder ? 0xB0 : 0xF0, b = folder ? 0x40 : 0xF0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The outermost ring of pixels stays transparent and the grey frame lies just within it: at
      // size 16 the frame runs along rows and columns 1 and 14, and the fill covers 2 to 13.
      const bool edge = x == 1 || y == 1 || x == size - 2 || y == size - 2;
      const bool inside = x >= 1 && y >= 1 && x <= size - 2 && y <= size - 2;
      image.SetRGB(x, y, edge ? 0x60 : r, edge ? 0x60 : g, edge ? 0x60 : b);
      image.SetAlpha(x, y, inside ? 255 : 0);
    }
  return wxBitmap(image);
}

// The file, folder and missing icons end in a drawn square when the theme has none, so they still
// give a bitmap. The parent icon falls back on the folder icon, one level of recursion. An unknown
// stock number gives an invalid bitmap.
wxBitmap StockBitmap(int stock, int size) {
  wxLogNull quiet;
  const wxSize want(size, size);
  wxBitmap bitmap;
  switch (stock) {
    case IconSource::STOCK_FILE:
      bitmap = wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, want);
      if (!bitmap.IsOk()) bitmap = DrawnBitmap(size, false);
      break;
    case IconSource::STOCK_FOLDER:
      bitmap = wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, want);
      if (!bitmap.IsOk()) bitmap = DrawnBitmap(size, true);
      break;
    case IconSource::STOCK_PARENT:
      bitmap = wxArtProvider::GetBitmap(wxART_GO_DIR_UP, wxART_OTHER, want);
      if (!bitmap.IsOk()) bitmap = StockBitmap(IconSource::STOCK_FOLDER, size);
      break;
    case IconSource::STOCK_MISSING:
      bitmap = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, want);
      if (!bitmap.IsOk()) bitmap = DrawnBitmap(size, false);
      break;
    case IconSource::STOCK_EMPTY: bitmap = EmptyBitmap(size); break;
    default: break;
  }
  return ScaledBitmap(bitmap, size);
}

// One bitmap per icon name, size and fading, for the whole program run.
std::map<wxString, wxBitmap>& BitmapCache() {
  static std::map<wxString, wxBitmap> cache;
  return cache;
}

}  // namespace

wxBitmap MakeFadedBitmap(const wxBitmap& bitmap) {
  if (!bitmap.IsOk()) return bitmap;
  wxImage image = bitmap.ConvertToImage();
  // InitAlpha turns a mask into alpha, so masked pixels stay invisible after the halving. An image
  // with neither mask nor alpha starts opaque, and its 255 becomes 127.
  if (image.HasMask()) image.InitAlpha();
  if (!image.HasAlpha()) image.InitAlpha();
  unsigned char* alpha = image.GetAlpha();
  const int count = image.GetWidth() * image.GetHeight();
  for (int i = 0; i < count; ++i) alpha[i] = static_cast<unsigned char>(alpha[i] / 2);
  return wxBitmap(image);
}

// Tries the source's own pixels, then each theme name in order, then the stock icon. Names that
// all fail with no stock set give the file icon; a source with nothing in it gives an invalid
// bitmap.
wxBitmap MakeIconBitmap(const IconSource& source, int size) {
  if (size <= 0) size = 16;
  wxBitmap bitmap;
  // Pixels of an icon file belong to that one file, so this path bypasses the cache.
  if (source.image.IsOk()) {
    wxImage image = source.image;
    if (image.GetWidth() != size || image.GetHeight() != size)
      image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
    bitmap = wxBitmap(image);
    return source.faded ? MakeFadedBitmap(bitmap) : bitmap;
  }
  std::map<wxString, wxBitmap>& cache = BitmapCache();
  // Size and fading are part of the key: a faded "folder" at 16 is kept as "theme:folder|16|1",
  // apart from the plain one ending in "|16|0".
  const wxString tail = wxString::Format("|%d|%d", size, source.faded ? 1 : 0);
  for (const wxString& name : source.themeNames) {
    const wxString key = "theme:" + name + tail;
    const auto found = cache.find(key);
    if (found != cache.end()) {
      if (found->second.IsOk()) return found->second;
      continue;  // known to be missing from the theme
    }
    wxLogNull quiet;
    wxBitmap made =
        ScaledBitmap(wxArtProvider::GetBitmap(name, wxART_OTHER, wxSize(size, size)), size);
    if (made.IsOk() && source.faded) made = MakeFadedBitmap(made);
    // A failed lookup is stored too, as an invalid bitmap, so the theme is searched once for a
    // name it lacks.
    cache[key] = made;
    if (made.IsOk()) return made;
  }
  int stock = source.stock;
  if (stock == IconSource::STOCK_NONE) {
    if (source.themeNames.empty()) return bitmap;
    stock = IconSource::STOCK_FILE;
  }
  const wxString key = wxString::Format("stock:%d", stock) + tail;
  const auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  bitmap = StockBitmap(stock, size);
  if (source.faded) bitmap = MakeFadedBitmap(bitmap);
  cache[key] = bitmap;
  return bitmap;
}

wxString GetContentTypeIconNames(const wxString& name, const void* data, size_t size, bool folder,
                                 std::vector<wxString>& names) {
  names.clear();
  gchar* type = nullptr;
  if (folder) {
    type = g_strdup("inode/directory");
  } else {
    const std::string native = pvx_name_to_native(name.wc_str());
    gboolean uncertain = FALSE;
    // The guessed type is a new string that this function must free. Without data the size is
    // passed as 0, and the name alone decides.
    type = g_content_type_guess(native.empty() ? nullptr : native.c_str(),
                                static_cast<const guchar*>(data), data ? size : 0, &uncertain);
  }
  if (!type) return wxString();
  const wxString result = wxString::FromUTF8(type);
  if (GIcon* icon = g_content_type_get_icon(type)) {
    if (G_IS_THEMED_ICON(icon)) {
      // The name list belongs to the icon, so the names are copied before the icon is released.
      const gchar* const* list = g_themed_icon_get_names(G_THEMED_ICON(icon));
      for (; list && *list; ++list) names.push_back(wxString::FromUTF8(*list));
    }
    g_object_unref(icon);
  }
  // The generic name goes last, so it is tried after the more exact ones.
  if (gchar* generic = g_content_type_get_generic_icon_name(type)) {
    names.push_back(wxString::FromUTF8(generic));
    g_free(generic);
  }
  g_free(type);
  return result;
}

// Goes by the extension and accepts ico, cur and xpm. The caller's image is assigned only on
// success, which LoadIcon relies on: after a failure the image is still invalid and the theme
// names get their turn.
bool LoadIconFileImage(const wxString& path, int size, wxImage& image) {
  const wxString ext = path.AfterLast('.').Lower();
  // AfterLast gives the whole string when there is no dot, so a path that is just "ico" would
  // otherwise count as an icon file.
  if (path.Find('.') == wxNOT_FOUND) return false;
  wxBitmapType type;
  if (ext == "ico")
    type = wxBITMAP_TYPE_ICO;
  else if (ext == "cur")
    type = wxBITMAP_TYPE_CUR;
  else if (ext == "xpm")
    type = wxBITMAP_TYPE_XPM;
  else
    return false;
  // Opened by its bytes on disk, so names that are not UTF-8 work too.
  const std::string native = pvx_name_to_native(path.wc_str());
  if (native.empty()) return false;
  std::vector<char> bytes;
  {
    std::ifstream file(native, std::ios::binary);
    if (!file) return false;
    char buffer[16384];
    // The last, short read sets the fail state but still delivers bytes, hence the test of gcount.
    // A file of 20000 bytes comes as 16384 and then 3616, and the loop breaks at the end of file.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
      bytes.insert(bytes.end(), buffer, buffer + file.gcount());
      if (bytes.size() > (4u << 20)) return false;  // no icon file is that large
      if (!file) break;
    }
    if (file.bad()) return false;
  }
  if (bytes.empty()) return false;
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  wxImage loaded;
  {
    wxLogNull quiet;
    if (!loaded.LoadFile(stream, type) || !loaded.IsOk()) return false;
  }
  if (size > 0 && (loaded.GetWidth() != size || loaded.GetHeight() != size))
    loaded.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
  image = loaded;
  return true;
}

// ---- the sink ----

class wxIconThreadImpl::Sink : public wxEvtHandler {
 public:
  explicit Sink(wxIconThreadImpl* owner) : m_owner(owner) {
    Bind(wxEVT_ICON_READY, &Sink::OnReady, this);
  }

 private:
  void OnReady(wxIconReadyEvent& event) { m_owner->Deliver(event); }
  wxIconThreadImpl* m_owner;
};

// ---- the owner ----

wxIconThreadImpl::wxIconThreadImpl(wxWindow* window, int iconSize)
    : m_sink(new Sink(this)), m_window(window), m_iconSize(iconSize > 0 ? iconSize : 16) {}

// The worker posts to the sink, so it must be joined before the sink is deleted. After a derived
// destructor has stopped it, this second call returns at once.
wxIconThreadImpl::~wxIconThreadImpl() {
  StopThread();
  delete m_sink;  // drops results still on their way
}

// Final: m_exit stays set, so SetThreadRunning cannot start the worker again. The lock is released
// before the join because the worker needs it to see m_exit. If the worker never started, nothing
// changes.
void wxIconThreadImpl::StopThread() {
  {
    std::lock_guard<std::mutex> lock(m_threadLock);
    if (!m_started) return;
    m_exit = true;
  }
  m_wake.notify_all();
  // A running worker finishes the icon it is loading; the wait is short.
  if (m_thread.joinable()) m_thread.join();
  std::lock_guard<std::mutex> lock(m_threadLock);
  m_started = false;
}

// The thread is created on the first run; requests queued earlier wait for it. Later calls only
// flip m_paused, and the notify wakes a worker sleeping in either of its waits.
void wxIconThreadImpl::SetThreadRunning(bool run) {
  {
    std::lock_guard<std::mutex> lock(m_threadLock);
    if (m_exit) return;
    if (run) {
      m_paused = false;
      if (!m_started) {
        m_started = true;
        m_thread = std::thread(&wxIconThreadImpl::WorkerLoop, this);
      }
    } else {
      m_paused = true;
    }
  }
  m_wake.notify_all();
}

// Also true while the worker sleeps on an empty queue.
bool wxIconThreadImpl::IsThreadRunning() const {
  std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(m_threadLock));
  return m_started && !m_paused && !m_exit;
}

void wxIconThreadImpl::QueueRequest(int index, const wxString& path, void* data) {
  {
    std::lock_guard<std::recursive_mutex> lock(m_queueLock);
    // Room grows by 128 requests at a time, so filling a large folder does not reallocate at each
    // step.
    if (m_queue.size() % 128 == 0) m_queue.reserve(m_queue.size() + 128);
    IconRequest request;
    request.index = index;
    request.path = path.ToStdWstring();
    request.data = data;
    m_queue.push_back(std::move(request));
    // Set under the same lock in which the worker clears it, so the flag cannot be cleared over a
    // request just added.
    m_hasWork = true;
  }
  // Through the worker's lock: a worker that found the queue empty is
  // either waiting already or sees this request before it waits.
  { std::lock_guard<std::mutex> lock(m_threadLock); }
  m_wake.notify_all();
}

// A null request discards the entry. m_hasWork is left set, which costs the worker at most one
// look at an empty queue.
bool wxIconThreadImpl::PopRequest(IconRequest* request) {
  std::lock_guard<std::recursive_mutex> lock(m_queueLock);
  if (m_queue.empty()) return false;
  if (request) *request = m_queue.front();
  m_queue.erase(m_queue.begin());
  return true;
}

// Searches the waiting requests only; one the worker has already taken is not found, and its
// result still arrives.
bool wxIconThreadImpl::RemoveRequest(int index, IconRequest* request) {
  std::lock_guard<std::recursive_mutex> lock(m_queueLock);
  for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
    if (it->index != index) continue;
    if (request) *request = *it;
    m_queue.erase(it);
    return true;
  }
  return false;
}

size_t wxIconThreadImpl::GetQueueLength() const {
  std::lock_guard<std::recursive_mutex> lock(m_queueLock);
  return m_queue.size();
}

// Delivery runs here, on the calling thread, with the queue lock held. The lock is recursive so
// that an owner's OnIconReady may queue or remove requests meanwhile.
void wxIconThreadImpl::ClearQueue() {
  std::lock_guard<std::recursive_mutex> lock(m_queueLock);
  m_queue.clear();
  // Holding the queue lock, no worker is between loading and posting: every
  // result it made is in the sink's queue now. Deliver them all.
  while (m_pending.load() > 0) {
    // A pass that delivers nothing leaves the count unchanged, and the comparison then ends what
    // would be an endless loop.
    const int before = m_pending.load();
    m_sink->ProcessPendingEvents();
    if (m_pending.load() == before) break;  // the sink is held back (a yield)
  }
  // Whatever could not be delivered now is dropped when it arrives.
  ++m_generation;
  // Deliver drops outdated events without counting them down, so the count has to start afresh
  // here.
  m_pending = 0;
}

void wxIconThreadImpl::Deliver(wxIconReadyEvent& event) {
  // Comes before the countdown: an outdated event left the count when the queue was cleared, and
  // counting it again would hide a newer result.
  if (event.m_generation != m_generation.load()) return;
  if (m_pending.load() > 0) --m_pending;
  event.SetIcon(MakeIconBitmap(event.m_source, m_iconSize));
  // Without a valid bitmap the owner is not told, and its placeholder stays.
  if (!event.GetIcon().IsOk()) return;
  OnIconReady(event);
}

bool wxIconThreadImpl::LoadIcon(IconSource& icon, const IconRequest& request) {
  const wxString path(request.path);
  // The icon of an existing file: its own picture for an icon file, else
  // the desktop's icon of its type; anything else is the missing image.
  const std::string native = pvx_name_to_native(request.path.c_str());
  struct stat info;
  // stat follows symbolic links, so a link to a folder gets the folder icon and a dangling link
  // the missing image.
  if (!native.empty() && ::stat(native.c_str(), &info) == 0) {
    if (LoadIconFileImage(path, m_iconSize, icon.image)) return true;
    GetContentTypeIconNames(path.AfterLast('/'), nullptr, 0, S_ISDIR(info.st_mode),
                            icon.themeNames);
    if (!icon.themeNames.empty()) {
      // The stock icon backs up the theme names: a folder whose names are all unknown to the theme
      // still looks like a folder.
      icon.stock = S_ISDIR(info.st_mode) ? IconSource::STOCK_FOLDER : IconSource::STOCK_FILE;
      return true;
    }
  }
  icon.stock = IconSource::STOCK_MISSING;
  return true;
}

// Each round waits out a pause, takes one request, loads it and posts the result. The worker never
// holds both locks at once, so it cannot deadlock with a thread that takes m_threadLock inside the
// queue lock.
void wxIconThreadImpl::WorkerLoop() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_threadLock);
      m_wake.wait(lock, [this] { return m_exit || !m_paused; });
      if (m_exit) return;
    }
    bool had = false;
    IconRequest request;
    unsigned generation = 0;
    {
      std::lock_guard<std::recursive_mutex> lock(m_queueLock);
      if (m_queue.empty()) {
        m_hasWork = false;
      } else {
        had = true;
        request = std::move(m_queue.front());
        m_queue.erase(m_queue.begin());
        // Read under the lock that took the request, so a clear falls either before both or after
        // both.
        generation = m_generation.load();
      }
    }
    if (had) {
      // The load runs without the queue lock, so a slow file never holds up
      // the main thread's requests. A clear made meanwhile changes the
      // generation, and the result is dropped instead of posted.
      wxIconReadyEvent* event = new wxIconReadyEvent(request.index, request.data);
      bool loaded;
      {
        // Copies of a wxImage share pixels through a reference count that is not atomic. The inner
        // block destroys this copy before the main thread can receive the event.
        IconSource source;
        loaded = LoadIcon(source, request) && !source.IsEmpty();
        // The worker keeps no reference to the pixels it hands over.
        if (loaded) event->m_source = source;
      }
      std::lock_guard<std::recursive_mutex> lock(m_queueLock);
      // A request taken at generation 3 and overtaken by a clear finds 4 here, and its event is
      // deleted. Otherwise wxQueueEvent takes ownership of the event.
      if (loaded && generation == m_generation.load()) {
        event->m_generation = generation;
        // Counted before posting: the main thread could otherwise deliver the event first, find
        // nothing to count down, and leave the count one too high.
        ++m_pending;
        wxQueueEvent(m_sink, event);
      } else {
        delete event;
      }
    }
    std::unique_lock<std::mutex> lock(m_threadLock);
    if (m_exit) return;
    // After a request the worker goes straight on to the next; only an empty queue sends it to
    // sleep.
    if (!had) {
      // Idle: asleep until a new request, a pause or the end.
      m_wake.wait(lock, [this] { return m_exit || m_paused || m_hasWork.load(); });
    }
  }
}

// ---- the two stores ----

wxImageListThread::wxImageListThread(wxWindow* window, int iconSize)
    : wxIconThreadImpl(window, iconSize), m_images(GetIconSize(), GetIconSize(), true, 1) {}

wxImageListThread::~wxImageListThread() { StopThread(); }

// The slot exists before the request is queued, so a result always has a place to go. The image
// list holds images of one size, hence the scaling of a given placeholder.
int wxImageListThread::RequestIcon(const wxString& path, void* data, const wxBitmap* placeholder) {
  wxBitmap bitmap = placeholder && placeholder->IsOk()
                        ? ScaledBitmap(*placeholder, GetIconSize())
                        : MakeIconBitmap(
                              [] {
                                IconSource empty;
                                empty.stock = IconSource::STOCK_EMPTY;
                                return empty;
                              }(),
                              GetIconSize());
  int index;
  {
    std::lock_guard<std::recursive_mutex> lock(m_queueLock);
    index = m_images.Add(bitmap);
  }
  QueueRequest(index, path, data);
  return index;
}

int wxImageListThread::GetCount() const { return m_images.GetImageCount(); }

void wxImageListThread::OnIconReady(wxIconReadyEvent& event) {
  if (event.GetIndex() >= 0 && event.GetIndex() < m_images.GetImageCount())
    m_images.Replace(event.GetIndex(), ScaledBitmap(event.GetIcon(), GetIconSize()));
}

// Indexes start again from 0 after this, so results for the old entries must be delivered or
// outdated first, or they would land on new ones.
void wxImageListThread::RemoveAll() {
  ClearQueue();
  m_images.RemoveAll();
}

wxIconArrayThread::wxIconArrayThread(wxWindow* window, int iconSize)
    : wxIconThreadImpl(window, iconSize) {}

// The clearing has to happen here, since it can call OnIconReady, which is pure virtual by the
// time the base destructor runs.
wxIconArrayThread::~wxIconArrayThread() {
  StopThread();
  RemoveAll();
}

int wxIconArrayThread::RequestIcon(const wxString& path, void* data, const wxBitmap* placeholder) {
  IconSource empty;
  empty.stock = IconSource::STOCK_EMPTY;
  // Unlike the image list, the array keeps a given placeholder at its own size.
  const wxBitmap bitmap =
      placeholder && placeholder->IsOk() ? *placeholder : MakeIconBitmap(empty, GetIconSize());
  int index;
  {
    std::lock_guard<std::recursive_mutex> lock(m_queueLock);
    m_icons.push_back(bitmap);
    index = static_cast<int>(m_icons.size()) - 1;
  }
  QueueRequest(index, path, data);
  return index;
}

int wxIconArrayThread::GetCount() const { return static_cast<int>(m_icons.size()); }

void wxIconArrayThread::OnIconReady(wxIconReadyEvent& event) {
  if (event.GetIndex() >= 0 && event.GetIndex() < static_cast<int>(m_icons.size()))
    m_icons[event.GetIndex()] = event.GetIcon();
}

void wxIconArrayThread::RemoveAll() {
  // Held across both steps, so that no request is queued from another thread between the clearing
  // of the queue and that of the icons.
  std::lock_guard<std::recursive_mutex> lock(m_queueLock);
  ClearQueue();
  m_icons.clear();
}

// The reference points into the array and is good only until the next RequestIcon or RemoveAll;
// copy the bitmap to keep it longer.
const wxBitmap& wxIconArrayThread::GetIcon(int index) const {
  static const wxBitmap none;
  return index >= 0 && index < static_cast<int>(m_icons.size()) ? m_icons[index] : none;
}
