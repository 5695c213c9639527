#include "tools/register.h"

#include "core/module.h"
#include "core/services.h"
#include "tools/aboutbox.h"
#include "tools/ping.h"
#include "tools/luaconsole.h"
#include "tools/sysinfo.h"
#include "tools/tasklist.h"
#include "tools/timesync.h"
#include "tools/updatecheck.h"

namespace {

class CTools : public CToolServices {
 public:
  bool ShowAbout(wxFrame* frame) override {
    ShowAboutBox(frame);
    return true;
  }
  bool ShowTaskList(wxWindow* parent) override {
    ::ShowTaskList(parent);
    return true;
  }
  bool ShowSystemInfo(wxWindow* parent) override {
    ::ShowSystemInfo(parent);
    return true;
  }
  bool RunTimeSync(wxWindow* parent) override {
    // The server last used in this run is where the prompt starts.
    wxOrviskModule* module = GetModule();
    wxString server = module ? module->GetTimeServer() : wxString("pool.ntp.org:123");
    ::RunTimeSync(parent, server);
    if (module) module->SetTimeServer(server);
    return true;
  }
  bool RunPing(wxWindow* parent) override {
    RunPingDialog(parent);
    return true;
  }
  bool OpenLuaTerminal() override { return ::OpenLuaTerminal() != nullptr; }
};

}  // namespace

void RegisterTools() {
  static CTools services;
  InstallService<CToolServices>(&services);
  // The update dialog's page is made by the XRC loader by its class name:
  // naming its class record here keeps it linked.
  (void)CLASSINFO(CUpdatePanel);
}
