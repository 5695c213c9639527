// A translation catalogue compiled with msgfmt from po entries and installed
// for the lifetime of the object (language "xx", domain "pvx").
#pragma once

#include <cstdlib>
#include <string>

#include <wx/translation.h>

#include "filesystem/fs_test_util.h"

namespace pvx_test {

class Catalogue {
 public:
  explicit Catalogue(const std::string& po) {
    std::string folder = dir_.file("xx/LC_MESSAGES");
    std::string command = "mkdir -p '" + folder + "'";
    ok_ = pvx_test::system_bounded(command.c_str()) == 0;
    write_file(dir_.file("pvx.po"),
               "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" + po);
    command = "msgfmt -o '" + folder + "/pvx.mo' '" + dir_.file("pvx.po") + "'";
    ok_ = ok_ && pvx_test::system_bounded(command.c_str()) == 0;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(dir_.path());
    auto* translations = new wxTranslations;
    translations->SetLanguage("xx");
    ok_ = ok_ && translations->AddCatalog("pvx");
    wxTranslations::Set(translations);
  }
  ~Catalogue() { wxTranslations::Set(nullptr); }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;
  bool ok() const { return ok_; }

 private:
  TempDir dir_;
  bool ok_ = false;
};

}  // namespace pvx_test
