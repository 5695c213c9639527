// An installer package entered from a pane: Enter shows its streams, F5
// copies one to the other pane's folder with every byte. On its own because
// libmsi loses memory of its own on every package it opens, which only a
// whole-stack leak check tells from ours.
#include <string>

#include "fileops_archives_fixture.h"
#include "filesystem/fs_test_util.h"

PVX_WX_TEST_APP();

using namespace fileops_test;

namespace {

class FileOpsMsiTest : public FileOpsArchivesTest {};

TEST_F(FileOpsMsiTest, F5CopiesAStreamOutOfAnInstallerPackage) {
  ASSERT_TRUE(pvx_test::have_tool("wixl"));
  const std::string src = dir_.file("src");
  mkdir(src.c_str(), 0755);
  std::string blob(20000, '\0');
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  pvx_test::write_file(src + "/data.bin", blob);
  pvx_test::write_file(src + "/hello.txt", "hello from msi\n");
  const std::string wxs = pvx_test::source_path("tests/archive/fixtures/msi/streams.wxs");
  const pvx_test::RunResult made = pvx_test::run_in(
      src, "wixl -o " + pvx_test::shell_quote(L("p.msi")) + " " + pvx_test::shell_quote(wxs));
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  Open();
  Focus(pane_);
  Enter("p.msi");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Run(WXK_F5, "Binary.Blob"), 1);
  EXPECT_TRUE(pvx_test::read_file(R("Binary.Blob")) == blob);
  EXPECT_EQ(ReadTree(right_).size(), 1u);
}

}  // namespace
