// Content plug-ins: fields of a file (numbers, texts) that a plug-in reads,
// shown as text. The list has 20 slots filled in load order.
#pragma once

#include <cstddef>
#include <string>

#include "archive/plugin_api.h"

struct wdx_list;

struct wdx_plugin {
  wdx_list* list;
  void* module;
  std::string path;
  wdx_ContentGetDetectString ContentGetDetectString;
  wdx_ContentGetSupportedField ContentGetSupportedField;
  wdx_ContentGetValue ContentGetValue;
  wdx_ContentSetDefaultParams ContentSetDefaultParams;
};

enum : size_t { WDX_SLOTS = 20 };

wdx_list* wdx_create_list(const wchar_t* folder);
void wdx_destroy_list(wdx_list** list);
int wdx_load_plugins(wdx_list* list, const wchar_t* folder);
// Null, with the library unloaded and a message, when it does not load,
// lacks ContentGetDetectString, ContentGetSupportedField or ContentGetValue,
// or the list is full.
wdx_plugin* wdx_load_plugin(wdx_list* list, const std::string& path);
wdx_plugin* wdx_first_plugin(wdx_list* list);
wdx_plugin* wdx_next_plugin(wdx_list* list, const wdx_plugin* after);
size_t wdx_plugin_count(wdx_list* list);

// The fields of the file from the first plug-in (in slot order) that
// answers for field 0, one "name: value" line each; with_module adds a
// blank line and the plug-in's path. Empty when no plug-in answers or the
// path does not fit the interface.
std::wstring wdx_content_text(wdx_list* list, const wchar_t* file, bool with_module);
// The fields of one plug-in for the file: integers ("%d"), floating point
// ("%g") and texts, other types and fields that answer below 0 left out.
std::wstring wdx_format_values(const wdx_plugin* plugin, const wchar_t* file);
