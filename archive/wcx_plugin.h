// Packer plug-ins: the list of loaded libraries (128 slots, filled in load
// order), each with its entry points, whether it is used through its wide
// entry points, and its default archive extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/plugin_api.h"

struct wcx_list;

struct wcx_plugin {
  wcx_list* list;
  void* module;
  std::string path;  // host path of the library
  wcx_OpenArchive OpenArchive;
  wcx_CloseArchive CloseArchive;
  wcx_ReadHeader ReadHeader;
  wcx_ProcessFile ProcessFile;
  wcx_GetPackerCaps GetPackerCaps;
  wcx_GetPackerFileExt GetPackerFileExt;
  wcx_SetProcessDataProc SetProcessDataProc;
  wcx_ConfigurePacker ConfigurePacker;
  wcx_CanYouHandleThisFile CanYouHandleThisFile;
  wcx_PackFiles PackFiles;
  wcx_OpenArchiveW OpenArchiveW;
  wcx_CloseArchive CloseArchiveW;
  wcx_ReadHeaderW ReadHeaderW;
  wcx_ProcessFileW ProcessFileW;
  wcx_GetPackerCaps GetPackerCapsW;
  wcx_GetPackerFileExtW GetPackerFileExtW;
  wcx_SetProcessDataProcW SetProcessDataProcW;
  wcx_ConfigurePacker ConfigurePackerW;
  wcx_CanYouHandleThisFileW CanYouHandleThisFileW;
  wcx_PackFilesW PackFilesW;
  wcx_UnpackOpenW UnpackOpenW;
  wcx_UnpackCloseW UnpackCloseW;
  wcx_UnpackReadW UnpackReadW;
  uint32_t wide;             // 1: used through the wide entry points
  std::wstring default_ext;  // at most 259 characters
};

enum : size_t { WCX_SLOTS = 128 };

// An empty list, and the plug-ins of `folder` loaded into it when a folder
// is given. Destroying gives a null list and unloads every library, or,
// while file systems still use the list (held), once the last lets go.
wcx_list* wcx_create_list(const wchar_t* folder);
void wcx_destroy_list(wcx_list** list);
void wcx_list_hold(wcx_list* list);
void wcx_list_drop(wcx_list* list);
// Loads every "*.wcx" of the folder; the number loaded.
int wcx_load_plugins(wcx_list* list, const wchar_t* folder);
// Loads one library (host path). Null, with the library unloaded and a
// message, when it does not load, lacks the entry points a packer needs, or
// the list is full.
wcx_plugin* wcx_load_plugin(wcx_list* list, const std::string& path);

wcx_plugin* wcx_first_plugin(wcx_list* list);
wcx_plugin* wcx_next_plugin(wcx_list* list, const wcx_plugin* after);
size_t wcx_plugin_count(wcx_list* list);

bool wcx_has_caps(const wcx_plugin* plugin, int bits);
bool wcx_can_create(const wcx_plugin* plugin);
bool wcx_has_options(const wcx_plugin* plugin);
void wcx_configure(const wcx_plugin* plugin, void* parent);
const std::wstring& wcx_get_default_ext(const wcx_plugin* plugin);
void wcx_set_default_ext(wcx_plugin* plugin, const std::wstring& extension);
// The library's path, or its file name and extension only (the key of its
// configuration value and its name in the pack dialog).
std::wstring wcx_plugin_file_name(const wcx_plugin* plugin, bool full);

// The packer plug-ins of the program, set by the application while they are
// loaded; the packer plug-in driver opens archives with them.
extern wcx_list* g_vfsPackerPlugins;
