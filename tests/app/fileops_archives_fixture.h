// A disk pane and a pane inside an archive, with the keys a user presses to
// go into an archive and start an operation on one of its members.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "filesystem/vfs_archive.h"
#include "fileops_fixture.h"

namespace fileops_test {

class FileOpsArchivesTest : public FileOpsTest {
 protected:
  static void SetUpTestSuite() {
    FileOpsTest::SetUpTestSuite();
    // An installer package is a compound file too: its driver is offered
    // the file first, as in the program's own order.
    for (int row : {VFS_ROW_ISO, VFS_ROW_CAB, VFS_ROW_ARJ, VFS_ROW_DSK, VFS_ROW_RAR, VFS_ROW_MSI,
                    VFS_ROW_WINSS})
      EnableDriver(g_vfsDrivers[row].type);
  }

  // Enter on the entry of the active pane: into the archive or folder.
  void Enter(const std::string& name) {
    ASSERT_TRUE(pane_->SelectItemByName(wxString::FromUTF8(name))) << name;
    const wxString before = pane_->GetDirectoryPath();
    Key(WXK_RETURN);
    // Entering a big archive on a loaded machine under the sanitizers takes
    // seconds: the bound only stops a test that would hang.
    ASSERT_TRUE(pvx_test::PumpUntil([&] { return pane_->GetDirectoryPath() != before; }, 60000))
        << name;
  }

  // Enters the archive and the folders inside it, one Enter each.
  void EnterAll(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      Enter(name);
      if (HasFatalFailure()) return;
    }
  }

  // Starts the key's operation on the entry under the cursor of the active
  // pane and confirms the dialog; the further dialogs get the actions.
  int Run(int key, const std::string& name, std::vector<DialogDriver::Action> then = {}) {
    pane_->SetAllMarks(false);
    EXPECT_TRUE(pane_->SelectItemByName(wxString::FromUTF8(name))) << name;
    DialogDriver driver;
    driver.Then(Confirm());
    for (auto& action : then) driver.Then(action);
    Key(key);
    pvx_test::PumpUntil([&] { return driver.shown == static_cast<int>(then.size()) + 1; }, 20000);
    Pump();
    return driver.shown;
  }

  // The member names of an archive as its tool lists them.
  std::vector<std::string> Members(const std::string& command) {
    auto [status, output] = RunTool(command);
    EXPECT_EQ(status, 0) << output;
    std::vector<std::string> names;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) names.push_back(line);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<std::wstring> Rows(CPane* pane) {
    std::vector<std::wstring> rows;
    for (long row = 0; row < pane->GetRowCount(); ++row)
      rows.push_back(pane->GetFullList()->OnGetItemText(row, 0).ToStdWstring());
    return rows;
  }
};

}  // namespace fileops_test
