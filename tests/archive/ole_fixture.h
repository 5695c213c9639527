// A small writer of OLE compound files for the tests, over libgsf: a list of
// elements (paths with '\\' between storage names) becomes a file with
// nested storages, streams and storage modification times.
#pragma once

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-impl.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <map>
#include <string>
#include <vector>

namespace pvx_test {

struct OleElement {
  std::string path;        // "Storage\\Sub\\Stream"; a storage ends with '\\'
  std::string data;        // of a stream
  long long modified = 0;  // of a storage, seconds since 1970 (0 = none)
};

// Writes the elements in order (a storage before what it holds); false on
// any failure.
inline bool write_ole_file(const std::string& path, const std::vector<OleElement>& elements) {
  gsf_init();
  GError* error = nullptr;
  GsfOutput* out = gsf_output_stdio_new(path.c_str(), &error);
  if (!out) return false;
  GsfOutfile* root = gsf_outfile_msole_new(out);
  g_object_unref(out);
  std::map<std::string, GsfOutfile*> storages{{"", root}};
  bool ok = true;
  for (const OleElement& e : elements) {
    const bool is_storage = !e.path.empty() && e.path.back() == '\\';
    std::string path = is_storage ? e.path.substr(0, e.path.size() - 1) : e.path;
    size_t cut = path.rfind('\\');
    std::string parent = cut == std::string::npos ? "" : path.substr(0, cut);
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    GsfOutput* child = gsf_outfile_new_child(storages[parent], name.c_str(), is_storage);
    if (!child) return false;
    if (e.modified) {
      GDateTime* t = g_date_time_new_from_unix_utc(e.modified);
      gsf_output_set_modtime(child, t);
      g_date_time_unref(t);
    }
    if (is_storage) {
      storages[path] = GSF_OUTFILE(child);
      continue;
    }
    ok = ok &&
         gsf_output_write(child, e.data.size(), reinterpret_cast<const guint8*>(e.data.data()));
    ok = gsf_output_close(child) && ok;
    g_object_unref(child);
  }
  // Storages close after what they hold, the root last.
  for (auto it = storages.rbegin(); it != storages.rend(); ++it) {
    ok = gsf_output_close(GSF_OUTPUT(it->second)) && ok;
    g_object_unref(it->second);
  }
  return ok;
}

}  // namespace pvx_test
