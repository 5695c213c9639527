#include "markup/register.h"

#include "core/services.h"

namespace {

class CMarkup : public CMarkupServices {
 public:
  void AddDocTemplates(wxDocManager* /*manager*/) override {}
};

}  // namespace

void RegisterMarkup() {
  static CMarkup services;
  InstallService<CMarkupServices>(&services);
}
