// Files into and out of a pane: Paste (Shift+Insert) of file lists put on the
// clipboard by the pane's own cut and copy or by another program, of a
// picture and of text; file lists dropped on a pane's view; and the data a
// drag out of a pane offers.
#include <sys/stat.h>
#include <sys/wait.h>

#include <signal.h>

#include <chrono>
#include <cstdio>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <glib.h>

#include "panecmds_fixture.h"
#include "panes/panedragdrop.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;
using frames_test::Pump;

namespace {

std::string Uri(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri ? uri : "";
  g_free(uri);
  return text;
}

// Puts a file list on the clipboard as file managers do: the copied-files
// list with its "copy" or "cut" line and the URI list.
bool PutFileList(const std::vector<std::string>& paths, bool cut) {
  std::string copied = cut ? "cut" : "copy", uris;
  for (const std::string& path : paths) {
    copied += "\n" + Uri(path);
    uris += Uri(path) + "\r\n";
  }
  auto* all = new wxDataObjectComposite;
  auto* a = new wxCustomDataObject(wxDataFormat("x-special/gnome-copied-files"));
  a->SetData(copied.size(), copied.data());
  auto* b = new wxCustomDataObject(wxDataFormat("text/uri-list"));
  b->SetData(uris.size(), uris.data());
  all->Add(a, true);
  all->Add(b);
  if (!wxTheClipboard->Open()) {
    delete all;
    return false;
  }
  const bool ok = wxTheClipboard->SetData(all);
  wxTheClipboard->Close();
  return ok;
}

bool PutOnClipboard(wxDataObject* data) {
  if (!wxTheClipboard->Open()) {
    delete data;
    return false;
  }
  const bool ok = wxTheClipboard->SetData(data);
  wxTheClipboard->Close();
  return ok;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Another program that owns the clipboard with one payload until it ends.
class ClipboardPeer {
 public:
  ClipboardPeer(const std::string& file, const char* target) {
    const char* argv[] = {"xclip", "-verbose", "-selection", "clipboard", "-t", target,
                          "-i",    file.c_str(), nullptr};
    int err = -1;
    EXPECT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                         GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                         nullptr, nullptr, &pid_, nullptr, nullptr, &err, nullptr));
    // xclip says so once it has asked for the selection; the program then
    // waits (bounded) until the toolkit sees the clipboard's new formats.
    err_ = fdopen(err, "r");
    char line[256];
    while (err_ && fgets(line, sizeof line, err_))
      if (std::string(line).find("Waiting for selection requests") != std::string::npos) break;
    const wxDataFormat format(target);
    EXPECT_TRUE(pvx_test::PumpUntil([&] {
      if (!wxTheClipboard->Open()) return false;
      const bool has = wxTheClipboard->IsSupported(format);
      wxTheClipboard->Close();
      return has;
    }, 10000));
  }
  ~ClipboardPeer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (err_) fclose(err_);
  }

 private:
  GPid pid_ = 0;
  FILE* err_ = nullptr;
};

// The documents the paste opens, as the viewer framework got them; each
// counts as opened.
class OpeningViewers : public RecordingViewers {
 public:
  wxDocument* OpenFileInViewer(CTwoPaneHost* panes, CFileSystemDir* folder, const wxString& path,
                               std::unique_ptr<wxInputStream>& stream,
                               const wxArrayString& selection, bool skip, int mode,
                               int* result) override {
    RecordingViewers::OpenFileInViewer(panes, folder, path, stream, selection, skip, mode, result);
    return &document_;
  }

 private:
  wxDocument document_;
};

class PaneDragDropTest : public PaneCmdsFixture {
 protected:
  void SetUp() override {
    PaneCmdsFixture::SetUp();
    installed_ = std::make_unique<ScopedService<CViewerServices>>(&viewers_);
    module_->m_options->words[OPT_CONFIRM_PASTE] = 1;
    SetCutPaths(wxArrayString());
  }
  void TearDown() override {
    installed_.reset();
    PaneCmdsFixture::TearDown();
  }

  // Shift+Insert in the pane; the copy dialog of the paste, when it comes,
  // is confirmed and its title kept. The number of dialogs shown.
  int PasteInto(CPane* pane, wxString* title = nullptr) {
    Focus(pane);
    Reread();
    DialogDriver driver;
    driver.Then([title](wxDialog* dialog) {
      if (title) *title = dialog->GetTitle();
      fileops_test::Confirm()(dialog);
    });
    Key(WXK_INSERT, wxMOD_SHIFT);
    pvx_test::PumpUntil([&] { return !pane->IsOperationRunning(); }, 10000);
    Pump();
    return driver.shown;
  }

  void Key(int code, int modifiers) {
    pvx_test::PressKey(code, modifiers);
    Pump();
  }

  OpeningViewers viewers_;
  std::unique_ptr<ScopedService<CViewerServices>> installed_;
};

// Cut (Ctrl+X) in one pane and Paste (Shift+Insert) in the other moves the
// files and forgets the cut. A copy (Ctrl+C) after a cut makes the paste
// copy.
TEST_F(PaneDragDropTest, CutThenPasteMovesAndCopyThenPasteCopies) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) pvx_test::write_file(L(name), name);
  Open();
  CPane* right = pane_->GetOtherPane();
  Focus(pane_);
  Mark({"a.txt", "b.txt"});
  Key('X', wxMOD_CONTROL);
  ASSERT_EQ(GetCutPaths().size(), 2u);
  CPane* left = pane_;
  EXPECT_EQ(PasteInto(right), 1);
  EXPECT_FALSE(Exists(L("a.txt")));
  EXPECT_FALSE(Exists(L("b.txt")));
  EXPECT_EQ(pvx_test::read_file(R("a.txt")), "a.txt");
  EXPECT_EQ(pvx_test::read_file(R("b.txt")), "b.txt");
  EXPECT_TRUE(GetCutPaths().empty()) << "a paste forgets the cut";

  // Cut then copy of the same file: the paste copies.
  pane_ = left;
  Focus(left);
  Reread();
  Mark({"c.txt"});
  Key('X', wxMOD_CONTROL);
  Key('C', wxMOD_CONTROL);
  EXPECT_EQ(PasteInto(right), 1);
  EXPECT_EQ(pvx_test::read_file(L("c.txt")), "c.txt");
  EXPECT_EQ(pvx_test::read_file(R("c.txt")), "c.txt");
}

// The move decision compares the exact set of paths: a list that holds only
// some of the cut files, or paths that differ from them only in case (on
// this disk other files), is copied even when it is marked as cut. A sum of
// case-folded hashes took the second for the cut files and moved them.
TEST_F(PaneDragDropTest, OnlyTheExactCutSetIsMoved) {
  for (const char* name : {"one.txt", "two.txt", "Case.txt", "case.txt"})
    pvx_test::write_file(L(name), name);
  Open();
  CPane* right = pane_->GetOtherPane();
  struct Case {
    std::vector<std::string> cut, pasted;
  } cases[] = {
      {{"one.txt", "two.txt"}, {"one.txt"}},
      {{"Case.txt"}, {"case.txt"}},
  };
  for (const Case& c : cases) {
    wxArrayString cut;
    std::vector<std::string> pasted;
    for (const std::string& name : c.cut) cut.Add(wxString::FromUTF8(L(name)));
    for (const std::string& name : c.pasted) pasted.push_back(L(name));
    SetCutPaths(cut);
    ASSERT_TRUE(PutFileList(pasted, true));
    EXPECT_EQ(PasteInto(right), 1);
    for (const std::string& name : c.pasted) {
      EXPECT_TRUE(Exists(L(name))) << name << " was moved";
      EXPECT_TRUE(Exists(R(name))) << name << " was not copied";
    }
  }
}

// A file list that another program owns on the clipboard, in either of the
// desktop's formats, is copied, never moved, even when it names the files
// the pane cut.
TEST_F(PaneDragDropTest, FilesFromAnotherProgramAreCopied) {
  pvx_test::write_file(L("peer one.txt"), "1");
  pvx_test::write_file(L("peer two.txt"), "2");
  Open();
  CPane* right = pane_->GetOtherPane();
  wxArrayString paths;
  paths.Add(wxString::FromUTF8(L("peer one.txt")));
  const std::string uri = Uri(L("peer one.txt"));
  struct Case {
    const char* target;
    std::string payload;
  } cases[] = {
      {"x-special/gnome-copied-files", "copy\n" + uri},
      {"text/uri-list", uri + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    unlink(R("peer one.txt").c_str());
    SetCutPaths(paths);
    const std::string file = dir_.file("payload");
    pvx_test::write_file(file, c.payload);
    ClipboardPeer peer(file, c.target);
    EXPECT_EQ(PasteInto(right), 1);
    EXPECT_TRUE(Exists(L("peer one.txt")));
    EXPECT_EQ(pvx_test::read_file(R("peer one.txt")), "1");
  }
}

// Text without HTML opens as "Clipboard.txt" without a question; a picture
// opens as a PNG named "Clipboard image"; with nothing usable the pane says
// "Failed".
TEST_F(PaneDragDropTest, TextAndPicturesOpenInViewers) {
  Open();
  ASSERT_TRUE(PutOnClipboard(new wxTextDataObject("pasted words")));
  EXPECT_EQ(PasteInto(pane_), 0);
  ASSERT_EQ(viewers_.titles.size(), 1u);
  EXPECT_EQ(viewers_.titles[0], "Clipboard.txt");
  EXPECT_EQ(viewers_.texts[0], "pasted words");

  wxImage image(7, 5);
  image.SetRGB(wxRect(0, 0, 7, 5), 10, 200, 30);
  ASSERT_TRUE(PutOnClipboard(new wxBitmapDataObject(wxBitmap(image))));
  EXPECT_EQ(PasteInto(pane_), 0);
  ASSERT_EQ(viewers_.titles.size(), 2u);
  EXPECT_EQ(viewers_.titles[1], "Clipboard image.png");
  EXPECT_EQ(viewers_.texts[1].substr(1, 3), "PNG");

  // Nothing the pane can use.
  auto* other = new wxCustomDataObject(wxDataFormat("application/x-other"));
  other->SetData(3, "abc");
  ASSERT_TRUE(PutOnClipboard(other));
  EXPECT_EQ(PasteFromClipboard(pane_), 0);
}

// Both payloads of a drop give the real paths; a name with blanks and
// non-ASCII letters survives, URIs of other schemes are left out.
TEST(PaneDropPayload, BothFormatsGiveLocalPaths) {
  const std::string uris = "file:///tmp/a%20b.txt\r\nfile:///tmp/%C3%A9t%C3%A9\r\nhttp://x/y\r\n";
  wxArrayString expected;
  expected.Add("/tmp/a b.txt");
  expected.Add(wxString::FromUTF8("/tmp/\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(ParseDroppedFiles("text/uri-list", uris), expected);
  EXPECT_EQ(ParseDroppedFiles("x-special/gnome-copied-files", "copy\n" + uris), expected);
  EXPECT_EQ(ParseDroppedFiles("x-special/gnome-copied-files", "cut"), wxArrayString());
  EXPECT_EQ(ParseDroppedFiles("text/plain", uris), wxArrayString());
}

// Names dropped on a view are copied into the pane's folder through the
// copy dialog; with Shift they are moved; names that do not exist are
// skipped, and a drop of nothing that exists runs nothing.
TEST_F(PaneDragDropTest, DroppedFilesAreCopiedOrMoved) {
  pvx_test::write_file(R("dropped.txt"), "d");
  pvx_test::write_file(R("shifted.txt"), "s");
  mkdir(R("folder").c_str(), 0755);
  pvx_test::write_file(R("folder/inner.txt"), "i");
  Open();
  wxDropTarget* target = pane_->GetListView()->GetDropTarget();
  auto* files = dynamic_cast<CFileDropTarget*>(target);
  ASSERT_NE(files, nullptr);
  auto drop = [&](std::vector<std::string> names, bool move) {
    wxArrayString paths;
    for (const std::string& name : names) paths.Add(wxString::FromUTF8(name));
    DialogDriver driver;
    driver.Then(fileops_test::Confirm());
    EXPECT_TRUE(files->OnDropFiles(0, 0, paths, move));
    Pump();
    return driver.shown;
  };
  EXPECT_EQ(drop({R("dropped.txt"), R("folder"), R("missing.txt")}, false), 1);
  EXPECT_EQ(pvx_test::read_file(L("dropped.txt")), "d");
  EXPECT_EQ(pvx_test::read_file(L("folder/inner.txt")), "i");
  EXPECT_TRUE(Exists(R("dropped.txt")));
  EXPECT_FALSE(Exists(L("missing.txt")));

  EXPECT_EQ(drop({R("shifted.txt")}, true), 1);
  EXPECT_EQ(pvx_test::read_file(L("shifted.txt")), "s");
  EXPECT_FALSE(Exists(R("shifted.txt")));

  EXPECT_EQ(drop({R("missing.txt")}, false), 0);
}

// A drag out of a pane offers the real paths as a URI list and as a
// copied-files list marked "copy" (never "cut": the drag does not move).
TEST(PaneDragData, OffersRealPathsForCopying) {
  wxArrayString paths;
  paths.Add("/tmp/x y.txt");
  paths.Add(wxString::FromUTF8("/tmp/d\xC3\xA9j\xC3\xA0"));
  std::unique_ptr<wxDataObject> data(MakeFileDragData(paths));
  auto read = [&](const char* format) {
    const wxDataFormat f(format);
    std::string bytes(data->GetDataSize(f), '\0');
    if (!bytes.empty()) data->GetDataHere(f, &bytes[0]);
    return bytes;
  };
  EXPECT_EQ(ParseDroppedFiles("text/uri-list", read("text/uri-list")), paths);
  const std::string copied = read("x-special/gnome-copied-files");
  EXPECT_EQ(copied.substr(0, 5), "copy\n");
  EXPECT_EQ(ParseDroppedFiles("x-special/gnome-copied-files", copied), paths);
}

}  // namespace
