#include "platform/clipwatch.h"

#include <gtk/gtk.h>

#include <map>
#include <utility>

namespace {

unsigned long g_generation = 1;
bool g_asked = false;
bool g_watching = false;
void (*g_callback)() = nullptr;

void Advance() {
  if (++g_generation == 0) g_generation = 1;
}

void OnOwnerChange(GtkClipboard*, GdkEvent*, gpointer) {
  Advance();
  if (g_callback) g_callback();
}

}  // namespace

unsigned long pvx_clipboard_generation() {
  if (!g_asked) {
    // The display tells of every new owner of a selection only where it
    // can (the X server's fixes extension); elsewhere nothing is kept.
    g_asked = true;
    GdkDisplay* display = gdk_display_get_default();
    if (display && gdk_display_supports_selection_notification(display)) {
      GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
      if (clipboard) {
        g_signal_connect(clipboard, "owner-change", G_CALLBACK(OnOwnerChange), nullptr);
        g_watching = true;
      }
    }
  }
  return g_watching ? g_generation : 0;
}

void pvx_clipboard_note_change() { Advance(); }

void pvx_clipboard_on_change(void (*callback)()) { g_callback = callback; }

bool pvx_clipboard_owned_here() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  // The display names the owning window only when it is one of ours.
  return gdk_selection_owner_get_for_display(display, GDK_SELECTION_CLIPBOARD) != nullptr;
}

// ---------------------------------------------------------------------------
// Reading.

namespace {

const char kTargets[] = "TARGETS";

GtkClipboard* Clipboard() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
}

std::vector<std::string> FormatNames(GtkSelectionData* data) {
  std::vector<std::string> names;
  GdkAtom* atoms = nullptr;
  gint count = 0;
  if (data && gtk_selection_data_get_targets(data, &atoms, &count)) {
    for (gint i = 0; i < count; ++i) {
      gchar* name = gdk_atom_name(atoms[i]);
      if (name) names.emplace_back(name);
      g_free(name);
    }
    g_free(atoms);
  }
  return names;
}

// The first of the text formats the owner offers; empty for none.
std::string TextFormatOf(const std::vector<std::string>& offered,
                         const std::vector<std::string>& text_formats) {
  for (const std::string& wanted : text_formats)
    for (const std::string& name : offered)
      if (name == wanted) return name;
  return std::string();
}

void TakeText(GtkSelectionData* data, pvx_clipboard_contents& contents) {
  guchar* text = data ? gtk_selection_data_get_text(data) : nullptr;
  if (text) contents.text = reinterpret_cast<const char*>(text);
  g_free(text);
}

// A read in flight. The owner's answers come back with the read's number,
// not a pointer: a cancelled read's late answer finds no callback and only
// ends the entry (kept in a table, nothing of it is lost at exit).
struct PendingRead {
  std::vector<std::string> text_formats;
  void (*done)(const pvx_clipboard_contents&, void*) = nullptr;
  void* data = nullptr;
  pvx_clipboard_contents contents;
};

std::map<unsigned long, PendingRead>& Reads() {
  static std::map<unsigned long, PendingRead> reads;
  return reads;
}

unsigned long g_lastRead = 0;

void Finish(unsigned long number) {
  auto found = Reads().find(number);
  if (found == Reads().end()) return;
  // Taken out first: the callback may start another read.
  PendingRead read = std::move(found->second);
  Reads().erase(found);
  if (read.done) read.done(read.contents, read.data);
}

void OnTextArrived(GtkClipboard*, GtkSelectionData* data, gpointer number) {
  auto found = Reads().find(GPOINTER_TO_SIZE(number));
  if (found == Reads().end()) return;
  if (found->second.done) TakeText(data, found->second.contents);
  Finish(found->first);
}

void OnFormatsArrived(GtkClipboard* clipboard, GtkSelectionData* data, gpointer number) {
  auto found = Reads().find(GPOINTER_TO_SIZE(number));
  if (found == Reads().end()) return;
  PendingRead& read = found->second;
  if (!read.done) {
    Finish(found->first);
    return;
  }
  read.contents.formats = FormatNames(data);
  const std::string text = TextFormatOf(read.contents.formats, read.text_formats);
  if (text.empty()) {
    Finish(found->first);
    return;
  }
  read.contents.has_text = true;
  gtk_clipboard_request_contents(clipboard, gdk_atom_intern(text.c_str(), FALSE), OnTextArrived,
                                 number);
}

}  // namespace

unsigned long pvx_clipboard_read_async(const std::vector<std::string>& text_formats,
                                       void (*done)(const pvx_clipboard_contents&, void*),
                                       void* data) {
  GtkClipboard* clipboard = Clipboard();
  if (!clipboard) return 0;
  if (++g_lastRead == 0) g_lastRead = 1;
  const unsigned long number = g_lastRead;
  PendingRead& read = Reads()[number];
  read.text_formats = text_formats;
  read.done = done;
  read.data = data;
  // The entry is in the table before asking: the answer of an owner in
  // this program comes back within the call.
  gtk_clipboard_request_contents(clipboard, gdk_atom_intern_static_string(kTargets),
                                 OnFormatsArrived, GSIZE_TO_POINTER(number));
  return number;
}

void pvx_clipboard_read_cancel(unsigned long number) {
  auto found = Reads().find(number);
  if (found == Reads().end()) return;
  found->second.done = nullptr;
  found->second.data = nullptr;
}

size_t pvx_clipboard_reads_pending() { return Reads().size(); }
