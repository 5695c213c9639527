// The software-update page: reading the update-information document (XML
// listing the available releases), fetching it over HTTP, and the panel that
// shows the releases as a table against the installed program's date.
// Everything that comes from the network is shown as text: cells are
// escaped, and only http and https addresses become download links.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <wx/datetime.h>
#include <wx/html/htmlwin.h>
#include <wx/longlong.h>
#include <wx/panel.h>

#include "helpers/dialogbase.h"

class wxInputStream;
class wxMemoryBuffer;

struct UpdateRelease {
  wxString name;     // the element name
  wxString label;    // the "name" attribute, else the element name
  int platform = 0;  // a wxOperatingSystemId
  int major = 0, minor = 0, patch = 0;
  wxDateTime date;
  wxString url;
};
typedef std::vector<UpdateRelease> UpdateReleaseArray;

// Reads the document; false for a load failure, another root name, or a
// release without a valid "date" (the releases before it stay in the array).
bool ParseUpdateInfo(wxInputStream& stream, const wxString& rootName, UpdateReleaseArray& releases);

// "Newer" when second is below first, "Older" above, "Same" equal.
wxString GetVersionComparisonText(wxLongLong first, wxLongLong second, bool* same);

// Fetches an http:// or https:// address into data; on failure error says
// why (no connection, an HTTP status, a refused address or certificate, an
// answer longer than maxBytes). An https address is fetched through libcurl
// with the peer's certificate and name checked against the system's
// authorities, and follows redirections only to https addresses. Blocks:
// the page calls it on a worker thread; setting *cancel (when given) makes it
// give up within a tenth of a second, a name look-up in progress aside.
bool FetchUpdateInfo(const wxString& address, wxMemoryBuffer& data, wxString* error,
                     int timeoutSeconds = 30, size_t maxBytes = 1024 * 1024,
                     const std::atomic<bool>* cancel = nullptr);

// An HTML window whose links open in the web browser, with registered
// handlers for targets of the program's own ("wx": the toolkit's information).
class wxHtmlWindowLink : public wxHtmlWindow {
 public:
  typedef std::function<void(wxWindow* parent)> LinkHandler;

  wxHtmlWindowLink();
  wxHtmlWindowLink(wxWindow* parent, wxWindowID id = wxID_ANY,
                   const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxHW_DEFAULT_STYLE, const wxString& name = "htmlWindow");

  void OnLinkClicked(const wxHtmlLinkInfo& link) override;
  void SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int noUnitsX, int noUnitsY,
                     int xPos = 0, int yPos = 0, bool noRefresh = false) override;
  int GetContentHeight() const { return m_contentHeight; }

  std::map<wxString, LinkHandler> m_handlers;

 protected:
  wxSize DoGetBestSize() const override;
  // Whether the link comes from a release of the left button (or from no
  // mouse at all), the one way a link is followed.
  static bool IsFollowClick(const wxHtmlLinkInfo& link);
  void FollowLink(const wxString& target);

  int m_contentHeight = 0;

 private:
  void AddOwnHandlers();
  wxDECLARE_DYNAMIC_CLASS(wxHtmlWindowLink);
};

// The update table's window: a download link first asks whether to close
// the program, so that the installer can replace it.
class wxUpdateHtmlWindow : public wxHtmlWindowLink {
 public:
  wxUpdateHtmlWindow() = default;
  void OnLinkClicked(const wxHtmlLinkInfo& link) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(wxUpdateHtmlWindow);
};

class CUpdatePanelBase : public wxPanel {
 public:
  CUpdatePanelBase();
  // Stops a check still running and waits for its thread (a tenth of a
  // second, or a name look-up in progress).
  ~CUpdatePanelBase() override;

  virtual void InitUpdateLink() {}
  virtual void CheckForUpdates() {}
  // The installed build's time a release is measured against: the check's
  // own unless the page knows better for that kind of release.
  virtual wxDateTime GetInstalledTime(const UpdateRelease& /*release*/,
                                      const wxDateTime& installed) const {
    return installed;
  }

  void AddRelease(const UpdateRelease& release, const wxDateTime& installed, const wxString& label);
  void ShowReleases();
  void EnableControls(bool busy);

  // The whole check against an address: fetch, parse with the root name,
  // one row per release measured against `installed` (invalid: no status),
  // then the table. The fetch runs on a worker thread with a bounded answer
  // and a time-out, so the window never waits; the rest happens on the main
  // thread when the answer is in. A failure is reported in a message box and
  // leaves the page as it was. False when a check is running already.
  bool CheckForUpdatesAt(const wxString& address, const wxString& rootName,
                         const wxDateTime& installed);
  bool IsChecking() const { return m_worker.joinable(); }
  // The time-out of the next checks (seconds).
  void SetCheckTimeout(int seconds) { m_timeoutSeconds = seconds; }
  // The address held by the "download" button's tool tip.
  wxString GetUpdateAddress();

  const wxArrayString& GetRows() const { return m_rows; }

 protected:
  wxSize DoGetBestSize() const override;
  void OnCheck(wxCommandEvent& event);

  wxArrayString m_rows;

 private:
  struct PendingCheck;
  void FinishCheck(const PendingCheck& check);

  std::thread m_worker;
  // Cleared when the page goes, so that an answer still on its way finds
  // nobody to fill.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
  int m_timeoutSeconds = 30;
  wxDECLARE_EVENT_TABLE();
};

class CUpdateDialog : public CDialog {
 public:
  bool Create(wxWindow* parent);
  CUpdatePanelBase* GetPanel() const { return m_panel; }

 private:
  CUpdatePanelBase* m_panel = nullptr;
};

void ShowUpdateDialog(wxWindow* parent, const wxIcon& icon);
