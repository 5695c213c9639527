// The facts of the system information, read from the system: the processor
// and firmware texts from fixture files, the available memory, the
// environment's lines (the first "=" a tab), and the whole list compared
// with /proc/cpuinfo, the host name and the environment of this process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <wx/utils.h>

#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"
#include "tools/systemfacts.h"

PVX_WX_TEST_APP();

namespace {

TEST(SystemFacts, ProcessorFirmwareAndMemoryFromTheirFiles) {
  struct Case {
    const char* cpuinfo;
    const char* expected;
  };
  const Case cases[] = {
      {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Some CPU\ncpu MHz\t\t: "
       "2399.6\n\nprocessor\t: 1\nvendor_id\t: Other\n",
       "GenuineIntel ~2400 MHz"},
      {"processor\t: 0\nmodel name\t: ARMv8 Processor\n", "ARMv8 Processor ~0 MHz"},
      {"", " ~0 MHz"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeProcessor(c.cpuinfo), c.expected) << c.cpuinfo;

  pvx_test::TempDir dmi;
  EXPECT_EQ(DescribeFirmware(dmi.path()), "");  // unreadable: empty, as in a container
  pvx_test::write_file(dmi.file("bios_version"), "1.16.2-debian\n");
  EXPECT_EQ(DescribeFirmware(dmi.path()), "1.16.2-debian");
  pvx_test::write_file(dmi.file("bios_vendor"), "SeaBIOS\n");
  EXPECT_EQ(DescribeFirmware(dmi.path()), "SeaBIOS - 1.16.2-debian");

  EXPECT_EQ(ReadAvailableMemory("MemTotal: 100 kB\nMemFree:  10 kB\nMemAvailable:   50 kB\n"),
            50 * 1024);
  EXPECT_EQ(ReadAvailableMemory("MemTotal: 100 kB\nMemFree:  10 kB\n"), 10 * 1024);
  EXPECT_EQ(ReadAvailableMemory("nothing"), -1);
}

TEST(SystemFacts, EnvironmentLinesSplitAtTheFirstEquals) {
  wxArrayString variables;
  for (const char* v : {"HOME=/home/a", "=C:=C:\\dir", "NOEQUALS", "A=b=c"}) variables.Add(v);
  const wxArrayString lines = GatherEnvironmentLines(variables);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "HOME\t/home/a");
  EXPECT_EQ(lines[1], "\tC:=C:\\dir");
  EXPECT_EQ(lines[2], "NOEQUALS");
  EXPECT_EQ(lines[3], "A\tb=c");
  // The own environment holds what this process was given.
  setenv("PVX_FACTS_PROBE", "x=y", 1);
  EXPECT_NE(ReadOwnEnvironment().Index("PVX_FACTS_PROBE=x=y"), wxNOT_FOUND);
  unsetenv("PVX_FACTS_PROBE");
}

// The value of the row with the label; "?" when there is no such row.
wxString Row(const wxArrayString& lines, const wxString& label) {
  for (const wxString& line : lines)
    if (line.BeforeFirst('\t') == label + ":") return line.AfterFirst('\t');
  return "?";
}

TEST(SystemFacts, TheListAgreesWithTheSystem) {
  setenv("WXWIN", "/opt/wx-probe", 1);
  wxArrayString lines = GatherSystemInfoLines();
  const std::string cpuinfo = pvx_test::read_file("/proc/cpuinfo");
  EXPECT_EQ(Row(lines, "CPU"), DescribeProcessor(wxString::FromUTF8(cpuinfo)));
  const size_t vendor = cpuinfo.find("vendor_id");
  if (vendor != std::string::npos) {
    const std::string name =
        cpuinfo.substr(cpuinfo.find(": ", vendor) + 2,
                       cpuinfo.find('\n', vendor) - cpuinfo.find(": ", vendor) - 2);
    EXPECT_TRUE(Row(lines, "CPU").StartsWith(name)) << Row(lines, "CPU");
  }
  char host[256] = "";
  gethostname(host, sizeof host);
  EXPECT_EQ(Row(lines, "Computer name"), wxString::FromUTF8(host).BeforeFirst('.'));
  EXPECT_EQ(Row(lines, "CPU count"), wxString::Format("%ld", sysconf(_SC_NPROCESSORS_ONLN)));
  const std::string kernel = pvx_test::command_output("uname -r");
  EXPECT_TRUE(
      Row(lines, "Operating System").StartsWith("Linux " + kernel.substr(0, kernel.find('\n'))))
      << Row(lines, "Operating System");
  EXPECT_TRUE(Row(lines, "GTK").StartsWith("3.")) << Row(lines, "GTK");
  EXPECT_EQ(Row(lines, "Name"), wxGetUserId());
  EXPECT_EQ(Row(lines, "Home dir"), wxGetUserHome());
  EXPECT_EQ(Row(lines, "WXWIN"), "/opt/wx-probe");
  EXPECT_EQ(Row(lines, "Current dir"), wxGetCwd());
  EXPECT_EQ(Row(lines, "wxLog"), "Enabled");
  // The two headings fill one column; an empty row stands between the groups.
  EXPECT_EQ(lines[0], "Computer:");
  const int user = lines.Index("User:");
  ASSERT_NE(user, wxNOT_FOUND);
  EXPECT_EQ(lines[user - 1], "");
  // WXWIN is listed only when it is set.
  unsetenv("WXWIN");
  EXPECT_EQ(Row(GatherSystemInfoLines(), "WXWIN"), "?");
  const wxString address = FindLocalIPAddress();
  EXPECT_FALSE(address.StartsWith("127.")) << address;
  EXPECT_EQ(Row(lines, "IP address"), address.empty() ? wxString("?") : address);
}

}  // namespace
