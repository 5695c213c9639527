// The extractor program that every self-extracting file starts with. It
// reads the settings block and the zip appended to its own file, asks for
// the target folder in a small window (unless built without one) and
// extracts. The optional command runs only when the user agrees, so a file
// run without a window never runs it.
//
//   <program> [--target FOLDER]
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/sfx_block.h"
#include "archive/sfxstub/sfx_extract.h"

namespace {

std::string expand_home(const std::string& path) {
  if (path == "~" || path.rfind("~/", 0) == 0) {
    const char* home = g_get_home_dir();
    return std::string(home ? home : "") + path.substr(1);
  }
  return path;
}

void print_problems(const sfx_result& r) {
  for (const std::string& p : r.problems) std::fprintf(stderr, "%s\n", p.c_str());
}

// ---- without a window ---------------------------------------------------

int run_quiet(int fd, const sfx_layout& layout, std::string target) {
  if (target.empty()) {
    std::string temp = std::string(g_get_tmp_dir()) + "/pvx-sfx-XXXXXX";
    if (!mkdtemp(&temp[0])) {
      std::perror("temporary folder");
      return 1;
    }
    target = temp;
  }
  const sfx_result r = sfx_extract(fd, layout, target, nullptr, nullptr);
  std::printf("%d extracted to %s\n", r.extracted, target.c_str());
  print_problems(r);
  if (!layout.settings.exec.empty())
    std::printf("The command \"%s\" was not run: no one was asked.\n", layout.settings.exec.c_str());
  return r.ok() ? 0 : 1;
}

// ---- the window -----------------------------------------------------------

struct Window {
  int fd;
  sfx_layout layout;
  GtkWidget* window = nullptr;
  GtkWidget* folder = nullptr;
  GtkWidget* browse = nullptr;
  GtkWidget* bar = nullptr;
  GtkWidget* status = nullptr;
  GtkWidget* extract = nullptr;
  GtkWidget* cancel = nullptr;
  bool running = false;
  bool cancelled = false;
  bool finished = false;
  int exit_code = 1;
};

bool on_progress(void* user, const std::string& name, uint64_t done, uint64_t total) {
  auto* w = static_cast<Window*>(user);
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(w->bar),
                                total ? static_cast<double>(done) / static_cast<double>(total) : 0.0);
  gtk_label_set_text(GTK_LABEL(w->status), name.c_str());
  while (gtk_events_pending()) gtk_main_iteration();
  return !w->cancelled;
}

bool ask(GtkWidget* parent, const std::string& question) {
  GtkWidget* d = gtk_message_dialog_new(GTK_WINDOW(parent), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                        GTK_BUTTONS_YES_NO, "%s", question.c_str());
  const bool yes = gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_YES;
  gtk_widget_destroy(d);
  return yes;
}

void tell(GtkWidget* parent, GtkMessageType type, const std::string& text) {
  GtkWidget* d = gtk_message_dialog_new(GTK_WINDOW(parent), GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s",
                                        text.c_str());
  gtk_dialog_run(GTK_DIALOG(d));
  gtk_widget_destroy(d);
}

// The command from the archive runs in the target folder, from its own
// argument vector: no shell reads it.
void run_command(Window* w, const std::string& target) {
  const std::string& command = w->layout.settings.exec;
  if (command.empty()) return;
  if (!ask(w->window, "Run \"" + command + "\" in " + target + " now?")) return;
  gchar** argv = nullptr;
  GError* err = nullptr;
  if (!g_shell_parse_argv(command.c_str(), nullptr, &argv, &err) ||
      !g_spawn_async(target.c_str(), argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &err)) {
    tell(w->window, GTK_MESSAGE_ERROR, std::string("The command could not be run: ") + (err ? err->message : ""));
  }
  if (err) g_error_free(err);
  g_strfreev(argv);
}

void on_extract(GtkButton*, gpointer user) {
  auto* w = static_cast<Window*>(user);
  if (w->running) return;
  if (w->finished) {
    gtk_main_quit();
    return;
  }
  const std::string target = expand_home(gtk_entry_get_text(GTK_ENTRY(w->folder)));
  if (target.empty()) {
    tell(w->window, GTK_MESSAGE_ERROR, "Choose the folder to extract to.");
    return;
  }
  w->running = true;
  gtk_widget_set_sensitive(w->extract, FALSE);
  gtk_widget_set_sensitive(w->folder, FALSE);
  gtk_widget_set_sensitive(w->browse, FALSE);
  const sfx_result r = sfx_extract(w->fd, w->layout, target, on_progress, w);
  w->running = false;
  print_problems(r);
  if (r.cancelled) {
    gtk_main_quit();
    return;
  }
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(w->bar), 1.0);
  gtk_label_set_text(GTK_LABEL(w->status), (std::to_string(r.extracted) + " extracted to " + target).c_str());
  if (!r.ok()) {
    std::string text = "Not everything could be extracted:\n";
    for (size_t i = 0; i < r.problems.size() && i < 10; ++i) text += "\n" + r.problems[i];
    tell(w->window, GTK_MESSAGE_ERROR, text);
  } else {
    w->exit_code = 0;
    run_command(w, target);
    if (w->layout.settings.open_folder) {
      gchar* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
      if (uri) g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
      g_free(uri);
    }
  }
  w->finished = true;
  gtk_button_set_label(GTK_BUTTON(w->extract), "_Close");
  gtk_widget_set_sensitive(w->extract, TRUE);
  gtk_widget_hide(w->cancel);
}

void on_cancel(GtkButton*, gpointer user) {
  auto* w = static_cast<Window*>(user);
  w->cancelled = true;
  if (!w->running) gtk_main_quit();
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer user) {
  on_cancel(nullptr, user);
  return TRUE;
}

void on_browse(GtkButton*, gpointer user) {
  auto* w = static_cast<Window*>(user);
  GtkWidget* d = gtk_file_chooser_dialog_new("Extract to", GTK_WINDOW(w->window),
                                             GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                             GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  if (gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
    gchar* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d));
    if (folder) gtk_entry_set_text(GTK_ENTRY(w->folder), folder);
    g_free(folder);
  }
  gtk_widget_destroy(d);
}

gboolean start_at_once(gpointer user) {
  on_extract(nullptr, user);
  return G_SOURCE_REMOVE;
}

int run_window(int fd, const sfx_layout& layout, const std::string& target) {
  Window w{fd, layout};
  const sfx_settings& s = layout.settings;
  w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w.window), s.name.empty() ? "Self-extracting archive" : s.name.c_str());
  gtk_window_set_resizable(GTK_WINDOW(w.window), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(w.window), 10);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_add(GTK_CONTAINER(w.window), box);
  if (!s.intro.empty()) {
    GtkWidget* intro = gtk_label_new(s.intro.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(intro), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(intro), 60);
    gtk_label_set_xalign(GTK_LABEL(intro), 0);
    gtk_box_pack_start(GTK_BOX(box), intro, FALSE, FALSE, 0);
  }
  if (!s.url.empty()) {
    GtkWidget* link = gtk_link_button_new(s.url.c_str());
    gtk_widget_set_halign(link, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(box), link, FALSE, FALSE, 0);
  }
  GtkWidget* label = gtk_label_new_with_mnemonic("E_xtract to:");
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  w.folder = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(w.folder), 48);
  gtk_entry_set_text(GTK_ENTRY(w.folder), target.c_str());
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), w.folder);
  w.browse = gtk_button_new_with_mnemonic("_Browse...");
  gtk_box_pack_start(GTK_BOX(row), w.folder, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), w.browse, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  w.bar = gtk_progress_bar_new();
  gtk_box_pack_start(GTK_BOX(box), w.bar, FALSE, FALSE, 0);
  w.status = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(w.status), 0);
  gtk_label_set_ellipsize(GTK_LABEL(w.status), PANGO_ELLIPSIZE_MIDDLE);
  gtk_box_pack_start(GTK_BOX(box), w.status, FALSE, FALSE, 0);
  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 6);
  w.extract = gtk_button_new_with_mnemonic("_Extract");
  w.cancel = gtk_button_new_with_mnemonic("_Cancel");
  gtk_container_add(GTK_CONTAINER(buttons), w.extract);
  gtk_container_add(GTK_CONTAINER(buttons), w.cancel);
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
  g_signal_connect(w.extract, "clicked", G_CALLBACK(on_extract), &w);
  g_signal_connect(w.cancel, "clicked", G_CALLBACK(on_cancel), &w);
  g_signal_connect(w.browse, "clicked", G_CALLBACK(on_browse), &w);
  g_signal_connect(w.window, "delete-event", G_CALLBACK(on_delete), &w);
  gtk_widget_set_can_default(w.extract, TRUE);
  gtk_widget_grab_default(w.extract);
  gtk_entry_set_activates_default(GTK_ENTRY(w.folder), TRUE);
  gtk_widget_show_all(w.window);
  if (s.auto_extract) g_idle_add(start_at_once, &w);
  gtk_main();
  gtk_widget_destroy(w.window);
  return w.exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  std::string target;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--target") == 0 && i + 1 < argc) {
      target = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--target FOLDER]\n", argv[0]);
      return 2;
    }
  }
  const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  sfx_layout layout;
  if (fd < 0 || sfx_read_layout(fd, &layout) != 0) {
    std::fprintf(stderr, "%s: no archive is attached to this program\n", argv[0]);
    return 1;
  }
  if (target.empty()) target = expand_home(layout.settings.default_path);
  if (layout.settings.no_gui) {
    const int code = run_quiet(fd, layout, target);
    close(fd);
    return code;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "%s: no display; nothing extracted\n", argv[0]);
    close(fd);
    return 1;
  }
  if (target.empty())
  {
    // The title names the folder; a slash in it would add folders.
    std::string name = layout.settings.name.empty() ? "extracted" : layout.settings.name;
    for (char& c : name)
      if (c == '/') c = '_';
    target = std::string(g_get_home_dir()) + "/" + name;
  }
  const int code = run_window(fd, layout, target);
  close(fd);
  return code;
}
