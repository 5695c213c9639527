// Loading content plug-ins and turning their fields into text.
#include "archive/wdx_plugin.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "archive/plugin_load.h"
#include "archive/plugin_slots.h"

// Keeps a list of loaded content libraries and turns the fields they report for a file into lines
// of text. Loading runs from folder to path to record: wdx_load_plugins passes paths to
// wdx_load_plugin, whose callback fills in the entry points. For a file, wdx_content_text walks
// the slots in order and hands the first plug-in that answers to wdx_format_values. File names go
// to the plug-ins as narrow bytes and texts come back the same way in fixed buffers, so both
// directions need a conversion.
struct wdx_list {
  plugin_slots<wdx_plugin, WDX_SLOTS> slots;
};

namespace {

// The value buffers the plug-ins write into.
enum : int { FIELD_TEXT = 80, STRING_VALUE = 512 };

}  // namespace

// Null only when memory runs out: the load count is dropped, so a null folder or one that yields
// no plug-in still gives a usable, empty list.
wdx_list* wdx_create_list(const wchar_t* folder) {
  auto* list = new (std::nothrow) wdx_list;
  if (list && folder) wdx_load_plugins(list, folder);
  return list;
}

void wdx_destroy_list(wdx_list** list) {
  if (!list || !*list) return;
  (*list)->slots.clear();
  delete *list;
  *list = nullptr;
}

int wdx_load_plugins(wdx_list* list, const wchar_t* folder) {
  return plugin_load_folder(
      folder, L"*.wdx", [list](const std::string& path) { return wdx_load_plugin(list, path); });
}

wdx_plugin* wdx_load_plugin(wdx_list* list, const std::string& path) {
  return plugin_load_record(
      list, list->slots, path, L"content", [](wdx_plugin* p) -> const wchar_t* {
        p->ContentGetDetectString = reinterpret_cast<wdx_ContentGetDetectString>(
            plugin_symbol(p->module, "ContentGetDetectString"));
        p->ContentGetSupportedField = reinterpret_cast<wdx_ContentGetSupportedField>(
            plugin_symbol(p->module, "ContentGetSupportedField"));
        p->ContentGetValue =
            reinterpret_cast<wdx_ContentGetValue>(plugin_symbol(p->module, "ContentGetValue"));
        p->ContentSetDefaultParams = reinterpret_cast<wdx_ContentSetDefaultParams>(
            plugin_symbol(p->module, "ContentSetDefaultParams"));
        // The text returned names what the library must offer, and null accepts it.
        // ContentSetDefaultParams is not tested, so it may be null in an accepted record.
        if (!p->ContentGetDetectString || !p->ContentGetSupportedField || !p->ContentGetValue)
          return L"ContentGetDetectString, ContentGetSupportedField and ContentGetValue";
        return nullptr;
      });
}

wdx_plugin* wdx_first_plugin(wdx_list* list) { return list ? list->slots.first() : nullptr; }
wdx_plugin* wdx_next_plugin(wdx_list* list, const wdx_plugin* after) {
  return list ? list->slots.next(after) : nullptr;
}
size_t wdx_plugin_count(wdx_list* list) { return list ? list->slots.count() : 0; }

std::wstring wdx_format_values(const wdx_plugin* p, const wchar_t* file) {
  char path[WCX_NAME_MAX];
  if (!plugin_to_narrow(file, path, sizeof path)) return std::wstring();
  std::wstring text;
  // A plug-in that never ends its field list (or answers with kinds we do
  // not show) stops at a sane count: the tip is built on the window's thread.
  for (int index = 1; index <= 1000; ++index) {
    // Cleared for each index, so a plug-in that writes no name cannot show the previous field's.
    char name[FIELD_TEXT] = {}, units[FIELD_TEXT] = {};
    const int type = p->ContentGetSupportedField(index, name, units, FIELD_TEXT);
    if (type == WDX_FIELD_NONE) break;
    const std::wstring field = plugin_from_narrow(name, FIELD_TEXT - 1);
    // Holds 80 + 512 + 8 = 600 characters. The longest text row needs 79 + 2 + 511 and the
    // terminator, 593, at one wide character per byte.
    wchar_t line[FIELD_TEXT + STRING_VALUE + 8];
    if (type == WDX_FIELD_INT) {
      int32_t value = 0;
      if (p->ContentGetValue(path, index, 0, &value, sizeof value, 0) < 0) continue;
      swprintf(line, sizeof line / sizeof line[0], L"%ls: %d", field.c_str(), value);
    } else if (type == WDX_FIELD_FLOAT) {
      double value = 0;
      if (p->ContentGetValue(path, index, 0, &value, sizeof value, 0) < 0) continue;
      swprintf(line, sizeof line / sizeof line[0], L"%ls: %g", field.c_str(), value);
    } else if (type == WDX_FIELD_STRING) {
      char value[STRING_VALUE] = {};
      if (p->ContentGetValue(path, index, 0, value, STRING_VALUE, 0) < 0) continue;
      const std::wstring shown = plugin_from_narrow(value, STRING_VALUE - 1);
      swprintf(line, sizeof line / sizeof line[0], L"%ls: %ls", field.c_str(), shown.c_str());
    } else {
      continue;
    }
    // The break goes before a row, so skipped fields leave no blank lines and the text has no
    // trailing one.
    if (!text.empty()) text += L'\n';
    text += line;
  }
  return text;
}

std::wstring wdx_content_text(wdx_list* list, const wchar_t* file, bool with_module) {
  char path[WCX_NAME_MAX];
  if (!list || !plugin_to_narrow(file, path, sizeof path)) return std::wstring();
  for (wdx_plugin* p = wdx_first_plugin(list); p; p = wdx_next_plugin(list, p)) {
    char probe[FIELD_TEXT] = {};
    // Field 0 only tells whether the plug-in takes the file; its value is dropped. The first to
    // answer is final: later plug-ins are not tried even if its text is empty.
    if (p->ContentGetValue(path, 0, 0, probe, FIELD_TEXT, 0) < 0) continue;
    std::wstring text = wdx_format_values(p, file);
    if (with_module) text += L"\n\n" + plugin_from_narrow(p->path.c_str(), p->path.size());
    return text;
  }
  return std::wstring();
}
