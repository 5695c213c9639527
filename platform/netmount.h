// Network folders through the desktop's GIO mounts (gvfs): connecting and
// disconnecting a share by its address (smb://, sftp://, ftp://, dav://),
// the folder a mounted share has on this disk, the shares of a server and
// the servers the desktop sees. Where no gvfs daemon runs on the session
// bus nothing can be mounted: the calls fail with GIO's reason.
#pragma once

#include <functional>
#include <string>
#include <vector>

// What the server asks for before it lets us in (GAskPasswordFlags).
enum {
  PVX_NET_NEED_PASSWORD = 1,
  PVX_NET_NEED_USERNAME = 2,
  PVX_NET_NEED_DOMAIN = 4,
  PVX_NET_ANONYMOUS_OK = 16,
};

struct pvx_net_login {
  std::string user, domain, password;
  bool anonymous = false;
  // Kept by the desktop's keyring for later sessions, instead of for this
  // session only.
  bool remember = false;
};

// The questions a mount may ask while it runs. Each returns false (or -1)
// when the user cancels; each may show a window (the wait below runs a
// context of its own, so the window's loop runs beside it). Null members
// cancel the question.
struct pvx_net_prompts {
  // message from the server, its proposals in login, need a set of the
  // flags above; true with the answer in login.
  std::function<bool(const std::string& message, unsigned need, pvx_net_login& login)> login;
  // message and the choices offered (a host key that is not known yet,
  // for example): the index chosen, or -1.
  std::function<int(const std::string& message, const std::vector<std::string>& choices)> question;
  // Called about every 50 ms while the mount runs; false cancels it (a
  // progress window's Cancel).
  std::function<bool()> keep_waiting;
};

// Whether this session can mount network folders: the desktop's gvfs daemon
// is installed for the session bus to start, and the session has a bus.
// Answered without connecting to the bus; a mount still fails with a clear
// reason when gvfs does not answer after all.
bool pvx_net_available();

// Whether the address is of a network kind GIO mounts (smb, sftp, ftp,
// ftps, dav, davs, afp, nfs).
bool pvx_net_is_network_uri(const std::string& uri);

// Mounts the share (nothing to do when it is mounted already). A failure or
// a cancel gives false with the reason in error ("" when the user
// cancelled). The wait ends after timeout_seconds in any case.
bool pvx_net_mount(const std::string& uri, const pvx_net_prompts& prompts, int timeout_seconds,
                   std::string* error);
// Unmounts the mount holding the address; false with the reason (a busy
// share says so).
bool pvx_net_unmount(const std::string& uri, int timeout_seconds, std::string* error);
// Whether a mount of the session holds the address.
bool pvx_net_is_mounted(const std::string& uri);
// The folder of this disk the address is reached through (gvfs's own
// folder under the user's runtime folder); empty when the share is not
// mounted or the desktop offers no such folder (no gvfs-fuse).
std::string pvx_net_local_path(const std::string& uri);

struct pvx_net_mount_info {
  std::string name;  // as the desktop shows it
  std::string uri;   // the mount's root address
  std::string path;  // its folder on this disk, or empty
};
// The network mounts of the session, in the desktop's order.
std::vector<pvx_net_mount_info> pvx_net_list_mounts();

struct pvx_net_place {
  std::string name;  // shown
  std::string uri;   // where it leads
};
// The children of a browsable place ("network:///" for the computers the
// desktop sees, "smb://server/" for a server's shares); empty when none or
// when the place cannot be read.
std::vector<pvx_net_place> pvx_net_list_places(const std::string& uri);
// The shares of a server (a bare name, "\\\\server" or an address of a
// kind above): their addresses joined with '\n'; empty when none.
std::string pvx_net_list_shares(const std::string& server);
// The computers of the network: "name\tIPv4" lines joined with '\n'; a
// computer whose name does not resolve to an IPv4 address is left out.
std::string pvx_net_list_servers();
