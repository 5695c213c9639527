#include "helpers/fileconfigex.h"

#include <wx/convauto.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The toolkit's conversion of the file, its state (byte-order mark, UTF-8 or
// the fallback encoding, found when the file was read) shared by every copy:
// the toolkit keeps a copy of the conversion it is given, and the text must
// be converted here exactly as it would convert it.
class SharedConvAuto : public wxMBConv {
 public:
  explicit SharedConvAuto(std::shared_ptr<wxConvAuto> conv) : conv_(std::move(conv)) {}

  size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src,
                 size_t srcLen = wxNO_LEN) const override {
    return conv_->ToWChar(dst, dstLen, src, srcLen);
  }
  size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src,
                   size_t srcLen = wxNO_LEN) const override {
    return conv_->FromWChar(dst, dstLen, src, srcLen);
  }
  size_t GetMaxCharLen() const override { return conv_->GetMaxCharLen(); }
  size_t GetMBNulLen() const override { return conv_->GetMBNulLen(); }
  bool IsUTF8() const override { return conv_->IsUTF8(); }
  wxMBConv* Clone() const override { return new SharedConvAuto(conv_); }

 private:
  std::shared_ptr<wxConvAuto> conv_;
};

// Carries wide text through wxFileConfig::Save unchanged: Save is the one
// way to the lines of the file, but it converts each line and cuts it at its
// first zero byte. Each character becomes five bytes from 1 to 255 (a NUL
// character included); only a terminating NUL becomes a zero byte.
class WideCarrier : public wxMBConv {
 public:
  size_t ToWChar(wchar_t*, size_t, const char*, size_t = wxNO_LEN) const override {
    return wxCONV_FAILED;
  }
  size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src,
                   size_t srcLen = wxNO_LEN) const override {
    if (srcLen == wxNO_LEN) srcLen = wcslen(src) + 1;
    const bool terminated = srcLen > 0 && src[srcLen - 1] == L'\0';
    const size_t characters = terminated ? srcLen - 1 : srcLen;
    const size_t needed = characters * kBytes + (terminated ? 1 : 0);
    if (!dst) return needed;
    if (dstLen < needed) return wxCONV_FAILED;
    for (size_t i = 0; i < characters; ++i) {
      uint32_t value = static_cast<uint32_t>(src[i]);
      for (size_t k = 0; k < kBytes; ++k) {
        *dst++ = static_cast<char>(value % 255 + 1);
        value /= 255;
      }
    }
    if (terminated) *dst = '\0';
    return needed;
  }
  wxMBConv* Clone() const override { return new WideCarrier; }

  static wxString Decode(const char* bytes, size_t length) {
    wxString text;
    text.reserve(length / kBytes);
    for (size_t at = 0; at + kBytes <= length; at += kBytes) {
      uint32_t value = 0;
      for (size_t k = kBytes; k-- > 0;)
        value = value * 255 + (static_cast<unsigned char>(bytes[at + k]) - 1);
      text += static_cast<wchar_t>(value);
    }
    return text;
  }

 private:
  static constexpr size_t kBytes = 5;  // 255^5 > 2^32
};

// The bytes of the file; false when there is none or it cannot be read.
bool ReadWholeFile(const wxString& path, std::string& bytes) {
  wxLogNull quiet;  // a missing file is no error here
  wxFile file;
  if (!wxFileExists(path) || !file.Open(path)) return false;
  const wxFileOffset length = file.Length();
  if (length < 0) return false;
  bytes.resize(static_cast<size_t>(length));
  return length == 0 || file.Read(&bytes[0], bytes.size()) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

wxFileConfigEx::wxFileConfigEx(const wxString& appName, const wxString& localFilename, long style,
                               int umask)
    : wxFileConfigEx(appName, localFilename, style, umask, std::make_shared<wxConvAuto>()) {}

wxFileConfigEx::wxFileConfigEx(const wxString& appName, const wxString& localFilename, long style,
                               int umask, const std::shared_ptr<wxConvAuto>& conv)
    : wxFileConfig(appName, wxEmptyString, localFilename, wxEmptyString, style,
                   SharedConvAuto(conv)),
      m_conv(conv),
      m_umask(umask) {
  SetUmask(umask);
  const wxFileName local(localFilename);
  if (!localFilename.empty() && local.IsAbsolute()) m_path = local.GetFullPath();
}

wxFileConfigEx::~wxFileConfigEx() {
  // The toolkit's destructor flushes too, but with its own Flush.
  if (m_mayDiffer) Flush();
}

bool wxFileConfigEx::Flush(bool currentOnly) {
  if (!m_mayDiffer || m_path.empty()) return wxFileConfig::Flush(currentOnly);

  // The text the toolkit would write. Save also marks the configuration
  // saved, so the toolkit's own Flush writes nothing after this one.
  wxMemoryOutputStream carried;
  if (!Save(carried, WideCarrier())) return wxFileConfig::Flush(currentOnly);
  const size_t carriedLength = carried.GetOutputStreamBuffer()->GetBufferSize();
  const wxString text = WideCarrier::Decode(
      static_cast<const char*>(carried.GetOutputStreamBuffer()->GetBufferStart()), carriedLength);

  // Converted as the toolkit's wxFile::Write converts it: an empty result of
  // a text that is not empty is a failed conversion.
  SharedConvAuto conv(m_conv);
  const wxScopedCharBuffer bytes = text.mb_str(conv);
  const bool converted = text.empty() || bytes.length() != 0;

  std::string onDisk;
  if (converted && ReadWholeFile(m_path, onDisk) && onDisk.size() == bytes.length() &&
      (onDisk.empty() || std::memcmp(onDisk.data(), bytes.data(), onDisk.size()) == 0)) {
    m_mayDiffer = false;
    return true;
  }

  wxCHANGE_UMASK(m_umask);
  wxTempFile file(m_path);
  if (!file.IsOpened()) {
    wxLogError(_("can't open user configuration file."));
    return false;
  }
  if (!converted || !file.Write(bytes.data(), bytes.length())) {
    wxLogError(_("can't write user configuration file."));
    return false;
  }
  if (!file.Commit()) {
    wxLogError(_("Failed to update user configuration file."));
    return false;
  }
  m_mayDiffer = false;
  return true;
}

bool wxFileConfigEx::RenameEntry(const wxString& oldName, const wxString& newName) {
  m_mayDiffer = true;
  return wxFileConfig::RenameEntry(oldName, newName);
}

bool wxFileConfigEx::RenameGroup(const wxString& oldName, const wxString& newName) {
  m_mayDiffer = true;
  return wxFileConfig::RenameGroup(oldName, newName);
}

bool wxFileConfigEx::DeleteEntry(const wxString& key, bool groupIfEmptyAlso) {
  m_mayDiffer = true;
  return wxFileConfig::DeleteEntry(key, groupIfEmptyAlso);
}

bool wxFileConfigEx::DeleteGroup(const wxString& key) {
  m_mayDiffer = true;
  return wxFileConfig::DeleteGroup(key);
}

bool wxFileConfigEx::DeleteAll() {
  // The toolkit removes the file and starts again from nothing saved.
  const bool removed = wxFileConfig::DeleteAll();
  if (removed) m_mayDiffer = false;
  return removed;
}

bool wxFileConfigEx::DoWriteString(const wxString& key, const wxString& value) {
  m_mayDiffer = true;
  return wxFileConfig::DoWriteString(key, value);
}

bool wxFileConfigEx::DoWriteLong(const wxString& key, long value) {
  m_mayDiffer = true;
  return wxFileConfig::DoWriteLong(key, value);
}

#if wxUSE_BASE64
bool wxFileConfigEx::DoWriteBinary(const wxString& key, const wxMemoryBuffer& buf) {
  m_mayDiffer = true;
  return wxFileConfig::DoWriteBinary(key, buf);
}
#endif
