// Loading packer plug-ins and the operations the pack dialog and the options
// use on them.
#include "archive/wcx_plugin.h"

#include <new>

#include "archive/plugin_load.h"
#include "archive/plugin_slots.h"

// Keeps the loaded packer libraries in a slot table and answers questions about them. A folder
// load passes each matching path to wcx_load_plugin, which fills a record's entry points and
// settles whether its wide or narrow set is used; the capability and configuration calls further
// down follow that choice. The list also counts its holders, so destroying it while one remains
// only marks it, and the drop that brings the count to zero frees it.
struct wcx_list {
  plugin_slots<wcx_plugin, WCX_SLOTS> slots;
  int users = 0;           // file systems reading or writing with its plug-ins
  bool destroyed = false;  // freed when the last of them goes
};

wcx_list* g_vfsPackerPlugins = nullptr;

namespace {

// The cast checks nothing: the field's declared type must match the signature the library really
// exports.
template <class F>
void bind(void* module, F& field, const char* name) {
  field = reinterpret_cast<F>(plugin_symbol(module, name));
}

// Nothing is judged here. Optional entry points are tested for null where they are used, and
// wcx_load_plugin decides whether the required ones are there.
void bind_all(wcx_plugin* p) {
  void* m = p->module;
  bind(m, p->OpenArchive, "OpenArchive");
  bind(m, p->CloseArchive, "CloseArchive");
  bind(m, p->ReadHeader, "ReadHeader");
  bind(m, p->ProcessFile, "ProcessFile");
  bind(m, p->GetPackerCaps, "GetPackerCaps");
  bind(m, p->GetPackerFileExt, "GetPackerFileExt");
  bind(m, p->SetProcessDataProc, "SetProcessDataProc");
  bind(m, p->ConfigurePacker, "ConfigurePacker");
  bind(m, p->CanYouHandleThisFile, "CanYouHandleThisFile");
  bind(m, p->PackFiles, "PackFiles");
  bind(m, p->OpenArchiveW, "OpenArchiveW");
  bind(m, p->CloseArchiveW, "CloseArchiveW");
  bind(m, p->ReadHeaderW, "ReadHeaderW");
  bind(m, p->ProcessFileW, "ProcessFileW");
  bind(m, p->GetPackerCapsW, "GetPackerCapsW");
  bind(m, p->GetPackerFileExtW, "GetPackerFileExtW");
  bind(m, p->SetProcessDataProcW, "SetProcessDataProcW");
  bind(m, p->ConfigurePackerW, "ConfigurePackerW");
  bind(m, p->CanYouHandleThisFileW, "CanYouHandleThisFileW");
  bind(m, p->PackFilesW, "PackFilesW");
  bind(m, p->UnpackOpenW, "UnpackOpenW");
  bind(m, p->UnpackCloseW, "UnpackCloseW");
  bind(m, p->UnpackReadW, "UnpackReadW");
}

}  // namespace

wcx_list* wcx_create_list(const wchar_t* folder) {
  auto* list = new (std::nothrow) wcx_list;
  if (list && folder) wcx_load_plugins(list, folder);
  return list;
}

namespace {

void free_list(wcx_list* list) {
  list->slots.clear();
  delete list;
}

}  // namespace

// The caller's pointer is cleared in both cases. With two holders, users is 2 and only the mark is
// set; the first drop leaves 1, the second reaches 0 and frees the list.
void wcx_destroy_list(wcx_list** list) {
  if (!list || !*list) return;
  wcx_list* l = *list;
  *list = nullptr;
  // An archive still open keeps the plug-ins it uses in memory.
  if (l->users > 0)
    l->destroyed = true;
  else
    free_list(l);
}

void wcx_list_hold(wcx_list* list) {
  if (list) ++list->users;
}

// Each drop must match an earlier hold. Reaching zero without the mark keeps the list loaded for
// later use. The count is a plain int, so it gives no protection between threads.
void wcx_list_drop(wcx_list* list) {
  if (list && --list->users == 0 && list->destroyed) free_list(list);
}

int wcx_load_plugins(wcx_list* list, const wchar_t* folder) {
  return plugin_load_folder(
      folder, L"*.wcx", [list](const std::string& path) { return wcx_load_plugin(list, path); });
}

wcx_plugin* wcx_load_plugin(wcx_list* list, const std::string& path) {
  return plugin_load_record(
      list, list->slots, path, L"packer", [](wcx_plugin* p) -> const wchar_t* {
        bind_all(p);
        // The wide set is taken only when all four functions are present; with three of them and a
        // full narrow set, the plug-in runs narrow.
        if (p->OpenArchiveW && p->CloseArchiveW && p->ReadHeaderW && p->ProcessFileW) {
          p->wide = 1;
        } else if (!(p->OpenArchive && p->CloseArchive && p->ReadHeader && p->ProcessFile)) {
          return L"OpenArchive, CloseArchive, ReadHeader and ProcessFile";
        }
        if (p->wide && p->GetPackerFileExtW) {
          // Zeroed first, so a plug-in that writes nothing yields an empty extension.
          char16_t buffer[WCX_NAME_MAX] = {};
          p->GetPackerFileExtW(buffer, WCX_NAME_MAX);
          p->default_ext = plugin_from_utf16(buffer, WCX_NAME_MAX - 1);
        } else if (!p->wide && p->GetPackerFileExt) {
          char buffer[WCX_NAME_MAX] = {};
          p->GetPackerFileExt(buffer, WCX_NAME_MAX);
          p->default_ext = plugin_from_narrow(buffer, WCX_NAME_MAX - 1);
        }
        return nullptr;
      });
}

// A null list acts as an empty one, so a walk over it ends at once.
wcx_plugin* wcx_first_plugin(wcx_list* list) { return list ? list->slots.first() : nullptr; }
wcx_plugin* wcx_next_plugin(wcx_list* list, const wcx_plugin* after) {
  return list ? list->slots.next(after) : nullptr;
}
size_t wcx_plugin_count(wcx_list* list) { return list ? list->slots.count() : 0; }

bool wcx_has_caps(const wcx_plugin* p, int bits) {
  int caps = 0;
  if (p->wide && p->GetPackerCapsW)
    caps = p->GetPackerCapsW();
  else if (!p->wide && p->GetPackerCaps)
    caps = p->GetPackerCaps();
  else
    return false;
  // Every requested bit must be set: caps 5 satisfies bits 4, but not bits 6, where only 4
  // remains.
  return (caps & bits) == bits;
}

bool wcx_can_create(const wcx_plugin* p) { return wcx_has_caps(p, WCX_CAPS_NEW); }
bool wcx_has_options(const wcx_plugin* p) { return wcx_has_caps(p, WCX_CAPS_OPTIONS); }

// Does nothing when the chosen set lacks the function; wcx_has_options looks at the capability
// bits instead, so the two can disagree.
void wcx_configure(const wcx_plugin* p, void* parent) {
  if (p->wide && p->ConfigurePackerW)
    p->ConfigurePackerW(parent, p->module);
  else if (!p->wide && p->ConfigurePacker)
    p->ConfigurePacker(parent, p->module);
}

// The reference points into the plug-in's record, so it must not outlive it, and
// wcx_set_default_ext changes the text behind it.
const std::wstring& wcx_get_default_ext(const wcx_plugin* p) { return p->default_ext; }

// Longer text is cut without notice, not refused.
void wcx_set_default_ext(wcx_plugin* p, const std::wstring& extension) {
  p->default_ext = extension.substr(0, WCX_NAME_MAX - 1);
}

std::wstring wcx_plugin_file_name(const wcx_plugin* p, bool full) {
  return full ? plugin_from_narrow(p->path.c_str(), p->path.size()) : plugin_file_name(p->path);
}
