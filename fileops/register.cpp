#include "fileops/register.h"

#include "core/services.h"
#include "fileops/filedialog.h"
#include "fileops/password.h"

namespace {

class CFileOps : public CFileOpServices {
 public:
  int RunFileOperationDialog(wxWindow* parent, int kind, FileOperation& op) override {
    return ::RunFileOperationDialog(parent, kind, op);
  }
  int DispatchFileOperation(CFileSystemDir* folder, FileOperation& op) override {
    return ::DispatchFileOperation(folder, op);
  }
  bool PromptPassword(wxWindow* parent, wxString& password, bool confirm, const wxString& title,
                      const wxString& expected) override {
    return ::PromptPassword(parent, password, confirm, title, expected, nullptr, nullptr);
  }
};

}  // namespace

void RegisterFileOps() {
  static CFileOps services;
  InstallService<CFileOpServices>(&services);
}
