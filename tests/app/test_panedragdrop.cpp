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

#include "helpers/clipboard_peer.h"
#include "helpers/paintedgauge.h"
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

  // Shift+Insert (or another key) in the pane; the copy dialog of the
  // paste, when it comes, is confirmed and its title kept. The number of
  // dialogs shown.
  int PasteInto(CPane* pane, wxString* title = nullptr, int key = WXK_INSERT,
                int modifiers = wxMOD_SHIFT) {
    Focus(pane);
    Reread();
    DialogDriver driver;
    driver.Then([title](wxDialog* dialog) {
      if (title) *title = dialog->GetTitle();
      fileops_test::Confirm()(dialog);
    });
    Key(key, modifiers);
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

// A paste that runs at once asks nothing: the operation dialog comes up
// only as its progress, shown by the run once the copy has started (never
// first as an empty option view), and the files are there when it ends.
TEST_F(PaneDragDropTest, APasteThatRunsAtOnceShowsOnlyItsProgress) {
  module_->m_options->words[OPT_CONFIRM_PASTE] = 0;
  wxArrayString names;
  for (const char* name : {"a.txt", "b.txt"}) {
    pvx_test::write_file(L(name), name);
    names.Add(wxString::FromUTF8(L(name)));
  }
  Open();
  CPane* right = pane_->GetOtherPane();
  // What the operation dialog was when it came up.
  struct ShowWatch : wxEventFilter {
    int shown = 0;
    bool running = false, progress = false;
    int FilterEvent(wxEvent& event) override {
      auto* dialog = dynamic_cast<CFileDialog*>(event.GetEventObject());
      if (dialog && event.GetEventType() == wxEVT_SHOW &&
          static_cast<wxShowEvent&>(event).IsShown()) {
        ++shown;
        running = dialog->GetRun() != nullptr;
        wxWindow* ok = dialog->FindWindow(wxID_OK);
        progress = dialog->GetGauge() && dialog->GetGauge()->IsShown() && ok && !ok->IsEnabled();
      }
      return Event_Skip;
    }
  } watch;
  DialogDriver driver;
  wxEvtHandler::AddFilter(&watch);
  const int result = right->DropFiles(names, FILEOP_PASTE_COPY, true);
  wxEvtHandler::RemoveFilter(&watch);
  EXPECT_EQ(result, FILEOP_DONE);
  EXPECT_EQ(driver.shown, 0);
  EXPECT_EQ(watch.shown, 1);
  EXPECT_TRUE(watch.running) << "shown before its run had started";
  EXPECT_TRUE(watch.progress) << "shown in its option view";
  EXPECT_EQ(pvx_test::read_file(R("a.txt")), "a.txt");
  EXPECT_EQ(pvx_test::read_file(R("b.txt")), "b.txt");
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

// Files pasted into the folder they are in are refused before the copy
// dialog, with the reason, as a drop of them there is refused: a copied or a
// cut file (the cut one stays where it is), one named through a link to its
// folder, and the pane's own folder pasted into itself. Nothing else is
// tried: the clipboard's text is not opened instead.
TEST_F(PaneDragDropTest, PasteIntoTheFilesOwnFolderIsRefused) {
  pvx_test::write_file(L("self.txt"), "self");
  ASSERT_EQ(symlink(left_.c_str(), dir_.file("link").c_str()), 0);
  Open();
  struct Case {
    const char* what;
    std::vector<std::string> paths;  // empty: Ctrl+X on self.txt in the pane
  } cases[] = {
      {"a copied file", {L("self.txt")}},
      {"a cut file", {}},
      {"through a link", {dir_.file("link") + "/self.txt"}},
      {"the folder into itself", {left_}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.paths.empty()) {
      Focus(pane_);
      Mark({"self.txt"});
      Key('X', wxMOD_CONTROL);
      ASSERT_EQ(GetCutPaths().size(), 1u);
    } else {
      ASSERT_TRUE(PutFileList(c.paths, false));
    }
    // The refusal is the one box shown: no copy dialog comes.
    Focus(pane_);
    Reread();
    DialogDriver driver;
    std::vector<wxString> boxes;
    PressOnEach(driver, &boxes);
    Key('V', wxMOD_CONTROL);
    ASSERT_TRUE(pvx_test::PumpUntil([&] { return driver.shown > 0; }));
    Pump();
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(boxes, std::vector<wxString>{"Cannot copy to itself"});
    EXPECT_EQ(pvx_test::read_file(L("self.txt")), "self");
    EXPECT_TRUE(viewers_.titles.empty());
  }
}

// A file list that another program owns on the clipboard, in either of the
// desktop's formats, is copied by Ctrl+V, never moved, even when it names
// the files the pane cut; files the other program cut are moved, as it
// meant them to be.
TEST_F(PaneDragDropTest, FilesFromAnotherProgramAreCopiedOrMovedAsItSays) {
  pvx_test::write_file(L("peer one.txt"), "1");
  Open();
  CPane* right = pane_->GetOtherPane();
  wxArrayString paths;
  paths.Add(wxString::FromUTF8(L("peer one.txt")));
  const std::string uri = Uri(L("peer one.txt"));
  struct Case {
    const char* target;
    std::string payload;
    bool moved;
  } cases[] = {
      {"x-special/gnome-copied-files", "copy\n" + uri, false},
      {"text/uri-list", uri + "\r\n", false},
      {"x-special/gnome-copied-files", "cut\n" + uri, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    unlink(R("peer one.txt").c_str());
    SetCutPaths(paths);
    const std::string file = dir_.file("payload");
    pvx_test::write_file(file, c.payload);
    pvx_test::PeerOwner peer(file, c.target);
    EXPECT_EQ(PasteInto(right, nullptr, 'V', wxMOD_CONTROL), 1);
    EXPECT_EQ(pvx_test::read_file(R("peer one.txt")), "1");
    EXPECT_EQ(Exists(L("peer one.txt")), !c.moved);
    if (c.moved) pvx_test::write_file(L("peer one.txt"), "1");
  }
}

// Names no shell or line-based list could carry survive the trip through
// another program's clipboard: blanks, '%', a line break and bytes that are
// not UTF-8 arrive as the very same names.
TEST_F(PaneDragDropTest, HostileNamesPasteAsTheyAre) {
  const std::vector<std::string> names = {"a b%20c.txt", "100%.txt", "new\nline.txt",
                                          "bad\xff\xfe.bin", "#hash.txt"};
  std::string copied = "copy";
  for (const std::string& name : names) {
    pvx_test::write_file(L(name), name);
    copied += "\n" + Uri(L(name));
  }
  Open();
  const std::string file = dir_.file("payload");
  pvx_test::write_file(file, copied);
  pvx_test::PeerOwner peer(file, "x-special/gnome-copied-files");
  EXPECT_EQ(PasteInto(pane_->GetOtherPane(), nullptr, 'V', wxMOD_CONTROL), 1);
  for (const std::string& name : names) {
    EXPECT_EQ(pvx_test::read_file(R(name)), name) << name;
    EXPECT_TRUE(Exists(L(name))) << name;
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

// Hands a payload to the view's drop target as a drop delivers it (the
// toolkit fills the target's data object in the format that came, then the
// target takes it) at a point of the view; then the copy or move dialog, if
// one comes, is confirmed. Whether the drop was taken, and the number of
// dialogs shown.
struct DropResult {
  wxDragResult result;
  int dialogs;
};

class PaneDropTest : public PaneDragDropTest {
 protected:
  DropResult Drop(wxWindow* view, const char* format, const std::string& bytes,
                  const wxPoint& at = wxPoint(1, 1), wxDragResult def = wxDragCopy) {
    auto* target = dynamic_cast<CFileDropTarget*>(view->GetDropTarget());
    EXPECT_NE(target, nullptr);
    if (!target) return {wxDragError, 0};
    EXPECT_TRUE(target->GetDataObject()->SetData(wxDataFormat(format), bytes.size(), bytes.data()));
    DialogDriver driver;
    driver.Then(fileops_test::Confirm());
    const wxDragResult result = target->TakeDrop(at.x, at.y, def);
    if (result != wxDragNone)
      pvx_test::PumpUntil([&] { return driver.shown > 0 && !pane_->IsOperationRunning(); }, 10000);
    Pump();
    return {result, driver.shown};
  }

  static std::string UriList(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths) list += Uri(path) + "\r\n";
    return list;
  }

  // The middle of the row of the named entry in the pane's list.
  wxPoint RowPoint(CPane* pane, const std::string& name) {
    EXPECT_TRUE(pane->SelectItemByName(wxString::FromUTF8(name))) << name;
    wxRect rect;
    EXPECT_TRUE(pane->GetListView()->GetItemRect(pane->GetCurrentRow(), rect));
    return wxPoint(rect.x + rect.width / 4, rect.y + rect.height / 2);
  }
};

// Files dropped on a view from another program, in either of the desktop's
// formats, are copied into the pane's folder through the copy dialog; with
// Shift (the drop's move) they are moved; names that do not exist are
// skipped, and a drop of nothing that exists is refused.
TEST_F(PaneDropTest, DroppedFilesAreCopiedOrMoved) {
  pvx_test::write_file(R("dropped.txt"), "d");
  pvx_test::write_file(R("listed.txt"), "l");
  pvx_test::write_file(R("shifted.txt"), "s");
  mkdir(R("folder").c_str(), 0755);
  pvx_test::write_file(R("folder/inner.txt"), "i");
  Open();
  wxWindow* view = pane_->GetListView();
  DropResult drop =
      Drop(view, "text/uri-list", UriList({R("dropped.txt"), R("folder"), R("missing.txt")}));
  EXPECT_EQ(drop.result, wxDragCopy);
  EXPECT_EQ(drop.dialogs, 1);
  EXPECT_EQ(pvx_test::read_file(L("dropped.txt")), "d");
  EXPECT_EQ(pvx_test::read_file(L("folder/inner.txt")), "i");
  EXPECT_TRUE(Exists(R("dropped.txt")));
  EXPECT_FALSE(Exists(L("missing.txt")));

  drop = Drop(view, "x-special/gnome-copied-files", "copy\n" + Uri(R("listed.txt")));
  EXPECT_EQ(drop.dialogs, 1);
  EXPECT_EQ(pvx_test::read_file(L("listed.txt")), "l");

  drop = Drop(view, "text/uri-list", UriList({R("shifted.txt")}), wxPoint(1, 1), wxDragMove);
  EXPECT_EQ(drop.result, wxDragMove);
  EXPECT_EQ(pvx_test::read_file(L("shifted.txt")), "s");
  EXPECT_FALSE(Exists(R("shifted.txt")));

  drop = Drop(view, "text/uri-list", UriList({R("missing.txt")}));
  EXPECT_EQ(drop.result, wxDragNone);
  EXPECT_EQ(drop.dialogs, 0);
}

// A drop on a folder's row goes into that folder; on "..", a file or empty
// space it goes into the pane's folder.
TEST_F(PaneDropTest, DropOnAFolderGoesIntoIt) {
  mkdir(L("sub").c_str(), 0755);
  pvx_test::write_file(L("file.txt"), "f");
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) pvx_test::write_file(R(name), name);
  Open();
  wxWindow* view = pane_->GetListView();
  EXPECT_EQ(Drop(view, "text/uri-list", UriList({R("a.txt")}), RowPoint(pane_, "sub")).dialogs, 1);
  EXPECT_EQ(pvx_test::read_file(L("sub/a.txt")), "a.txt");
  EXPECT_FALSE(Exists(L("a.txt")));

  Reread();
  EXPECT_EQ(Drop(view, "text/uri-list", UriList({R("b.txt")}), RowPoint(pane_, "file.txt")).dialogs,
            1);
  EXPECT_EQ(pvx_test::read_file(L("b.txt")), "b.txt");
  Reread();
  EXPECT_EQ(Drop(view, "text/uri-list", UriList({R("c.txt")}), RowPoint(pane_, "..")).dialogs, 1);
  EXPECT_EQ(pvx_test::read_file(L("c.txt")), "c.txt");
}

// A pane's files dropped back where they are are refused, never copied or
// moved onto themselves: into their own folder (also spelt through a link),
// or a folder onto its own row. Their contents stay whole.
TEST_F(PaneDropTest, DropOntoItselfIsRefused) {
  pvx_test::write_file(L("self.txt"), "self");
  mkdir(L("sub").c_str(), 0755);
  pvx_test::write_file(L("sub/inner.txt"), "inner");
  ASSERT_EQ(symlink(left_.c_str(), dir_.file("link").c_str()), 0);
  Open();
  wxWindow* view = pane_->GetListView();
  struct Case {
    const char* what;
    std::string uris;
    bool onSub;
    wxDragResult def;
  } cases[] = {
      {"a file into its folder", UriList({L("self.txt")}), false, wxDragCopy},
      {"moved into its folder", UriList({L("self.txt")}), false, wxDragMove},
      {"through a link", UriList({dir_.file("link") + "/self.txt"}), false, wxDragCopy},
      {"a folder onto its own row", UriList({L("sub")}), true, wxDragMove},
      {"one of several", UriList({R("x"), L("self.txt")}), false, wxDragCopy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reread();
    const wxPoint at = c.onSub ? RowPoint(pane_, "sub") : wxPoint(1, 1);
    const DropResult drop = Drop(view, "text/uri-list", c.uris, at, c.def);
    EXPECT_EQ(drop.result, wxDragNone);
    EXPECT_EQ(drop.dialogs, 0);
    EXPECT_EQ(pvx_test::read_file(L("self.txt")), "self");
    EXPECT_EQ(pvx_test::read_file(L("sub/inner.txt")), "inner");
  }

  // The rule itself, for a folder dropped into its own subfolder and for
  // names that only begin alike.
  wxArrayString sub;
  sub.Add(wxString::FromUTF8(L("sub")));
  EXPECT_TRUE(DropLandsOnItself(sub, wxString::FromUTF8(L("sub/deeper"))));
  EXPECT_FALSE(DropLandsOnItself(sub, wxString::FromUTF8(L("subway"))));
  EXPECT_FALSE(DropLandsOnItself(sub, wxString::FromUTF8(right_)));
}

// Hostile names in a dropped list arrive as the very same files.
TEST_F(PaneDropTest, HostileNamesDropAsTheyAre) {
  const std::vector<std::string> names = {"a b%20c.txt", "new\nline.txt", "bad\xff.bin"};
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    pvx_test::write_file(R(name), name);
    paths.push_back(R(name));
  }
  Open();
  EXPECT_EQ(Drop(pane_->GetListView(), "text/uri-list", UriList(paths)).dialogs, 1);
  for (const std::string& name : names) EXPECT_EQ(pvx_test::read_file(L(name)), name) << name;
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
