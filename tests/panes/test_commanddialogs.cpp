// The folder listing's command line: its switches follow the dialog's boxes.
#include <gtest/gtest.h>

#include "panes/commanddialogs.h"

namespace {

// The listing command's switches follow the boxes; what the user typed
// elsewhere stays, and a quoted folder name that reads like a switch is
// left alone.
TEST(ListingSwitches, FollowTheBoxesAndLeaveTheRestAsTyped) {
  const struct {
    const char* command;
    bool recursive, files;
    const char* expected;
  } cases[] = {
      {"find /a -ls", true, true, "find /a -ls"},
      {"find /a -exec ls -ld {} +", false, false, "find /a -maxdepth 1 -type d -exec ls -ld {} +"},
      {"find /a -ls", false, true, "find /a -maxdepth 1 -ls"},
      {"find /a -ls", true, false, "find /a -type d -ls"},
      {"find /a -ls", false, false, "find /a -maxdepth 1 -type d -ls"},
      {"find /a -maxdepth 1 -type d -ls", true, true, "find /a -ls"},
      {"find /a -type d -maxdepth 1 -ls", false, true, "find /a -maxdepth 1 -ls"},
      {"find /a -ls  ", true, false, "find /a -type d -ls"},
      // The user's own tests and actions stay, after the switches, which
      // must come before any action to leave the files out.
      {"find /a -name '*.txt' -ls", false, true, "find /a -maxdepth 1 -name '*.txt' -ls"},
      {"find /a /b -print", true, false, "find /a /b -type d -print"},
      {"find /a ( -name x ) -ls", true, false, "find /a -type d ( -name x ) -ls"},
      {"find /a", false, false, "find /a -maxdepth 1 -type d"},
      // Quoted words are names, never switches.
      {"find 'x -type d -maxdepth 1 -ls' -ls", true, true, "find 'x -type d -maxdepth 1 -ls' -ls"},
      {"find \"y -type\" d -ls", true, true, "find \"y -type\" d -ls"},
      {"find z\\ -type d -ls", true, true, "find z\\ -type d -ls"},
      {"find 'it'\\''s' -maxdepth 1 -ls", true, false, "find 'it'\\''s' -type d -ls"},
      {"", true, true, ""},
      {"", false, false, " -maxdepth 1 -type d"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SyncListingSwitches(c.command, c.recursive, c.files), c.expected)
        << c.command << " recursive " << c.recursive << " files " << c.files;
}

}  // namespace
