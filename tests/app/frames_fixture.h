// The main frames in a test: the XRC resources of the program, a module with
// options and a settings file of the test's own, the document manager with
// the panes' template, and two real panes showing a folder of the test.
#pragma once

#include "helpers/event_pump.h"

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "app/mainwindow.h"
#include "app/mdiframe.h"
#include "core/module.h"
#include "core/options.h"
#include "app/panel.h"
#include "app/sdiframe.h"
#include "app/viewerpanel.h"
#include "core/viewerwindow.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "helpers/docmanager.h"
#include "helpers/helpersinit.h"
#include "helpers/modal_answer.h"
#include "helpers/wx_test_app.h"
#include "core/fsclasses.h"
#include "panes/listview.h"
#include "panes/panecaption.h"
#include "panes/pane.h"
#include "panes/paneview.h"
#include "support/program_xrc.h"
#include "support/source_tree.h"

namespace frames_test {

// HOME and the XDG folders point into a private folder before GLib asks.
inline pvx_test::PrivateHome& Home() {
  static pvx_test::PrivateHome home;
  return home;
}

inline void Pump(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

using pvx_test::PumpUntil;

// A top-level window that records the commands posted to the top window.
struct TopWindowProbe {
  explicit TopWindowProbe(int id) {
    frame = new wxFrame(nullptr, wxID_ANY, "probe");
    frame->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ++hits; }, id);
    previous = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(frame);
  }
  ~TopWindowProbe() {
    wxTheApp->SetTopWindow(previous);
    frame->Destroy();
  }
  wxFrame* frame;
  wxWindow* previous;
  int hits = 0;
};

// A viewer with a plain window, a menu bar of one menu and an optional
// stand-in for its data; its document is a plain one with a view that can
// be told to refuse closing.
class FakeViewerView : public wxView {
 public:
  bool refuse = false;
  void OnDraw(wxDC*) override {}
  bool OnClose(bool) override { return !refuse; }
};

class FakeViewer : public wxViewerWindow {
 public:
  explicit FakeViewer(wxWindow* parent) {
    window = new wxPanel(parent, wxID_ANY);
    document = new wxDocument;
    view = new FakeViewerView;
    view->SetDocument(document);
    m_document = document;
  }
  ~FakeViewer() override {}

  int CreateKeyBar() override { return keyBarResult; }
  wxMenuBar* CreateMenuBar(int) override {
    auto* bar = new wxMenuBar;
    auto* menu = new wxMenu;
    menu->Append(XRCID("hexview"), "Hex");
    bar->Append(menu, "&Viewer");
    return bar;
  }
  wxWindow* GetWindow() override { return window; }
  wxObject* GetData() override { return data; }
  wxObject* DetachData() override {
    wxObject* given = data;
    data = nullptr;
    return given;
  }
  bool OpenFile(wxWindow*, const wxString& name) override {
    opened.push_back(name);
    return true;
  }

  wxWindow* window;
  wxDocument* document;
  FakeViewerView* view;
  wxObject* data = nullptr;
  int keyBarResult = 1;
  std::vector<wxString> opened;
};

class FramesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home();
    // The frames reach the tray icon and each other through the main
    // window's services, as in the program.
    RegisterMainWindow();
    RegisterHelperClasses();
    wxXmlResource::Get()->InitAllHandlers();
    RegisterListViewXmlHandler();
    RegisterPaneXmlHandlers();
    pvx_test::LoadProgramXrc(
        {"frames", "menus", "pane", "prompt", "panels", "dialogs", "listmenus"});
  }

  void SetUp() override {
    context_ = vfs_context_create(dir_.wfile("scratch").c_str());
    SetFileSystemContext(context_);
    module_ = new wxOrviskModule;
    module_->m_options = new COptions;
    config_ = new wxFileConfig(wxString(), wxString(), dir_.file("settings.ini"), wxString(),
                               wxCONFIG_USE_LOCAL_FILE);
    module_->SetConfig(CONFIG_STORE_INI, config_);
    manager_ = new wxDocManagerEx;
    CreatePaneDocTemplate(manager_);
    root_ = dir_.file("root");
    mkdir(root_.c_str(), 0755);
    pvx_test::write_file(root_ + "/a.txt", "a");
    pvx_test::write_file(root_ + "/b.txt", "b");
    config_->Write("/Left/dir", wxString::FromUTF8(root_) + "|");
    config_->Write("/Right/dir", wxString::FromUTF8(root_) + "|");
  }

  void TearDown() override {
    for (wxWindow* frame : frames_)
      if (wxTopLevelWindows.IndexOf(frame) != wxNOT_FOUND) frame->Destroy();
    frames_.clear();
    Pump();
    delete manager_;
    module_->SetConfig(CONFIG_STORE_INI, nullptr);  // deletes the settings object
    config_ = nullptr;
    delete module_;
    SetFileSystemContext(nullptr);
    vfs_context_destroy(&context_);
  }

  CSDIFrame* MakeSdi(bool show = true) {
    auto* frame = new CSDIFrame;
    frames_.push_back(frame);
    EXPECT_TRUE(frame->Create(manager_, "Plenavox"));
    if (show) {
      frame->Show();
      Pump();
    }
    return frame;
  }

  CMDIFrame* MakeMdi(bool child = true) {
    auto* frame = new CMDIFrame;
    frames_.push_back(frame);
    EXPECT_TRUE(frame->Create(manager_));
    if (child) {
      EXPECT_NE(frame->NewChild(), nullptr);
    }
    frame->Show();
    Pump();
    return frame;
  }

  // The active pane of a two-pane part: the left one made current.
  CPane* ActivateLeft(CTwoPanes* panes) {
    CPane* left = panes->GetPanel()->GetPane(0);
    if (left && left->GetView()) left->GetView()->Activate(true);
    return left;
  }

  pvx_test::TempDir dir_;
  vfs_context* context_ = nullptr;
  wxOrviskModule* module_ = nullptr;
  wxFileConfig* config_ = nullptr;
  wxDocManagerEx* manager_ = nullptr;
  std::string root_;
  std::vector<wxWindow*> frames_;
};

}  // namespace frames_test
