// The companion library: loaded only with all five entry points and only by
// absolute path; its tools join the version list after the program and the
// editor; lookup by name starts at position 2; running, the command
// callback, prepare-exit and close reach the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/xrc/xmlres.h>

#include "core/companion.h"
#include "core/icons.h"
#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {

// The three fixture libraries the build made: complete, one entry point
// missing, and one that refuses to open.
wxString CompleteLibrary() {
  return wxString::FromUTF8(pvx_test::built_file("PVX_COMPANION_FULL"));
}
wxString LibraryMissingAnEntry() {
  return wxString::FromUTF8(pvx_test::built_file("PVX_COMPANION_MISSING"));
}
wxString LibraryThatRefuses() {
  return wxString::FromUTF8(pvx_test::built_file("PVX_COMPANION_REFUSES"));
}

class CompanionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = dir_.file("calls.log");
    setenv("PVX_FIXTURE_LOG", log_.c_str(), 1);
    wxVersionInfoEx program;
    program.name = "Plenavox";
    program.identifier = "pvx";
    wxVersionInfoEx editor;
    editor.name = "Editor";
    editor.identifier = "editor";
    versions_ = {program, editor};
  }
  void TearDown() override { unsetenv("PVX_FIXTURE_LOG"); }

  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    std::istringstream in(pvx_test::read_file(log_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  pvx_test::TempDir dir_;
  std::string log_;
  std::vector<wxVersionInfoEx> versions_;
};

TEST_F(CompanionTest, CompleteLibraryAddsItsToolsAfterProgramAndEditor) {
  std::unique_ptr<CompanionLibrary> library(
      LoadCompanionLibrary(CompleteLibrary(), wxLANGUAGE_ENGLISH_US, "/lang", versions_));
  ASSERT_TRUE(library);
  EXPECT_EQ(library->GetPath(), CompleteLibrary());
  ASSERT_EQ(versions_.size(), 4u);
  EXPECT_EQ(versions_[2].identifier, "alpha");
  EXPECT_EQ(versions_[2].versionText, "1.2.3");
  EXPECT_EQ(versions_[2].imageData.size(), 7u);  // header, two colours, four rows
  EXPECT_EQ(versions_[2].name, "Alpha tool");
  EXPECT_EQ(versions_[2].description, "A tool of the tests");
  EXPECT_EQ(versions_[2].copyright, "(none)");
  EXPECT_EQ(versions_[2].webAddress, "http://127.0.0.1/");
  EXPECT_EQ(versions_[2].micro, 3);
  EXPECT_TRUE(versions_[2].bitmap.IsOk());  // made from the XPM data
  EXPECT_FALSE(versions_[3].bitmap.IsOk());
  EXPECT_EQ(versions_[3].identifier, "Beta");
  EXPECT_TRUE(versions_[3].imageData.empty());
  EXPECT_EQ(versions_[3].micro, 4);

  // The open block carried the interface number, both entries and their ids.
  const std::vector<std::string> calls = Calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "open 1000 2 1 pvx/Plenavox editor/Editor");
  EXPECT_EQ(calls[1], "getinfo 0");
  EXPECT_EQ(calls[3], "getinfo 2");  // the answer 0 ends the list

  library->PrepareExit();
  library->Close();
  const std::vector<std::string> after = Calls();
  EXPECT_EQ(after[after.size() - 2], "prepareexit");
  EXPECT_EQ(after.back(), "close");
  EXPECT_FALSE(library->IsLoaded());
}

TEST_F(CompanionTest, LookupByNameStartsAtTheLibrarysTools) {
  std::unique_ptr<CompanionLibrary> library(
      LoadCompanionLibrary(CompleteLibrary(), 0, wxString(), versions_));
  ASSERT_TRUE(library);
  const struct {
    const char* name;
    int position;
  } cases[] = {
      {"alpha", 2}, {"ALPHA", 2}, {"beta", 3}, {"editor", -1}, {"pvx", -1}, {"gamma", -1}, {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(FindToolPosition(versions_, c.name), c.position) << c.name;
}

TEST_F(CompanionTest, RunPassesTheToolNumberAndTheCallbackPostsItsCommand) {
  std::unique_ptr<CompanionLibrary> library(
      LoadCompanionLibrary(CompleteLibrary(), 0, wxString(), versions_));
  ASSERT_TRUE(library);
  int posted = -1;
  const int first = wxXmlResource::GetXRCID("dlltool0");
  wxTheApp->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { posted = event.GetId(); });
  EXPECT_EQ(library->Run(1, true), nullptr);
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(Calls().back(), "run 1 0 1");
  // Tool 1 of the fixture asks for version-list position 3.
  EXPECT_EQ(posted, wxXmlResource::GetXRCID("dlltool3"));
  EXPECT_NE(posted, first);
}

TEST_F(CompanionTest, UnsuitableLibrariesAreNeverKept) {
  // Missing entry point: unloaded before open; refusing open: unloaded
  // without close; relative path or a missing file: nothing loads.
  const struct {
    wxString path;
    const char* firstCall;  // "" when the library must not be called at all
  } cases[] = {
      {LibraryMissingAnEntry(), ""},
      {LibraryThatRefuses(), "open 1000 2 1 pvx/Plenavox editor/Editor"},
      {"companion_fixture0.so", ""},
      {"/nonexistent/pvx64.so", ""},
  };
  for (const auto& c : cases) {
    pvx_test::write_file(log_, "");
    std::vector<wxVersionInfoEx> versions = versions_;
    std::unique_ptr<CompanionLibrary> library(
        LoadCompanionLibrary(c.path, 0, wxString(), versions));
    EXPECT_FALSE(library) << c.path.ToStdString();
    EXPECT_EQ(versions.size(), 2u) << c.path.ToStdString();
    const std::vector<std::string> calls = Calls();
    if (*c.firstCall) {
      ASSERT_EQ(calls.size(), 1u) << c.path.ToStdString();  // no getinfo, no close
      EXPECT_EQ(calls[0], c.firstCall);
    } else {
      EXPECT_TRUE(calls.empty()) << c.path.ToStdString();
    }
  }
  CompanionLibrary plain;
  EXPECT_FALSE(plain.Load(LibraryMissingAnEntry()));
  EXPECT_FALSE(plain.IsLoaded());
}

TEST(CompanionFields, TextsAreCutToFitTheirFieldWithTheNull) {
  char16_t field[100];
  CopyToField(field, 100, wxString(150, 'x'));
  EXPECT_EQ(field[99], 0);
  EXPECT_EQ(ReadField(field, 100), wxString(99, 'x'));
  // A character outside the basic plane is never cut in half.
  const wxString wide = wxString(98, 'a') + wxString::FromUTF8("\xF0\x9F\x98\x80");
  CopyToField(field, 100, wide);
  EXPECT_EQ(ReadField(field, 100), wxString(98, 'a'));
  // A field without a null ends at its end.
  for (char16_t& c : field) c = u'z';
  EXPECT_EQ(ReadField(field, 100), wxString(100, 'z'));
}

}  // namespace
