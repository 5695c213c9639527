// The program's other ends: an injected failure of a start-up step stops
// start-up before any exit step; SIGTERM saves and ends; two instances keep
// to their own temporary folders; the timed start (the user's own start,
// start-up status window included) ends at its first idle moment.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <string>

#include "startup_program.h"

namespace {

using namespace pvx_startup_test;

class StartupExitsTest : public StartupTest {};

TEST_F(StartupExitsTest, FailingStepStopsStartUpWithoutExitSteps) {
  for (const char* step : {"OnInit_Temp", "OnInit_XRC", "&wxOrviskModule::OnInit_Done"}) {
    pvx_test::TempDir root;
    Program program(root);
    program.WriteSettings();
    program.env()["PVX_TEST_FAIL_STEP"] = step;
    Child child = program.Start({});
    EXPECT_FALSE(child.ReadUntil("report-begin")) << step;
    EXPECT_NE(child.Finish(), 0) << step;
    // No exit step ran: no exit mark was written, and a temporary folder
    // made before the failure is left where it is.
    const std::string trace = pvx_test::read_file(program.trace());
    EXPECT_EQ(trace.find("exit"), std::string::npos) << step << ": " << trace;
    if (std::string(step) != "OnInit_Temp") {
      EXPECT_EQ(program.TempFolders().size(), 1u) << step;
      // The next start removes what the ended run left, and its own at exit.
      program.env().erase("PVX_TEST_FAIL_STEP");
      Child next = program.Start({});
      EXPECT_TRUE(next.ReadUntil("report-end")) << step << ": " << next.text;
      EXPECT_EQ(next.Finish(), 0) << step;
      EXPECT_TRUE(program.TempFolders().empty()) << step;
    }
  }
}

// The start-up status window is the first top-level window while the steps
// run; the first idle moment must still be the main window's.
TEST_F(StartupExitsTest, TimedStartShowsTheStatusWindowAndEndsAtTheFirstIdleMoment) {
  pvx_test::TempDir root;
  Program program(root);
  program.WriteSettings();
  program.env()["PVX_TEST_REPORT"] = "exit";
  Child child = program.Start({});
  EXPECT_EQ(child.Finish(), 0) << child.text;
  EXPECT_EQ(child.text.find("report-begin"), std::string::npos) << child.text;
  EXPECT_EQ(pvx_test::read_file(program.trace()), "dtor2");
  EXPECT_TRUE(program.TempFolders().empty());
}

TEST_F(StartupExitsTest, TerminationSignalSavesAndEndsWhileAnotherInstanceRuns) {
  pvx_test::TempDir root;
  Program program(root);
  program.WriteSettings();
  program.env()["PVX_TEST_REPORT"] = "stay";
  Child first = program.Start({"--sdi"});
  ASSERT_TRUE(first.ReadUntil("report-end")) << first.text;
  ASSERT_EQ(program.TempFolders().size(), 1u);
  const std::string firstFolder = program.TempFolders()[0];

  // A second instance of the same user runs and ends; the first one's
  // folder is untouched.
  program.env()["PVX_TEST_REPORT"] = "1";
  Child second = program.Start({});
  ASSERT_TRUE(second.ReadUntil("report-end")) << second.text;
  EXPECT_EQ(second.Finish(), 0);
  ASSERT_EQ(program.TempFolders().size(), 1u);
  EXPECT_EQ(program.TempFolders()[0], firstFolder);

  std::remove(program.trace().c_str());
  // timeout passes the signal on to the program.
  kill(first.pid, SIGTERM);
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_EQ(pvx_test::read_file(program.trace()), "dtor2");
  EXPECT_TRUE(program.TempFolders().empty());
}

}  // namespace
