// The eject walk over device trees of the test's own (no real device is ever
// ejected): a stick whose partition is not removable but whose drive is, a
// device that is in use, a device with a fault, no match; the text matching
// and the device lookup from a recorded mount table.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/eject.h"
#include "helpers/volumes.h"

namespace {

// Runs the eject walk on device trees held in memory, so that the chosen device, the codes and the
// printed messages can be compared with literals. FakeNode nests the nodes, and FakeTree serves
// them level by level through the handle in each node and records every eject request. Eject runs
// the walk and captures what it prints. The last test joins the lookup of a mounted device with
// the walk by replacing the tree factory.
struct FakeNode {
  DeviceNode node;
  std::vector<FakeNode> children;
};

FakeNode Node(const char* id, const char* name, bool removable, std::vector<FakeNode> children = {},
              int problem = 0) {
  FakeNode n;
  n.node.id = id;
  n.node.friendlyName = name;
  n.node.removable = removable;
  n.node.problem = problem;
  n.children = std::move(children);
  return n;
}

class FakeTree : public CDeviceTree {
 public:
  // Linking comes after the move because the handles are addresses of elements inside top_. Adding
  // nodes later could move the elements and leave the handles dangling.
  explicit FakeTree(std::vector<FakeNode> top) : top_(std::move(top)) { Link(top_); }
  // A null parent asks for the top level. The nodes are returned as copies, but each copy keeps
  // its handle, so the caller can pass it back to go one level deeper.
  std::vector<DeviceNode> GetChildren(const DeviceNode* parent) override {
    const std::vector<FakeNode>* level = &top_;
    if (parent) level = &static_cast<const FakeNode*>(parent->handle)->children;
    std::vector<DeviceNode> out;
    for (const FakeNode& n : *level) out.push_back(n.node);
    return out;
  }
  int RequestEject(const DeviceNode& node, int* veto) override {
    // Recorded before the answer is chosen, so refused requests are listed too.
    ejected.push_back(node.id);
    if (answer == EJECT_REQUEST_VETOED) *veto = EJECT_VETO_IN_USE;
    return answer;
  }
  std::vector<wxString> ejected;
  int answer = EJECT_REQUEST_OK;

 private:
  static void Link(std::vector<FakeNode>& level) {
    // The loop needs a reference: with a copy, the handle would point at the loop variable.
    for (FakeNode& n : level) {
      n.node.handle = &n;
      Link(n.children);
    }
  }
  std::vector<FakeNode> top_;
};

// The order matters for patterns with a star: "/dev/SD*" meets the internal disk first.
std::vector<FakeNode> Machine() {
  return {Node("/dev/sda", "Internal disk", false, {Node("/dev/sda1", "System", false)}),
          Node("/dev/sdb", "USB Stick", true,
               {Node("/dev/sdb1", "STICK", false), Node("/dev/sdb2", "", false)}),
          Node("/dev/sdc", "Broken reader", true, {Node("/dev/sdc1", "", false)}, 22),
          Node("/dev/loop0", "image.iso", true)};
}

struct Outcome {
  int result;
  int count;
  int code;
  std::string output;
};

Outcome Eject(FakeTree& tree, const char* pattern, bool byName = false) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  // Zeroed, so the code reads 0 when the walk sets none.
  Outcome o{};
  o.result = EjectMatchingDevice(tree, pattern, byName, &o.count, &o.code, out);
  // The buffer of open_memstream is complete only after a flush or close, so the stream is closed
  // before text is read. The caller then has to free it.
  fclose(out);
  o.output = text ? text : "";
  free(text);
  return o;
}

TEST(EjectMatchingDevice, ChoosesTheNearestRemovableDevice) {
  struct Case {
    const char* pattern;
    bool byName;
    int result;
    const char* ejected;  // null: none
    int code;
    const char* output;
  } cases[] = {
      // The partition is not removable: its stick is ejected.
      {"/dev/sdb2", false, EJECT_DONE, "/dev/sdb", 0, "Ejecting 'USB Stick' [/dev/sdb]...ok.\n"},
      {"/dev/loop0", false, EJECT_DONE, "/dev/loop0", 0,
       "Ejecting 'image.iso' [/dev/loop0]...ok.\n"},
      {"stick", true, EJECT_DONE, "/dev/sdb", 0, "Ejecting 'USB Stick' [/dev/sdb]...ok.\n"},
      {"/dev/sda1", false, EJECT_NOT_REMOVABLE, nullptr, 0,
       "Device 'System' [/dev/sda1] not removable!\n"},
      {"/dev/sdc1", false, EJECT_PROBLEM, nullptr, 22, ""},
      {"/dev/sdz", false, EJECT_NOT_FOUND, nullptr, 0, ""},
      {"/dev/SD*", false, EJECT_NOT_REMOVABLE, nullptr, 0,
       "Device 'Internal disk' [/dev/sda] not removable!\n"},
  };
  for (const Case& c : cases) {
    // Each row gets a new tree, because the list of ejected devices keeps growing within one.
    FakeTree tree(Machine());
    const Outcome o = Eject(tree, c.pattern, c.byName);
    EXPECT_EQ(o.result, c.result) << c.pattern;
    EXPECT_EQ(o.code, c.code) << c.pattern;
    EXPECT_EQ(o.output, c.output) << c.pattern;
    // A match counts even if nothing is ejected. The count stays at 1 for "/dev/SD*", so the walk
    // ends at the first match and does not go on to the stick.
    EXPECT_EQ(o.count, c.result == EJECT_NOT_FOUND ? 0 : 1) << c.pattern;
    if (c.ejected) {
      ASSERT_EQ(tree.ejected.size(), 1u) << c.pattern;
      EXPECT_EQ(tree.ejected[0], c.ejected);
    } else {
      EXPECT_TRUE(tree.ejected.empty()) << c.pattern;
    }
  }
}

TEST(EjectMatchingDevice, RefusalsAndListing) {
  FakeTree busy(Machine());
  busy.answer = EJECT_REQUEST_VETOED;
  Outcome o = Eject(busy, "/dev/sdb1");
  EXPECT_EQ(o.result, EJECT_VETOED);
  EXPECT_EQ(o.code, EJECT_VETO_IN_USE);
  EXPECT_EQ(o.output, "Ejecting 'USB Stick' [/dev/sdb]...FAILED (23,6)\n");

  FakeTree failing(Machine());
  failing.answer = EJECT_REQUEST_FAILED;
  o = Eject(failing, "/dev/sdb1");
  EXPECT_EQ(o.result, EJECT_REQUEST_FAILED_RESULT);
  // After a plain failure the code is the request's own answer, while after a veto it is the veto
  // reason.
  EXPECT_EQ(o.code, EJECT_REQUEST_FAILED);

  // Without a pattern the removable devices are listed and nothing ejected.
  FakeTree list(Machine());
  // The listing includes the reader with the fault, and it leaves out nodes that are not
  // removable, such as the stick's partitions.
  o = Eject(list, "");
  EXPECT_EQ(o.result, EJECT_DONE);
  EXPECT_EQ(o.output,
            "'USB Stick' '/dev/sdb' [REMOVEABLE]\n'Broken reader' '/dev/sdc' [REMOVEABLE]\n"
            "'image.iso' '/dev/loop0' [REMOVEABLE]\n");
  EXPECT_TRUE(list.ejected.empty());
}

TEST(MatchDeviceText, UpperCaseAndStar) {
  EXPECT_TRUE(MatchDeviceText("USBSTOR\\DISK&VEN_X", "usbstor\\*"));
  // Without a star the whole text has to match, so a mere beginning is not enough.
  EXPECT_FALSE(MatchDeviceText("USBSTOR\\DISK", "USBSTOR"));
  EXPECT_FALSE(MatchDeviceText("USB", "USBSTOR"));
  EXPECT_TRUE(MatchDeviceText("/dev/sdb", "/DEV/SDB"));
  EXPECT_TRUE(MatchDeviceText("anything", "*"));
  EXPECT_TRUE(MatchDeviceText("", ""));
}

// Mount tables write a blank in a path as \040, so the lookup has to decode it before comparing.
const char kMountInfo[] =
    "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
    "40 22 8:17 / /media/me/MY\\040STICK rw - vfat /dev/sdb1 rw\n"
    "41 22 0:44 / /mnt/share rw - cifs //server/share rw\n";

TEST(GetDeviceIdForDrive, FromTheMountTable) {
  struct Case {
    const char* root;
    bool found;
    const char* id;
  } cases[] = {
      {"/media/me/MY STICK", true, "/dev/sdb1"},
      {"/media/me/MY STICK/", true, "/dev/sdb1"},
      {"/", true, "/dev/sda1"},
      {"/mnt/share", false, ""},
      {"/media/me", false, ""},
  };
  for (const Case& c : cases) {
    // Preset to show that a failed lookup empties the id. "/media/me" fails because it is only a
    // parent folder, not a mount point itself.
    wxString id = "old";
    EXPECT_EQ(GetDeviceIdForDriveFrom(kMountInfo, c.root, id), c.found) << c.root;
    EXPECT_EQ(id, c.id) << c.root;
  }
}

// Globals, because the factory lambda captures nothing.
int g_treesMade = 0;
wxString g_deviceOfRoot;

TEST(EjectDrive, LooksUpTheDeviceThenEjectsThroughTheTree) {
  SetDeviceTreeFactory([]() -> std::unique_ptr<CDeviceTree> {
    ++g_treesMade;
    return std::unique_ptr<CDeviceTree>(new FakeTree(
        {Node("/dev/stick", "Stick", true, {Node(g_deviceOfRoot.utf8_str(), "", false)})}));
  });
  // A folder that is no mount fails before any tree is made.
  EXPECT_FALSE(EjectDrive("/no/such/mount"));
  EXPECT_EQ(g_treesMade, 0);
  // A mount of this machine with a device behind it, under a fake stick.
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  wxString root;
  for (const MountEntry& entry : ParseMountInfo(text.str()))
    if (entry.source.StartsWith("/dev/")) {
      root = entry.mountPoint;
      // Set before EjectDrive runs, since the factory builds the stick's partition from it.
      g_deviceOfRoot = entry.source;
      break;
    }
  // A machine without a /dev mount, such as some containers, skips this part.
  if (!root.empty()) {
    EXPECT_TRUE(EjectDrive(root));
    EXPECT_EQ(g_treesMade, 1);
  }
  // Removes the fake factory so that it does not serve later tests in the same process.
  SetDeviceTreeFactory(nullptr);
}

}  // namespace
