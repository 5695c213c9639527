// File icons can take long to find, so every owner of icons (a pane's lists,
// the folder tree, the user menu) hands them to one worker thread of its own.
// The owner shows a placeholder at once and queues a request; the worker
// takes the requests one by one and posts each result back to the main
// thread, where the owner puts it in place of the placeholder.
//
// The desktop's toolkit draws images on the main thread only, so the worker
// finds out only what needs no toolkit: the file's content type and the
// names of its theme icons, or the decoded pixels of an icon file. The main
// thread turns that into a bitmap, keeping one bitmap per icon name and size
// so that a folder of many files of one type costs one lookup.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/string.h>

class wxWindow;

// What the worker found for one icon; the main thread makes the bitmap.
struct IconSource {
  enum Stock {
    STOCK_NONE = 0,
    STOCK_FILE,     // the standard file icon
    STOCK_FOLDER,   // the standard folder icon
    STOCK_PARENT,   // the ".." entry
    STOCK_MISSING,  // nothing could be loaded
    STOCK_EMPTY     // the placeholder
  };
  wxImage image;                     // decoded pixels of an icon file; tried first
  std::vector<wxString> themeNames;  // icon names of the desktop's theme, in order
  int stock = STOCK_NONE;            // last resort
  bool faded = false;                // hidden entries are drawn half transparent

  bool IsEmpty() const { return !image.IsOk() && themeNames.empty() && stock == STOCK_NONE; }
  void Clear() { *this = IconSource(); }
};

// Main thread only: the bitmap of a source at the size (cached per theme
// name, stock icon, size and fading). Invalid when the source is empty.
wxBitmap MakeIconBitmap(const IconSource& source, int size);
// The half-transparent form of a bitmap (hidden entries).
wxBitmap MakeFadedBitmap(const wxBitmap& bitmap);
// Worker-safe: the theme icon names of a file's content type, guessed from
// its name and, when given, its first bytes (GIO's shared MIME database).
// Folders get the folder icon names. Returns the content type.
wxString GetContentTypeIconNames(const wxString& name, const void* data, size_t size, bool folder,
                                 std::vector<wxString>& names);
// Worker-safe: decodes an icon file (.ico, .cur, .xpm, .png, .bmp, .gif)
// scaled to size x size; false for any other file or a failure.
bool LoadIconFileImage(const wxString& path, int size, wxImage& image);

// One request, copied by value into and out of the queue.
struct IconRequest {
  int32_t index = -1;    // the placeholder's index in the owner's store
  std::wstring path;     // the file whose icon is wanted
  void* data = nullptr;  // the owner's pointer, passed through untouched
};

class wxIconReadyEvent;
wxDECLARE_EVENT(wxEVT_ICON_READY, wxIconReadyEvent);

// A result on its way to the main thread. The sink makes the bitmap from the
// source before the owner sees the event.
class wxIconReadyEvent : public wxEvent {
 public:
  wxIconReadyEvent(int index = -1, void* data = nullptr)
      : wxEvent(0, wxEVT_ICON_READY), m_index(index), m_data(data) {}
  wxEvent* Clone() const override { return new wxIconReadyEvent(*this); }

  int GetIndex() const { return m_index; }
  void* GetData() const { return m_data; }
  const wxBitmap& GetIcon() const { return m_icon; }
  void SetIcon(const wxBitmap& icon) { m_icon = icon; }

  int m_index;
  void* m_data;
  wxBitmap m_icon;      // made on the main thread
  IconSource m_source;  // made by the worker
  unsigned m_generation = 0;
};

// The request queue, the worker and the result channel of one owner.
class wxIconThreadImpl {
 public:
  // Results go to an event handler of ours that lives as long as this
  // object; the window is the owner's (for the busy cursor and the owner's
  // use). The worker is created but not started.
  explicit wxIconThreadImpl(wxWindow* window, int iconSize = 16);
  wxIconThreadImpl(const wxIconThreadImpl&) = delete;
  wxIconThreadImpl& operator=(const wxIconThreadImpl&) = delete;
  // Ends the worker (a running one finishes the icon it loads; a paused or
  // never started one ends at once) and drops results not yet delivered.
  virtual ~wxIconThreadImpl();

  // Appends the placeholder (given, else the empty image) to the store,
  // queues a request for it and returns its index.
  virtual int RequestIcon(const wxString& path, void* data,
                          const wxBitmap* placeholder = nullptr) = 0;
  virtual int GetCount() const = 0;
  // Main thread: the result for the event's index (its bitmap is made).
  virtual void OnIconReady(wxIconReadyEvent& event) = 0;
  // Worker thread: what the icon of the request is. The default takes an
  // icon file's own pixels, else the content type's theme icon, else the
  // missing-image icon; answers true. False (or an empty source) posts
  // nothing and the placeholder stays.
  virtual bool LoadIcon(IconSource& icon, const IconRequest& request);

  // Run (start or resume) or pause the worker. A paused worker stops only
  // between two requests, never while it holds the queue lock.
  void SetThreadRunning(bool run);
  bool IsThreadRunning() const;
  void QueueRequest(int index, const wxString& path, void* data);
  // Takes out the first request, or the first with the index; false when
  // there is none.
  bool PopRequest(IconRequest* request);
  bool RemoveRequest(int index, IconRequest* request);
  size_t GetQueueLength() const;
  // Empties the queue and delivers every result already posted before it
  // returns; none of the older results arrives afterwards.
  void ClearQueue();
  int GetPendingCount() const { return m_pending.load(); }
  int GetIconSize() const { return m_iconSize; }
  wxWindow* GetWindow() const { return m_window; }
  // Derived stores call this first in their destructors, so that the worker
  // never calls into an object half destroyed.
  void StopThread();

 protected:
  // The recursive lock over the queue and the posting of results. The
  // worker takes a request and posts its result under it, but loads without
  // it; results of loads that a clear overtook are dropped.
  mutable std::recursive_mutex m_queueLock;

 private:
  class Sink;
  void WorkerLoop();
  void Deliver(wxIconReadyEvent& event);

  std::mutex m_threadLock;
  std::condition_variable m_wake;
  std::thread m_thread;
  bool m_started = false;
  bool m_paused = false;
  bool m_exit = false;
  std::vector<IconRequest> m_queue;
  // Set with each new request, cleared by the worker when it finds the
  // queue empty: what the idle worker sleeps on.
  std::atomic<bool> m_hasWork{false};
  Sink* m_sink;
  std::atomic<int> m_pending{0};
  std::atomic<unsigned> m_generation{0};
  wxWindow* m_window;
  int m_iconSize;
};

// Results go into an image list.
class wxImageListThread : public wxIconThreadImpl {
 public:
  explicit wxImageListThread(wxWindow* window, int iconSize = 16);
  ~wxImageListThread() override;
  int RequestIcon(const wxString& path, void* data, const wxBitmap* placeholder = nullptr) override;
  int GetCount() const override;
  void OnIconReady(wxIconReadyEvent& event) override;
  void RemoveAll();
  wxImageList* GetImageList() { return &m_images; }

 private:
  wxImageList m_images;
};

// Results go into an array of bitmaps that owner-drawn lists paint.
class wxIconArrayThread : public wxIconThreadImpl {
 public:
  explicit wxIconArrayThread(wxWindow* window, int iconSize = 16);
  ~wxIconArrayThread() override;
  int RequestIcon(const wxString& path, void* data, const wxBitmap* placeholder = nullptr) override;
  int GetCount() const override;
  void OnIconReady(wxIconReadyEvent& event) override;
  void RemoveAll();
  // Invalid for an index out of range.
  const wxBitmap& GetIcon(int index) const;

 private:
  std::vector<wxBitmap> m_icons;
};
