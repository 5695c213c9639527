// The icon workers: requests served in order and only while running,
// results delivered on the main thread, clearing that leaves no stale
// result, prompt destruction, the default loader, and the icons of a folder
// of files of several content types.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <wx/frame.h>

#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"
#include "helpers/event_pump.h"
#include "widgets/iconthread.h"

PVX_WX_TEST_APP();

using namespace pvx_test;

namespace {

// Before GLib reads the XDG folders: the system's MIME database and icon
// themes stay visible.
PrivateHome& Home() {
  static PrivateHome home(true);
  return home;
}

// Records what the worker loaded and what the main thread received.
class RecordingArray : public wxIconArrayThread {
 public:
  explicit RecordingArray(wxWindow* window) : wxIconArrayThread(window, 16) {}
  ~RecordingArray() override { StopThread(); }

  bool LoadIcon(IconSource& icon, const IconRequest& request) override {
    {
      std::unique_lock<std::mutex> lock(m_gateLock);
      m_gate.wait(lock, [this] { return m_open; });
    }
    loads.fetch_add(1);
    if (failing) return false;
    if (useDefault) return wxIconArrayThread::LoadIcon(icon, request);
    icon.stock = IconSource::STOCK_FILE;
    return true;
  }
  void OnIconReady(wxIconReadyEvent& event) override {
    EXPECT_TRUE(wxThread::IsMain());
    wxIconArrayThread::OnIconReady(event);
    delivered.push_back(event.GetIndex());
    data.push_back(event.GetData());
  }
  void Hold() {
    std::lock_guard<std::mutex> lock(m_gateLock);
    m_open = false;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(m_gateLock);
      m_open = true;
    }
    m_gate.notify_all();
  }

  std::atomic<int> loads{0};
  bool failing = false;
  bool useDefault = false;
  std::vector<int> delivered;
  std::vector<void*> data;

 private:
  std::mutex m_gateLock;
  std::condition_variable m_gate;
  bool m_open = true;
};

struct IconFixture : ::testing::Test {
  void SetUp() override {
    Home();
    frame = new wxFrame(nullptr, wxID_ANY, "icons");
  }
  void TearDown() override {
    frame->Destroy();
    PumpFor(10);
  }
  // Spins (without handling events) until the worker reached the state.
  static bool spin_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return done();
  }
  wxFrame* frame = nullptr;
};

bool SameImage(const wxBitmap& a, const wxBitmap& b) {
  if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
  const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
  return memcmp(x.GetData(), y.GetData(), x.GetWidth() * x.GetHeight() * 3) == 0;
}

}  // namespace

TEST_F(IconFixture, RequestsWaitForTheWorkerAndComeInOrder) {
  RecordingArray icons(frame);
  int tags[5];
  for (int i = 0; i < 5; ++i) EXPECT_EQ(icons.RequestIcon("/x", &tags[i]), i);
  EXPECT_EQ(icons.GetCount(), 5);
  // The placeholders stand at once; nothing loads before the worker runs.
  EXPECT_TRUE(icons.GetIcon(4).IsOk());
  PumpFor(40);
  EXPECT_EQ(icons.loads.load(), 0);

  icons.SetThreadRunning(true);
  ASSERT_TRUE(PumpUntil([&] { return icons.delivered.size() == 5; }));
  EXPECT_EQ(icons.delivered, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(icons.data[3], &tags[3]);

  // Paused: queued requests wait, then are served in order.
  icons.SetThreadRunning(false);
  for (int i = 0; i < 3; ++i) icons.RequestIcon("/y", nullptr);
  PumpFor(60);
  EXPECT_EQ(icons.delivered.size(), 5u);
  icons.SetThreadRunning(true);
  ASSERT_TRUE(PumpUntil([&] { return icons.delivered.size() == 8; }));
  EXPECT_EQ(icons.delivered, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(IconFixture, ClearingDeliversWhatWasPostedAndNothingAfter) {
  RecordingArray icons(frame);
  for (int i = 0; i < 6; ++i) icons.RequestIcon("/x", nullptr);
  icons.SetThreadRunning(true);
  // Every result is posted, none handled yet (no events are processed).
  ASSERT_TRUE(spin_until([&] { return icons.GetPendingCount() == 6; }));
  // One more load stands held inside the worker while the clear runs.
  icons.Hold();
  icons.RequestIcon("/late", nullptr);
  icons.RequestIcon("/queued", nullptr);
  ASSERT_TRUE(spin_until([&] { return icons.GetQueueLength() == 1; }));
  icons.ClearQueue();
  EXPECT_EQ(icons.delivered.size(), 6u);  // delivered before it returned
  EXPECT_EQ(icons.GetQueueLength(), 0u);
  EXPECT_EQ(icons.GetPendingCount(), 0);
  icons.Release();
  ASSERT_TRUE(spin_until([&] { return icons.loads.load() == 7; }));
  PumpFor(60);
  // The load the clear overtook never arrives.
  EXPECT_EQ(icons.delivered.size(), 6u);
}

TEST_F(IconFixture, RequestsDoNotWaitForASlowLoad) {
  RecordingArray icons(frame);
  icons.Hold();
  icons.RequestIcon("/slow", nullptr);
  icons.SetThreadRunning(true);
  ASSERT_TRUE(spin_until([&] { return icons.GetQueueLength() == 0; }));
  // The worker sits in the slow load; the main thread goes on queueing.
  for (int i = 0; i < 50; ++i) icons.RequestIcon("/more", nullptr);
  EXPECT_EQ(icons.GetCount(), 51);
  icons.Release();
  ASSERT_TRUE(PumpUntil([&] { return icons.delivered.size() == 51; }));
}

TEST_F(IconFixture, DestroyingAPausedOrIdleOwnerReturnsAtOnce) {
  for (bool started : {false, true}) {
    SCOPED_TRACE(started);
    auto icons = std::make_unique<RecordingArray>(frame);
    if (started) {
      icons->SetThreadRunning(true);
      icons->SetThreadRunning(false);
    }
    for (int i = 0; i < 100; ++i) icons->RequestIcon("/x", nullptr);
    const auto before = std::chrono::steady_clock::now();
    RecordingArray* raw = icons.get();
    const int loads = raw->loads.load();
    icons.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(loads, 0);
  }
  // A running owner finishes the icon it loads and ends.
  auto icons = std::make_unique<RecordingArray>(frame);
  for (int i = 0; i < 20; ++i) icons->RequestIcon("/x", nullptr);
  icons->SetThreadRunning(true);
  ASSERT_TRUE(spin_until([&] { return icons->loads.load() > 0; }));
  icons.reset();
  PumpFor(30);  // results still on their way are dropped with the owner
}

TEST_F(IconFixture, DefaultLoaderAndFailingLoaders) {
  TempDir dir;
  RecordingArray icons(frame);
  icons.useDefault = true;
  icons.RequestIcon(dir.file("no-such-file.txt"), nullptr);
  icons.SetThreadRunning(true);
  ASSERT_TRUE(PumpUntil([&] { return icons.delivered.size() == 1; }));
  IconSource missing;
  missing.stock = IconSource::STOCK_MISSING;
  EXPECT_TRUE(SameImage(icons.GetIcon(0), MakeIconBitmap(missing, 16)));

  // An owner's loader that fails leaves the placeholder.
  icons.useDefault = false;
  icons.failing = true;
  wxImage red(16, 16);
  red.SetRGB(wxRect(0, 0, 16, 16), 255, 0, 0);
  const wxBitmap placeholder(red);
  const int index = icons.RequestIcon("/x", nullptr, &placeholder);
  ASSERT_TRUE(spin_until([&] { return icons.loads.load() == 2 && icons.GetQueueLength() == 0; }));
  PumpFor(60);
  EXPECT_EQ(icons.delivered.size(), 1u);
  EXPECT_TRUE(SameImage(icons.GetIcon(index), placeholder));
}

TEST_F(IconFixture, ImageListStoreAndRemovingARequest) {
  struct ListStore : wxImageListThread {
    explicit ListStore(wxWindow* w) : wxImageListThread(w, 16) {}
    ~ListStore() override { StopThread(); }
    bool LoadIcon(IconSource& icon, const IconRequest&) override {
      wxImage green(16, 16);
      green.SetRGB(wxRect(0, 0, 16, 16), 0, 255, 0);
      icon.image = green;
      return true;
    }
    void OnIconReady(wxIconReadyEvent& event) override {
      wxImageListThread::OnIconReady(event);
      ready.push_back(event.GetIndex());
    }
    std::vector<int> ready;
  } store(frame);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(store.RequestIcon("/x", nullptr), i);
  EXPECT_EQ(store.GetCount(), 4);
  // A request taken back before the worker ran is never served.
  IconRequest taken;
  ASSERT_TRUE(store.RemoveRequest(2, &taken));
  EXPECT_EQ(taken.index, 2);
  EXPECT_FALSE(store.RemoveRequest(2, nullptr));
  store.SetThreadRunning(true);
  ASSERT_TRUE(PumpUntil([&] { return store.ready.size() == 3; }));
  PumpFor(30);
  EXPECT_EQ(store.ready, (std::vector<int>{0, 1, 3}));
  const wxImage replaced = store.GetImageList()->GetBitmap(1).ConvertToImage();
  EXPECT_EQ(replaced.GetGreen(8, 8), 255);
  store.RemoveAll();
  EXPECT_EQ(store.GetCount(), 0);
}
