// The pane file record cache: kind detection once per record, executable
// information of disk files, type texts.
#include "panes/fileitem.h"

#include <gtest/gtest.h>

#include <cwchar>

#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_kind.h"
#include "core/fsclasses.h"
#include "platform/pe_fixture.h"

namespace {

// Checks that FileItem works out costly facts about a file once and then keeps them in the record.
// The fixture opens a temporary folder as the current file system, and record() builds a
// PaneFileRecord from a real stat of a file there. The tests then ask twice, or look at what was
// stored, and compare the kept file pointer, the flags in the record or this counter of type
// lookups.
int g_lookups = 0;
wxString counting_description(bool is_dir, const wxString&, bool) {
  ++g_lookups;
  // The text is 84 characters long, five more than the 79 GetTypeText is expected to return, so
  // the cut is tested too.
  return is_dir ? wxString("Folder") : wxString(79 + 5, 'T');
}

class FileItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The context is set before the folder is opened, and TearDown closes the folder before
    // destroying the context.
    context_ = vfs_context_create(dir_.wfile("scratch").c_str());
    SetFileSystemContext(context_);
    SetFileTypeDescriptionFn(counting_description);
    pvx_test::write_file(dir_.file("app.exe"), pvx_test::make_executable(pvx_test::PeFixture()));
    pvx_test::write_file(dir_.file("empty.exe"), "");
    ASSERT_TRUE(folder_.OpenUserPath(dir_.wpath(), nullptr, false));
    g_lookups = 0;
  }
  void TearDown() override {
    folder_.Close();
    SetFileTypeDescriptionFn(nullptr);
    SetFileSystemContext(nullptr);
    vfs_context_destroy(&context_);
  }
  PaneFileRecord record(const wchar_t* name) {
    PaneFileRecord r;
    FileItem::Init(&r);
    EXPECT_EQ(folder_.GetFs()->type->stat(folder_.GetFs(), (dir_.wpath() + L"/" + name).c_str(),
                                          &r.entry),
              0);
    wcscpy(r.entry.name, name);
    return r;
  }

  pvx_test::TempDir dir_;
  vfs_context* context_ = nullptr;
  COVFileSystem folder_;
};

TEST_F(FileItemTest, KindIsDetectedOnceAndTheFileKept) {
  PaneFileRecord r = record(L"app.exe");
  EXPECT_FALSE(FileItem::IsArchive(&r, &folder_, false));  // fresh: -2
  EXPECT_EQ(r.file_kind, FILE_KIND_UNKNOWN);
  // The first real question opens the file and leaves it in local_file. The same pointer after a
  // second call shows that it was not opened again.
  EXPECT_EQ(FileItem::GetFileKind(&r, &folder_), VFS_KIND_EXECUTABLE);
  vfs_file* kept = r.local_file;
  ASSERT_TRUE(kept);
  EXPECT_EQ(FileItem::GetFileKind(&r, &folder_), VFS_KIND_EXECUTABLE);
  EXPECT_EQ(r.local_file, kept);
  EXPECT_FALSE(FileItem::IsArchive(&r, &folder_, true));
  FileItem::Reset(&r);
  EXPECT_EQ(r.local_file, nullptr);
  PaneFileRecord missing;
  FileItem::Init(&missing);
  wcscpy(missing.entry.name, L"gone");
  missing.entry.st.mode = VFS_MODE_REG;
  // The entry claims to be a regular file, but none exists on disk. The failed open is noted in
  // the record as kind -1.
  EXPECT_FALSE(FileItem::OpenLocal(&missing, &folder_, true));
  EXPECT_EQ(missing.file_kind, -1);
}

TEST_F(FileItemTest, ExecutableInformationOnce) {
  PaneFileRecord r = record(L"app.exe");
  EXPECT_STREQ(FileItem::GetVersionText(&r, &folder_), L"5.1.2600.0");
  EXPECT_EQ(FileItem::GetLinkTime(&r, &folder_), 0x5F000000);
  PaneFileRecord e = record(L"empty.exe");
  EXPECT_STREQ(FileItem::GetVersionText(&e, &folder_), L"");
  EXPECT_EQ(FileItem::GetLinkTime(&e, &folder_), -1);
  // An empty file has neither version nor link time, yet the record is still marked as read, so a
  // failure counts as an answer too.
  EXPECT_TRUE(e.exe_info_read);
}

TEST_F(FileItemTest, TypeTexts) {
  PaneFileRecord up;
  FileItem::Init(&up);
  wcscpy(up.entry.name, L"..");
  up.entry.st.mode = VFS_MODE_DIR;
  EXPECT_TRUE(FileItem::GetTypeText(&up, &folder_).empty());
  // The parent entry gets its empty text without asking the description function at all.
  EXPECT_EQ(g_lookups, 0);
  PaneFileRecord r = record(L"app.exe");
  EXPECT_EQ(FileItem::GetTypeText(&r, &folder_).length(), 79u);
  FileItem::GetTypeText(&r, &folder_);
  EXPECT_EQ(g_lookups, 1);
  FileItem::Reset(&r);
}

}  // namespace
