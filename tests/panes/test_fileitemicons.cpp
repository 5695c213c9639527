// The panes' icons through the icon workers: a folder of files of several
// content types, each with its theme icon or its own picture, and hidden
// entries faded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"
#include "panes/fileitem.h"
#include "panes/listview_fixture.h"
#include "widgets/iconthread.h"

// Follows icons from a file's name and mode to a finished bitmap. The first test fills a folder,
// asks for the theme icon names directly, then sends one record per entry through a worker thread
// and checks both the source it chose and the icon delivered. The second calls GetFileItemIcon
// without a thread and compares the faded bitmap with the plain one. Results come back as events,
// so the first test has to pump the loop before it looks.
PVX_WX_TEST_APP();

using namespace pvx_test;

namespace {

// Before GLib reads the XDG folders: the system's MIME database and icon
// themes stay visible.
PrivateHome& Home() {
  static PrivateHome home(true);
  return home;
}

struct FileItemIconsTest : ::testing::Test {
  void SetUp() override {
    // Comes before the first window, because creating one can already make GLib read the folders.
    Home();
    frame = new wxFrame(nullptr, wxID_ANY, "icons");
  }
  void TearDown() override {
    frame->Destroy();
    pump_a_while(10);
  }
  wxFrame* frame = nullptr;
};

}  // namespace

TEST_F(FileItemIconsTest, IconsOfAFolderOfSeveralTypes) {
  TempDir dir;
  write_file(dir.file("notes.txt"), "plain text\n");
  // Just the eight signature bytes and no picture data, so the type is known but there is nothing
  // to draw, and a theme icon is expected.
  write_file(dir.file("picture.png"), std::string("\x89PNG\r\n\x1a\n", 8));
  write_file(dir.file("page.html"), "<html><body></body></html>\n");
  write_file(dir.file(".hidden.txt"), "secret\n");
  mkdir(dir.file("folder").c_str(), 0755);
  // An icon file shows its own picture.
  write_file(
      dir.file("own.xpm"),
      "/* XPM */\nstatic const char* x[] = {\"2 2 1 1\", \"a c #00FF00\", \"aa\", \"aa\"};\n");

  std::vector<wxString> names;
  // No file content is passed, so the type has to come from the name.
  EXPECT_EQ(GetContentTypeIconNames("notes.txt", nullptr, 0, false, names), "text/plain");
  EXPECT_NE(std::find(names.begin(), names.end(), "text-x-generic"), names.end());
  EXPECT_EQ(GetContentTypeIconNames("picture.png", nullptr, 0, false, names), "image/png");
  EXPECT_NE(std::find(names.begin(), names.end(), "image-x-generic"), names.end());
  GetContentTypeIconNames("folder", nullptr, 0, true, names);
  EXPECT_NE(std::find(names.begin(), names.end(), "folder"), names.end());

  // Through the records, as the panes' workers ask.
  struct Row {
    const char* name;
    bool folder;
    bool faded;
  };
  const Row rows[] = {{"notes.txt", false, false}, {"picture.png", false, false},
                      {"page.html", false, false}, {".hidden.txt", false, true},
                      {"folder", true, false},     {"own.xpm", false, false},
                      {"..", true, false}};
  // Sized once and never grown: the requests carry pointers to the elements, and the worker gets a
  // row's index from them.
  std::vector<PaneFileRecord> records(std::size(rows));
  for (size_t i = 0; i < records.size(); ++i) {
    FileItem::Init(&records[i]);
    wcsncpy(records[i].entry.name, wxString(rows[i].name).wc_str(), VFS_MAX_NAME - 1);
    records[i].entry.st.mode = rows[i].folder ? 0040755 : 0100644;
  }
  // Records what the worker decides. LoadIcon runs on the worker thread, so seen is guarded by a
  // mutex, while delivered is changed only in the event handler that the test's pumping runs.
  struct FolderIcons : wxIconArrayThread {
    FolderIcons(wxWindow* w, std::vector<PaneFileRecord>* r, const std::string& d)
        : wxIconArrayThread(w, 16), records(r), dir(d) {}
    // The thread must stop here, while the members and the LoadIcon override still exist. In the
    // base destructor it would be too late.
    ~FolderIcons() override { StopThread(); }
    bool LoadIcon(IconSource& icon, const IconRequest& request) override {
      const PaneFileRecord* record = static_cast<PaneFileRecord*>(request.data);
      const bool ok = GetFileItemIcon(1, record, icon, request.path, 16, true);
      std::lock_guard<std::mutex> lock(seenLock);
      // The distance from the first record is the row index, so the request for picture.png gives
      // 1.
      seen.push_back(std::make_pair(static_cast<int>(record - records->data()), icon));
      return ok;
    }
    void OnIconReady(wxIconReadyEvent& event) override {
      // The base class handles the icon first, so it is in place by the time the count reaches the
      // total.
      wxIconArrayThread::OnIconReady(event);
      ++delivered;
    }
    std::vector<PaneFileRecord>* records;
    std::string dir;
    std::mutex seenLock;
    std::vector<std::pair<int, IconSource>> seen;
    size_t delivered = 0;
  } icons(frame, &records, dir.path());
  icons.SetThreadRunning(true);
  for (size_t i = 0; i < records.size(); ++i)
    records[i].icon_index = icons.RequestIcon(dir.file(rows[i].name), &records[i]);
  ASSERT_TRUE(PumpUntil([&] { return icons.delivered == records.size(); }));

  std::lock_guard<std::mutex> lock(icons.seenLock);
  for (const auto& item : icons.seen) {
    // The results are matched by stored index, so the order in which the worker finished them does
    // not matter.
    const Row& row = rows[item.first];
    SCOPED_TRACE(row.name);
    const IconSource& source = item.second;
    EXPECT_EQ(source.faded, row.faded);
    if (std::string(row.name) == "..") {
      EXPECT_EQ(source.stock, IconSource::STOCK_PARENT);
    } else if (std::string(row.name) == "own.xpm") {
      ASSERT_TRUE(source.image.IsOk());
      // The drawn picture is only 2 by 2 pixels, so a green pixel at (8, 8) also shows that it was
      // enlarged to the icon size.
      EXPECT_EQ(source.image.GetGreen(8, 8), 255);
    } else {
      EXPECT_FALSE(source.themeNames.empty());
    }
    EXPECT_TRUE(icons.GetIcon(records[item.first].icon_index).IsOk());
  }
}

TEST_F(FileItemIconsTest, HiddenEntriesAreFadedEvenWithTheStandardIcon) {
  PaneFileRecord record;
  FileItem::Init(&record);
  wcscpy(record.entry.name, L".profile-of-nothing");
  record.entry.st.mode = 0100644;
  IconSource source;
  // Not on disk: the type comes from the name alone.
  ASSERT_TRUE(GetFileItemIcon(1, &record, source, "/nowhere/.profile-of-nothing", 16, false));
  EXPECT_TRUE(source.faded);
  // A copy that differs only in the flag, so a difference between the two bitmaps comes from the
  // fading.
  IconSource plain = source;
  plain.faded = false;
  const wxImage faded = MakeIconBitmap(source, 16).ConvertToImage();
  const wxImage full = MakeIconBitmap(plain, 16).ConvertToImage();
  ASSERT_TRUE(faded.HasAlpha());
  ASSERT_TRUE(full.HasAlpha());
  int brightest = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // At most half the plain opacity, with one step allowed for rounding: a pixel of 255 may
      // keep no more than 128.
      EXPECT_LE(faded.GetAlpha(x, y), full.GetAlpha(x, y) / 2 + 1);
      brightest = std::max<int>(brightest, full.GetAlpha(x, y));
    }
  // Guards against an empty icon, since a fully transparent one would pass the loop above.
  EXPECT_GT(brightest, 0);
  // The DOS layout reads the hidden attribute; ".." is never hidden.
  record.entry.dos.attrib = VFS_ATTR_HIDDEN;
  EXPECT_TRUE(IsHiddenEntry(0, record.entry));
  wcscpy(record.entry.name, L"..");
  // The hidden attribute is still set and the name starts with a dot, yet the parent entry must
  // not count as hidden.
  EXPECT_FALSE(IsHiddenEntry(1, record.entry));
}
