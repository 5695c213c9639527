// The update page of the update dialog: the releases the program's web site
// lists ("version.xml" below its address), each measured against this
// build's time (the companion library's for the release named "Extension
// library"). The fetch runs off the main thread with a bounded answer; an
// https address is fetched with the server's certificate checked.
#pragma once

#include "helpers/updateinfo.h"

// The address of the update document for a web site address.
wxString MakeUpdateAddress(const wxString& website);
// The web site address the check uses: the build's, or in the test mode the
// one PVX_TEST_WEBSITE names.
wxString GetUpdateWebsite();

class CUpdatePanel : public CUpdatePanelBase {
 public:
  CUpdatePanel();
  void InitUpdateLink() override;
  void CheckForUpdates() override;
  wxDateTime GetInstalledTime(const UpdateRelease& release,
                              const wxDateTime& installed) const override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CUpdatePanel);
};
