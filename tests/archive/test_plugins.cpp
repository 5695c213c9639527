// Loading packer, lister and content plug-ins from the plug-in folder: which
// libraries are taken, which are refused and unloaded, and what the loaded
// ones answer.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "archive/wcx_plugin.h"
#include "archive/wdx_plugin.h"
#include "archive/wlx_plugin.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_memory.h"
#include "platform/fsname.h"
#include "plugin_test_util.h"

using plugin_test::install;
using plugin_test::mapped;
using plugin_test::Messages;
using pvx_test::TempDir;

namespace {

std::wstring wide(const std::string& s) { return pvx_name_from_native(s.c_str()); }

TEST(PackerPlugins, LoadsCompletePluginsAndRefusesOneWithoutProcessFile) {
  TempDir dir;
  const std::string folder = dir.file("plugins");
  install(folder, "tpk_wide.wcx");
  install(folder, "tpk_ansi.wcx");
  install(folder, "tpk_broken.wcx");
  Messages messages;
  wcx_list* list = wcx_create_list(wide(folder).c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(wcx_plugin_count(list), 2u);
  EXPECT_TRUE(messages.any_with(L"tpk_broken.wcx", L"ProcessFile"));
  EXPECT_FALSE(mapped("tpk_broken.wcx"));

  // Slot order is the folder's name order.
  wcx_plugin* ansi = wcx_first_plugin(list);
  ASSERT_NE(ansi, nullptr);
  wcx_plugin* both = wcx_next_plugin(list, ansi);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(wcx_next_plugin(list, both), nullptr);
  EXPECT_EQ(wcx_plugin_file_name(ansi, false), L"tpk_ansi.wcx");
  EXPECT_EQ(wcx_plugin_file_name(both, true), wide(folder + "/tpk_wide.wcx"));

  // A plug-in with both sets of entry points is used through the wide ones.
  EXPECT_EQ(ansi->wide, 0u);
  EXPECT_EQ(both->wide, 1u);
  EXPECT_EQ(wcx_get_default_ext(ansi), L"tpk");
  EXPECT_EQ(wcx_get_default_ext(both), L"tpkw");
  wcx_set_default_ext(both, L"box");
  EXPECT_EQ(wcx_get_default_ext(both), L"box");
  EXPECT_TRUE(wcx_can_create(ansi));
  EXPECT_TRUE(wcx_has_options(both));

  EXPECT_TRUE(mapped("tpk_wide.wcx"));
  wcx_destroy_list(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_FALSE(mapped("tpk_wide.wcx"));
  EXPECT_FALSE(mapped("tpk_ansi.wcx"));
}

// Code that others could have replaced is never run.
TEST(PackerPlugins, RefusesFoldersAndLibrariesOthersMayWrite) {
  TempDir dir;
  const std::string folder = dir.file("plugins");
  install(folder, "tpk_wide.wcx");
  install(folder, "tpk_ansi.wcx", "", 0757);
  {
    Messages messages;
    wcx_list* list = wcx_create_list(wide(folder).c_str());
    EXPECT_EQ(wcx_plugin_count(list), 1u);
    EXPECT_TRUE(messages.any_with(L"tpk_ansi.wcx", L"others may write"));
    EXPECT_FALSE(mapped("tpk_ansi.wcx"));
    wcx_destroy_list(&list);
  }
  for (mode_t mode : {0775, 0777}) {
    chmod(folder.c_str(), mode);
    Messages messages;
    wcx_list* list = wcx_create_list(wide(folder).c_str());
    EXPECT_EQ(wcx_plugin_count(list), 0u) << std::oct << mode;
    EXPECT_TRUE(messages.any_with(wide(folder), L"others may write"));
    wcx_destroy_list(&list);
  }
  chmod(folder.c_str(), 0755);
  // A link in the folder is not followed to a library elsewhere.
  symlink((folder + "/tpk_wide.wcx").c_str(), (folder + "/linked.wcx").c_str());
  wcx_list* list = wcx_create_list(wide(folder).c_str());
  EXPECT_EQ(wcx_plugin_count(list), 1u);
  wcx_destroy_list(&list);
  // A library of another user (only root can make one here).
  if (geteuid() == 0) {
    ASSERT_EQ(chown((folder + "/tpk_wide.wcx").c_str(), 65534, 65534), 0);
    Messages messages;
    list = wcx_create_list(wide(folder).c_str());
    EXPECT_EQ(wcx_plugin_count(list), 0u);
    EXPECT_TRUE(messages.any_with(L"tpk_wide.wcx", L"another user"));
    wcx_destroy_list(&list);
  }
}

TEST(PackerPlugins, NoFolderGivesAnEmptyList) {
  TempDir dir;
  wcx_list* list = wcx_create_list(wide(dir.file("absent")).c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(wcx_first_plugin(list), nullptr);
  wcx_destroy_list(&list);
}

TEST(ContentPlugins, FormatsIntegerFloatAndTextFields) {
  TempDir dir;
  const std::string folder = dir.file("plugins");
  const std::string library = install(folder, "text_fields.wdx");
  // A library without the content entry points is refused.
  install(folder, "tpk_wide.wcx", "notcontent.wdx");
  Messages messages;
  wdx_list* list = wdx_create_list(wide(folder).c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(wdx_plugin_count(list), 1u);
  EXPECT_TRUE(messages.any_with(L"notcontent.wdx", L"ContentGetValue"));
  EXPECT_FALSE(mapped("notcontent.wdx"));

  const std::string text = dir.file("note.txt");
  pvx_test::write_file(text, "hello world!");
  EXPECT_EQ(wdx_content_text(list, wide(text).c_str(), false),
            L"Size: 12\nLetters: 0.833333\nWord: hello");
  EXPECT_EQ(wdx_content_text(list, wide(text).c_str(), true),
            L"Size: 12\nLetters: 0.833333\nWord: hello\n\n" + wide(library));
  // The probe (field 0) decides: no plug-in answers for this file.
  const std::string other = dir.file("note.bin");
  pvx_test::write_file(other, "hello");
  EXPECT_EQ(wdx_content_text(list, wide(other).c_str(), false), L"");
  // A path longer than the interface carries is not cut to another file's.
  EXPECT_EQ(wdx_content_text(
                list, (wide(dir.path()) + L"/" + std::wstring(300, L'x') + L".txt").c_str(), false),
            L"");
  // A plug-in whose field list never ends (in kinds not shown) does not hold
  // the window for good: the fields are read up to a sane count.
  setenv("PVX_TEST_ENDLESS_FIELDS", "1", 1);
  EXPECT_EQ(wdx_content_text(list, wide(text).c_str(), false),
            L"Size: 12\nLetters: 0.833333\nWord: hello");
  unsetenv("PVX_TEST_ENDLESS_FIELDS");
  wdx_destroy_list(&list);
}

struct Lister : ::testing::Test {
  TempDir dir;
  std::string folder = dir.file("plugins");
  std::string log = dir.file("lister.log");
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    setenv("PVX_TEST_LISTER_LOG", log.c_str(), 1);
  }
  void TearDown() override { unsetenv("PVX_TEST_LISTER_LOG"); }
};

TEST_F(Lister, TwentyFirstListerIsNotListedAndIsUnloaded) {
  for (int i = 0; i < 21; ++i) {
    char name[32];
    snprintf(name, sizeof name, "lister%02d.wlx", i);
    install(folder, "label_lister.wlx", name);
  }
  Messages messages;
  wlx_list* list = wlx_create_list(wide(folder).c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(wlx_plugin_count(list), 20u);
  EXPECT_TRUE(messages.any_with(L"lister20.wlx", L"no room"));
  EXPECT_TRUE(mapped("lister19.wlx"));
  EXPECT_FALSE(mapped("lister20.wlx"));
  wlx_destroy_list(&list);
  EXPECT_FALSE(mapped("lister00.wlx"));
}

TEST_F(Lister, WindowIsMadeInTheHostAndMovedIntoAViewer) {
  install(folder, "label_lister.wlx");
  install(folder, "tpk_wide.wcx", "nolistload.wlx");
  Messages messages;
  wlx_list* list = wlx_create_list(wide(folder).c_str());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(wlx_plugin_count(list), 1u);
  EXPECT_TRUE(messages.any_with(L"nolistload.wlx", L"ListLoad"));
  wlx_plugin* plugin = wlx_first_plugin(list);
  EXPECT_EQ(wlx_plugin_name(plugin), L"label_lister.wlx");

  const std::string refused = dir.file("plain.txt");
  pvx_test::write_file(refused, "nothing to see\n");
  EXPECT_EQ(wlx_open_window(plugin, wide(refused).c_str()), nullptr);

  const std::string shown = dir.file("shown.txt");
  pvx_test::write_file(shown, "show me\n");
  wlx_window* window = wlx_open_window(plugin, wide(shown).c_str());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(wlx_window_file(window), wide(shown));
  GtkWidget* widget = GTK_WIDGET(window->window);
  GtkWidget* host = GTK_WIDGET(wlx_host_window(list));
  EXPECT_EQ(gtk_widget_get_toplevel(widget), host);

  GtkWidget* viewer = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(viewer), box);
  gtk_window_set_default_size(GTK_WINDOW(viewer), 300, 200);
  gtk_widget_show_all(viewer);
  wlx_show_window(window, true, box);
  EXPECT_EQ(gtk_widget_get_parent(widget), box);
  EXPECT_TRUE(gtk_widget_get_visible(widget));
  wlx_move_window(window, 120, 80);
  int width = 0, height = 0;
  gtk_widget_get_size_request(widget, &width, &height);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(height, 80);
  wlx_show_window(window, false, nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(widget));

  wlx_close_window(&window);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(pvx_test::read_file(log), "close file-present\n");
  gtk_widget_destroy(viewer);
  wlx_destroy_list(&list);
}

// The plug-ins unloaded while a window of one is still open (the options
// changed under an open viewer): the library stays until that window is
// closed through it, then goes.
TEST_F(Lister, AListGivenUpWithAnOpenWindowUnloadsWhenItCloses) {
  install(folder, "label_lister.wlx");
  wlx_list* list = wlx_create_list(wide(folder).c_str());
  ASSERT_NE(list, nullptr);
  const std::string shown = dir.file("shown.txt");
  pvx_test::write_file(shown, "show me\n");
  wlx_window* window = wlx_open_window(wlx_first_plugin(list), wide(shown).c_str());
  ASSERT_NE(window, nullptr);
  wlx_destroy_list(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_TRUE(mapped("label_lister.wlx"));
  wlx_close_window(&window);
  EXPECT_EQ(pvx_test::read_file(log), "close file-present\n");
  EXPECT_FALSE(mapped("label_lister.wlx"));
}

// A file of another file system is shown from a copy on the disk, which
// stays as long as the window (the plug-in may read it again at any time).
TEST_F(Lister, CopyOfAFileInsideAnotherFileSystemLivesUntilTheWindowCloses) {
  install(folder, "label_lister.wlx");
  wlx_list* list = wlx_create_list(wide(folder).c_str());
  ASSERT_NE(list, nullptr);
  vfs_context* context = vfs_context_create(dir.wfile("scratch").c_str());
  ASSERT_NE(context, nullptr);
  vfs_fs* memory = vfs_memory_open(context, nullptr, L"MEM", 0, nullptr);
  ASSERT_NE(memory, nullptr);
  const char data[] = "show the member\n";
  vfs_file* member = vfs_memory_add_buffer(memory, L"member.txt", data, sizeof data - 1);
  ASSERT_NE(member, nullptr);
  wlx_window* window = wlx_find_plugin_for_file(wlx_first_plugin(list), member);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(pvx_test::read_tree(dir.file("scratch/wlx")).size(), 1u);
  uint64_t position = 1;
  member->ops->tell(member, &position);
  EXPECT_EQ(position, 0u);
  wlx_close_window(&window);
  EXPECT_EQ(pvx_test::read_file(log), "close file-present\n");
  EXPECT_EQ(pvx_test::read_tree(dir.file("scratch/wlx")).size(), 0u);
  member->ops->close(&member);
  vfs_memory_release(&memory);
  vfs_context_destroy(&context);
  wlx_destroy_list(&list);
}

}  // namespace
