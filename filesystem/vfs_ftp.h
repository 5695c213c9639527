// The FTP driver ("ftp", registry row 5): an FTP site browsed like a folder
// through the toolkit's FTP client. Paths use '/' and are taken from the
// server's root; the connection is made by vfs_ftp_connect and handed to the
// descriptor's open as its driver options, after which the file system owns
// it. Everything runs on the thread that made the connection.
#pragma once

#include <string>
#include <vector>

#include "filesystem/vfs_types.h"

class wxFTP;

// What connecting needs of an FTP site.
struct vfs_ftp_site {
  std::wstring user;      // empty: the anonymous user "ftp"
  std::wstring password;  // never logged
  std::wstring host;
  unsigned short port = 21;
  bool passive = true;
  std::wstring folder;  // changed to after the login when not empty
};

// Connects and logs in (time-out 120 seconds); null on failure. The start
// folder, when the site has one, is given back through folder_out. May run
// on a worker thread: the connection then waits without the main thread's
// socket events, on whichever thread uses it afterwards.
wxFTP* vfs_ftp_connect(const vfs_ftp_site* site, std::wstring* folder_out);
// Checks a connection made by vfs_ftp_connect before it is used: the server
// answers its system query and lists its root, and the connection is left in
// the folder it was in. The root's usable names go to names (may be null).
// Commands and replies are shown in the connection's protocol log when it
// has one. The toolkit's own listing is not used: its line reader never
// returns once the event loop has seen the data connection close under it.
bool vfs_ftp_check_connection(wxFTP* connection, std::vector<std::wstring>* names);
// Closes and deletes a connection that was not handed to a file system.
void DeleteFtpConnection(wxFTP** connection);

// 1 when the server closed the control connection or stopped answering:
// every further command of this file system fails, and the site must be
// connected again. 0 for a working connection and for other file systems.
int vfs_ftp_connection_lost(vfs_fs* fs);

// Put into its registry row (VFS_ROW_FTP) by vfs_register_drivers().
extern const vfs_fs_type g_ftpFsType;
