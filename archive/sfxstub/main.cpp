// The extractor program that every self-extracting file starts with. It
// reads the settings block and the zip appended to its own file, asks for
// the target folder in a small window (unless built without one) and
// extracts. The optional command runs only when the user agrees, so a file
// run without a window never runs it.
//
//   <program> [--target FOLDER] [--no-window]
//
// It is copied into every self-extracting file, so it carries what it needs
// and asks the machine for little: the zip reader is linked in, and GTK is
// loaded only when the window is shown. Without a window it needs nothing
// but the C and C++ libraries, and no display.
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The toolkit's declarations give the loaded functions their types; nothing
// of it is linked. The casting macros then stay plain casts.
#define G_DISABLE_CAST_CHECKS
#include <gtk/gtk.h>

#include "archive/sfx_block.h"
#include "archive/sfxstub/sfx_extract.h"

namespace {

// The layout tool cannot settle on a layout of this list: one name a line.
// clang-format off
#define PVX_SFX_TOOLKIT(X) \
  X(gtk_init_check) \
  X(gtk_main) \
  X(gtk_main_quit) \
  X(gtk_events_pending) \
  X(gtk_main_iteration) \
  X(gtk_window_new) \
  X(gtk_window_set_title) \
  X(gtk_window_set_resizable) \
  X(gtk_container_set_border_width) \
  X(gtk_container_add) \
  X(gtk_box_new) \
  X(gtk_box_pack_start) \
  X(gtk_box_set_spacing) \
  X(gtk_label_new) \
  X(gtk_label_new_with_mnemonic) \
  X(gtk_label_set_text) \
  X(gtk_label_set_line_wrap) \
  X(gtk_label_set_max_width_chars) \
  X(gtk_label_set_xalign) \
  X(gtk_label_set_ellipsize) \
  X(gtk_label_set_mnemonic_widget) \
  X(gtk_link_button_new) \
  X(gtk_entry_new) \
  X(gtk_entry_get_text) \
  X(gtk_entry_set_text) \
  X(gtk_entry_set_width_chars) \
  X(gtk_entry_set_activates_default) \
  X(gtk_button_new_with_mnemonic) \
  X(gtk_button_set_label) \
  X(gtk_button_box_new) \
  X(gtk_button_box_set_layout) \
  X(gtk_progress_bar_new) \
  X(gtk_progress_bar_set_fraction) \
  X(gtk_widget_set_halign) \
  X(gtk_widget_set_sensitive) \
  X(gtk_widget_set_can_default) \
  X(gtk_widget_grab_default) \
  X(gtk_widget_grab_focus) \
  X(gtk_widget_show_all) \
  X(gtk_widget_hide) \
  X(gtk_widget_destroy) \
  X(gtk_message_dialog_new) \
  X(gtk_dialog_run) \
  X(gtk_dialog_set_default_response) \
  X(gtk_file_chooser_dialog_new) \
  X(gtk_file_chooser_get_filename) \
  X(g_signal_connect_data) \
  X(g_idle_add) \
  X(g_free) \
  X(g_error_free) \
  X(g_strfreev) \
  X(g_shell_parse_argv) \
  X(g_spawn_async) \
  X(g_filename_to_uri) \
  X(g_app_info_launch_default_for_uri)
// clang-format on

// The toolkit's functions, found in libgtk-3 and the libraries it brings.
struct Toolkit {
// decltype only names the type of the toolkit's declaration and never uses the function, so the
// program gets no link-time reference to GTK. Each pointer stays null until load_toolkit fills it.
#define PVX_SFX_DECLARE(name) decltype(&::name) name = nullptr;
  PVX_SFX_TOOLKIT(PVX_SFX_DECLARE)
#undef PVX_SFX_DECLARE
};
// Filled once by load_toolkit. No call may go through it before that has returned true; run_quiet
// never touches it.
Toolkit T;

// Loads GTK 3; false with the reason when this machine has none.
bool load_toolkit(std::string* why) {
  // The handle is not closed after success, because the pointers stored in T lead into this
  // library. dlsym on it also searches the libraries it depends on, which is how the g_ names are
  // found.
  void* library = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // dlerror may return null, and a std::string cannot be made from a null pointer.
    const char* error = dlerror();
    *why = error ? error : "libgtk-3.so.0 cannot be loaded";
    return false;
  }
// The first name not found ends the loading, which leaves T partly filled; after false the caller
// must not use it.
#define PVX_SFX_LOAD(name)                                            \
  T.name = reinterpret_cast<decltype(T.name)>(dlsym(library, #name)); \
  if (!T.name) {                                                      \
    *why = std::string("the toolkit has no ") + #name;                \
    return false;                                                     \
  }
  PVX_SFX_TOOLKIT(PVX_SFX_LOAD)
#undef PVX_SFX_LOAD
  return true;
}

// An empty HOME counts as unset; then the user database is asked, and the root folder is the last
// resort.
std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "/";
}

// Only the user's own home is expanded: with the home /home/u, "~/x" becomes "/home/u/x", while
// "~other/x" stays as it is.
std::string expand_home(const std::string& path) {
  if (path == "~" || path.rfind("~/", 0) == 0) return home_folder() + path.substr(1);
  return path;
}

void print_problems(const sfx_result& r) {
  for (const std::string& p : r.problems) std::fprintf(stderr, "%s\n", p.c_str());
}

// ---- without a window ---------------------------------------------------

int run_quiet(int fd, const sfx_layout& layout, std::string target) {
  // With no folder given, a fresh one is made, so nothing already there can be overwritten.
  // mkdtemp replaces the six X's in place, which is why it gets the string's own buffer and why
  // target is set only afterwards.
  if (target.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string temp = std::string(tmp && *tmp ? tmp : "/tmp") + "/pvx-sfx-XXXXXX";
    if (!mkdtemp(&temp[0])) {
      std::perror("temporary folder");
      return 1;
    }
    target = temp;
  }
  // Without a progress function nothing can cancel the run, so ok() depends on the problems alone.
  const sfx_result r = sfx_extract(fd, layout, target, nullptr, nullptr);
  std::printf("%d extracted to %s\n", r.extracted, target.c_str());
  print_problems(r);
  if (!layout.settings.exec.empty())
    std::printf("The command \"%s\" was not run: no one was asked.\n",
                layout.settings.exec.c_str());
  return r.ok() ? 0 : 1;
}

// ---- the window -----------------------------------------------------------

struct Window {
  // Borrowed from main, which closes it after run_window has returned.
  int fd;
  sfx_layout layout;
  GtkWidget* window = nullptr;
  GtkWidget* folder = nullptr;
  GtkWidget* browse = nullptr;
  GtkWidget* bar = nullptr;
  GtkWidget* status = nullptr;
  GtkWidget* extract = nullptr;
  GtkWidget* cancel = nullptr;
  // True while sfx_extract is on the stack. on_progress handles events in that time, so the other
  // handlers can run in the middle of an extraction and must look at this first.
  bool running = false;
  // Set by on_cancel and handed to the extraction as on_progress's answer.
  bool cancelled = false;
  // Once set, the Extract button reads Close, and pressing it ends the main loop.
  bool finished = false;
  // Stays 1 unless an extraction ends without a problem, so closing the window early or cancelling
  // also reports failure.
  int exit_code = 1;
};

// Called by sfx_extract on the window's own thread. The extraction blocks the main loop, so the
// waiting events are handled here: this keeps the window drawn and lets a press of Cancel arrive.
bool on_progress(void* user, const std::string& name, uint64_t done, uint64_t total) {
  auto* w = static_cast<Window*>(user);
  // 25 of 100 bytes gives 0.25. A zip that holds only folders or empty files has a total of 0,
  // which must not be divided by.
  T.gtk_progress_bar_set_fraction(
      GTK_PROGRESS_BAR(w->bar),
      total ? static_cast<double>(done) / static_cast<double>(total) : 0.0);
  T.gtk_label_set_text(GTK_LABEL(w->status), name.c_str());
  while (T.gtk_events_pending()) T.gtk_main_iteration();
  // Read after the event loop above, which may just have run on_cancel.
  return !w->cancelled;
}

// Any answer but Yes, closing the dialog included, counts as no.
bool ask(GtkWidget* parent, const std::string& question) {
  // The question holds text from the archive, so it goes in through "%s"; a percent sign in it is
  // not taken as a format.
  GtkWidget* d =
      T.gtk_message_dialog_new(GTK_WINDOW(parent), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                               GTK_BUTTONS_YES_NO, "%s", question.c_str());
  // Enter alone never runs a command from the archive.
  T.gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_NO);
  T.gtk_window_set_title(GTK_WINDOW(d), "Run the command?");
  const bool yes = T.gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_YES;
  T.gtk_widget_destroy(d);
  return yes;
}

// Returns only when the user has closed the message.
void tell(GtkWidget* parent, GtkMessageType type, const std::string& text) {
  GtkWidget* d = T.gtk_message_dialog_new(GTK_WINDOW(parent), GTK_DIALOG_MODAL, type,
                                          GTK_BUTTONS_OK, "%s", text.c_str());
  T.gtk_dialog_run(GTK_DIALOG(d));
  T.gtk_widget_destroy(d);
}

// The command from the archive runs in the target folder, from its own
// argument vector: no shell reads it.
void run_command(Window* w, const std::string& target) {
  const std::string& command = w->layout.settings.exec;
  if (command.empty()) return;
  if (!ask(w->window, "Run \"" + command + "\" in " + target + " now?")) return;
  // Both start as null because either call below may fail. If parsing fails, the start is skipped
  // and argv stays null; err then holds the words of whichever call failed.
  gchar** argv = nullptr;
  GError* err = nullptr;
  if (!T.g_shell_parse_argv(command.c_str(), nullptr, &argv, &err) ||
      !T.g_spawn_async(target.c_str(), argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                       nullptr, &err)) {
    tell(w->window, GTK_MESSAGE_ERROR,
         std::string("The command could not be run: ") + (err ? err->message : ""));
  }
  // g_error_free needs a real error, while g_strfreev accepts null.
  if (err) T.g_error_free(err);
  T.g_strfreev(argv);
}

// One button with three states: ignored while extracting, Close when finished, otherwise the start
// of an extraction. The button argument is unused, so start_at_once can pass null.
void on_extract(GtkButton*, gpointer user) {
  auto* w = static_cast<Window*>(user);
  // An event handled inside on_progress could lead here again; a second extraction must not start
  // within the first.
  if (w->running) return;
  if (w->finished) {
    T.gtk_main_quit();
    return;
  }
  const std::string target = expand_home(T.gtk_entry_get_text(GTK_ENTRY(w->folder)));
  if (target.empty()) {
    tell(w->window, GTK_MESSAGE_ERROR, "Choose the folder to extract to.");
    return;
  }
  // Set before the extraction, because on_cancel decides by it whether to end the main loop itself
  // or only leave a flag.
  w->running = true;
  T.gtk_widget_set_sensitive(w->extract, FALSE);
  T.gtk_widget_set_sensitive(w->folder, FALSE);
  T.gtk_widget_set_sensitive(w->browse, FALSE);
  // Does not return until the extraction is over or cancelled; until then events are handled only
  // through on_progress.
  const sfx_result r = sfx_extract(w->fd, w->layout, target, on_progress, w);
  w->running = false;
  print_problems(r);
  // on_cancel did not end the main loop while the extraction ran, so it is ended here. Members
  // already extracted stay, and exit_code is still 1.
  if (r.cancelled) {
    T.gtk_main_quit();
    return;
  }
  // Set outright, since the last report may fall short of full when members were refused or the
  // total was 0.
  T.gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(w->bar), 1.0);
  T.gtk_label_set_text(GTK_LABEL(w->status),
                       (std::to_string(r.extracted) + " extracted to " + target).c_str());
  if (!r.ok()) {
    std::string text = "Not everything could be extracted:\n";
    // Ten lines at most, to keep the dialog on the screen; print_problems has already written the
    // full list to the standard error.
    for (size_t i = 0; i < r.problems.size() && i < 10; ++i) text += "\n" + r.problems[i];
    tell(w->window, GTK_MESSAGE_ERROR, text);
  } else {
    // Settled before the command is offered: declining it or failing to start it does not turn a
    // good extraction into a failure.
    w->exit_code = 0;
    run_command(w, target);
    if (w->layout.settings.open_folder) {
      // Only an absolute path can become a URI. For a relative target the result is null and no
      // folder is opened; g_free accepts that null.
      gchar* uri = T.g_filename_to_uri(target.c_str(), nullptr, nullptr);
      if (uri) T.g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
      T.g_free(uri);
    }
  }
  // Reached after problems too: the window offers no second try, and the folder field and Browse
  // stay disabled.
  w->finished = true;
  T.gtk_button_set_label(GTK_BUTTON(w->extract), "_Close");
  T.gtk_widget_set_sensitive(w->extract, TRUE);
  T.gtk_widget_hide(w->cancel);
}

// During an extraction this only sets the flag. The extraction stops at its next progress report,
// and on_extract then ends the main loop.
void on_cancel(GtkButton*, gpointer user) {
  auto* w = static_cast<Window*>(user);
  w->cancelled = true;
  if (!w->running) T.gtk_main_quit();
}

// TRUE keeps GTK from destroying the window by itself. A running extraction still uses its
// widgets, and run_window destroys it after the main loop.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer user) {
  on_cancel(nullptr, user);
  return TRUE;
}

// Escape is Cancel, as in any dialog.
gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer user) {
  // FALSE passes other keys on, so typing in the folder field still works.
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  on_cancel(nullptr, user);
  return TRUE;
}

void on_browse(GtkButton*, gpointer user) {
  auto* w = static_cast<Window*>(user);
  GtkWidget* d = T.gtk_file_chooser_dialog_new(
      "Extract to", GTK_WINDOW(w->window), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
      GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  if (T.gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
    // Null when the choice has no local path; the field then keeps its text. The string belongs to
    // the caller and is freed here.
    gchar* folder = T.gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d));
    if (folder) T.gtk_entry_set_text(GTK_ENTRY(w->folder), folder);
    T.g_free(folder);
  }
  T.gtk_widget_destroy(d);
}

// Returning G_SOURCE_REMOVE makes this run once; otherwise the main loop would call it again and
// again.
gboolean start_at_once(gpointer user) {
  on_extract(nullptr, user);
  return G_SOURCE_REMOVE;
}

// Builds the window, runs the main loop and returns the exit code. The handlers receive the
// address of the local w, so the loop must end and the window be destroyed before this function
// returns.
int run_window(int fd, const sfx_layout& layout, const std::string& target) {
  // Only the first two fields are given; the others keep the defaults written in Window.
  Window w{fd, layout};
  const sfx_settings& s = layout.settings;
  w.window = T.gtk_window_new(GTK_WINDOW_TOPLEVEL);
  T.gtk_window_set_title(GTK_WINDOW(w.window),
                         s.name.empty() ? "Self-extracting archive" : s.name.c_str());
  // The window takes the size its contents ask for, so the limits set on the labels below also
  // bound its width.
  T.gtk_window_set_resizable(GTK_WINDOW(w.window), FALSE);
  T.gtk_container_set_border_width(GTK_CONTAINER(w.window), 10);
  GtkWidget* box = T.gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  T.gtk_container_add(GTK_CONTAINER(w.window), box);
  if (!s.intro.empty()) {
    GtkWidget* intro = T.gtk_label_new(s.intro.c_str());
    T.gtk_label_set_line_wrap(GTK_LABEL(intro), TRUE);
    T.gtk_label_set_max_width_chars(GTK_LABEL(intro), 60);
    T.gtk_label_set_xalign(GTK_LABEL(intro), 0);
    T.gtk_box_pack_start(GTK_BOX(box), intro, FALSE, FALSE, 0);
  }
  if (!s.url.empty()) {
    GtkWidget* link = T.gtk_link_button_new(s.url.c_str());
    T.gtk_widget_set_halign(link, GTK_ALIGN_START);
    T.gtk_box_pack_start(GTK_BOX(box), link, FALSE, FALSE, 0);
  }
  GtkWidget* label = T.gtk_label_new_with_mnemonic("E_xtract to:");
  T.gtk_label_set_xalign(GTK_LABEL(label), 0);
  T.gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  GtkWidget* row = T.gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  w.folder = T.gtk_entry_new();
  T.gtk_entry_set_width_chars(GTK_ENTRY(w.folder), 48);
  T.gtk_entry_set_text(GTK_ENTRY(w.folder), target.c_str());
  // Alt+X on the label moves to the folder field, because a label cannot take the focus itself.
  T.gtk_label_set_mnemonic_widget(GTK_LABEL(label), w.folder);
  w.browse = T.gtk_button_new_with_mnemonic("_Browse...");
  T.gtk_box_pack_start(GTK_BOX(row), w.folder, TRUE, TRUE, 0);
  T.gtk_box_pack_start(GTK_BOX(row), w.browse, FALSE, FALSE, 0);
  T.gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  w.bar = T.gtk_progress_bar_new();
  T.gtk_box_pack_start(GTK_BOX(box), w.bar, FALSE, FALSE, 0);
  w.status = T.gtk_label_new("");
  T.gtk_label_set_xalign(GTK_LABEL(w.status), 0);
  // A long member name is shortened in the middle instead of widening the window; its first folder
  // and file name stay visible.
  T.gtk_label_set_ellipsize(GTK_LABEL(w.status), PANGO_ELLIPSIZE_MIDDLE);
  T.gtk_box_pack_start(GTK_BOX(box), w.status, FALSE, FALSE, 0);
  GtkWidget* buttons = T.gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  T.gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  T.gtk_box_set_spacing(GTK_BOX(buttons), 6);
  w.extract = T.gtk_button_new_with_mnemonic("_Extract");
  w.cancel = T.gtk_button_new_with_mnemonic("_Cancel");
  T.gtk_container_add(GTK_CONTAINER(buttons), w.extract);
  T.gtk_container_add(GTK_CONTAINER(buttons), w.cancel);
  T.gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
  T.g_signal_connect_data(w.extract, "clicked", G_CALLBACK(on_extract), &w, nullptr,
                          GConnectFlags(0));
  T.g_signal_connect_data(w.cancel, "clicked", G_CALLBACK(on_cancel), &w, nullptr,
                          GConnectFlags(0));
  T.g_signal_connect_data(w.browse, "clicked", G_CALLBACK(on_browse), &w, nullptr,
                          GConnectFlags(0));
  T.g_signal_connect_data(w.window, "delete-event", G_CALLBACK(on_delete), &w, nullptr,
                          GConnectFlags(0));
  T.g_signal_connect_data(w.window, "key-press-event", G_CALLBACK(on_key), &w, nullptr,
                          GConnectFlags(0));
  // The button must be allowed to be the default before it can become it. With the entry's setting
  // below, Enter in the folder field then presses Extract.
  T.gtk_widget_set_can_default(w.extract, TRUE);
  T.gtk_widget_grab_default(w.extract);
  T.gtk_entry_set_activates_default(GTK_ENTRY(w.folder), TRUE);
  // The folder is what the user is asked for: typing goes there first.
  T.gtk_widget_grab_focus(w.folder);
  T.gtk_widget_show_all(w.window);
  // Queued rather than called here, because on_extract may call gtk_main_quit, which needs the
  // main loop to be running.
  if (s.auto_extract) T.g_idle_add(start_at_once, &w);
  T.gtk_main();
  T.gtk_widget_destroy(w.window);
  return w.exit_code;
}

}  // namespace

// Returns 2 for wrong arguments, 1 when there is no archive, no toolkit, no display or an
// incomplete extraction, and 0 when everything was extracted.
int main(int argc, char** argv) {
  std::string target;
  bool window = true;
  for (int i = 1; i < argc; ++i) {
    // A "--target" that comes last has no folder after it and falls through to the usage line.
    if (std::strcmp(argv[i], "--target") == 0 && i + 1 < argc) {
      target = argv[++i];
    } else if (std::strcmp(argv[i], "--no-window") == 0) {
      window = false;
    } else {
      std::fprintf(stderr, "usage: %s [--target FOLDER] [--no-window]\n", argv[0]);
      return 2;
    }
  }
  // This opens the running program's own file however it was started; argv[0] may be a bare name
  // found through PATH.
  const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  sfx_layout layout;
  if (fd < 0 || sfx_read_layout(fd, &layout) != 0) {
    std::fprintf(stderr, "%s: no archive is attached to this program\n", argv[0]);
    return 1;
  }
  // A folder from the command line wins over the archive's default path.
  if (target.empty()) target = expand_home(layout.settings.default_path);
  // Decided before load_toolkit, so that a run without a window works on a machine without GTK or
  // a display.
  if (layout.settings.no_gui || !window) {
    const int code = run_quiet(fd, layout, target);
    close(fd);
    return code;
  }
  std::string why;
  if (!load_toolkit(&why)) {
    std::fprintf(stderr,
                 "%s: the window needs GTK 3 (%s); nothing extracted. "
                 "--no-window --target FOLDER extracts without it.\n",
                 argv[0], why.c_str());
    close(fd);
    return 1;
  }
  // Unlike gtk_init, this returns false without a display instead of ending the program, so the
  // advice below can be printed.
  if (!T.gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr,
                 "%s: no display; nothing extracted. "
                 "--no-window --target FOLDER extracts without one.\n",
                 argv[0]);
    close(fd);
    return 1;
  }
  // Only the window gets this proposal, which the user can still change; run_quiet makes a
  // temporary folder instead.
  if (target.empty()) {
    // The title names the folder; a slash in it would add folders.
    std::string name = layout.settings.name.empty() ? "extracted" : layout.settings.name;
    // A title "Tools 1/2" proposes the single folder "Tools 1_2" in the home folder.
    for (char& c : name)
      if (c == '/') c = '_';
    target = home_folder() + "/" + name;
  }
  const int code = run_window(fd, layout, target);
  close(fd);
  return code;
}
