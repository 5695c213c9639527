// A settings file that is rewritten only when its text changes.
//
// The toolkit's file configuration rewrites its whole file (a temporary file,
// then a rename) whenever a value was written or an entry or group deleted
// since the last write, even when the text comes out as it was: the program
// saves every option at exit, deleting and writing its lists again, so every
// exit rewrote the settings file, twice, although nothing had changed. This
// one builds the text the toolkit would write, converts it as the toolkit
// would (the conversion's state, chosen when the file was read, is shared
// with the toolkit's), and writes only when the bytes differ from the file
// on disk. What it writes, how (temporary file, rename, the umask), and the
// errors it reports are the toolkit's.
#pragma once

#include <wx/fileconf.h>

#include <memory>

class wxConvAuto;

class wxFileConfigEx : public wxFileConfig {
 public:
  // As wxFileConfig with wxConvAuto. umask: the mask the file is created
  // under (-1: the process's own); it stays the one given here.
  wxFileConfigEx(const wxString& appName, const wxString& localFilename, long style,
                 int umask = -1);
  ~wxFileConfigEx() override;

  // Writes the file when its text changed since it was read or last
  // written; true when nothing needed writing. A failure is reported (as the
  // toolkit reports it) and the next Flush tries again.
  bool Flush(bool currentOnly = false) override;

  bool RenameEntry(const wxString& oldName, const wxString& newName) override;
  bool RenameGroup(const wxString& oldName, const wxString& newName) override;
  bool DeleteEntry(const wxString& key, bool groupIfEmptyAlso = true) override;
  bool DeleteGroup(const wxString& key) override;
  bool DeleteAll() override;

 protected:
  bool DoWriteString(const wxString& key, const wxString& value) override;
  bool DoWriteLong(const wxString& key, long value) override;
#if wxUSE_BASE64
  bool DoWriteBinary(const wxString& key, const wxMemoryBuffer& buf) override;
#endif

 private:
  wxFileConfigEx(const wxString& appName, const wxString& localFilename, long style, int umask,
                 const std::shared_ptr<wxConvAuto>& conv);

  std::shared_ptr<wxConvAuto> m_conv;
  wxString m_path;  // absolute; empty: the toolkit's own Flush is used
  int m_umask;
  // Something was written, deleted or renamed since the file was read or
  // last written: the text may differ.
  bool m_mayDiffer = false;
};
