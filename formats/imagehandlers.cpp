/*
 * Holds what image loaders and savers share: a size limit with its message, a load error kept per
 * thread, a bounded read of a whole stream, a seekable output stream into memory, and the
 * registration of the handlers. Registration changes wxImage's global handler list, first removing
 * a PNG, JPEG or XPM handler that is not of our class, then adding ours where the type is free.
 */
#include "formats/imagehandlers.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/stream.h>

#include "formats/pnghandler.h"
#include "formats/xpmhandler.h"

namespace {
thread_local wxString t_lastLoadError;
}  // namespace

bool IsImageSizeAllowed(int64_t width, int64_t height) {
  // The side limits are tested before the product, which therefore stays at or below 65535 * 65535
  // = 4294836225 and cannot overflow 64 bits.
  return width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
         width * height <= kMaxImagePixels;
}

wxString ImageTooLargeText(int64_t width, int64_t height) {
  return wxString::Format(_("The picture is too large (%lld x %lld pixels)."),
                          static_cast<long long>(width), static_cast<long long>(height));
}

wxString GetLastImageLoadError() { return t_lastLoadError; }
void SetLastImageLoadError(const wxString& text) { t_lastLoadError = text; }

// On false, bytes may still hold the part read so far.
bool ReadWholeStream(wxInputStream& stream, std::vector<uint8_t>& bytes, size_t limit) {
  bytes.clear();
  const wxFileOffset length = stream.GetLength();
  const wxFileOffset at = stream.TellI();
  // The length only allows an early refusal and one allocation; the loop enforces the limit again
  // on what really arrives.
  if (length != wxInvalidOffset && at != wxInvalidOffset && length >= at) {
    if (size_t(length - at) > limit) return false;
    bytes.reserve(size_t(length - at));
  }
  uint8_t chunk[65536];
  while (true) {
    stream.Read(chunk, sizeof chunk);
    const size_t got = stream.LastRead();
    if (got > limit - bytes.size()) return false;
    bytes.insert(bytes.end(), chunk, chunk + got);
    // End of stream also makes IsOk() false, so it has to be tested first.
    if (stream.Eof() || got == 0) break;
    if (!stream.IsOk()) return false;
  }
  return stream.GetLastError() == wxSTREAM_NO_ERROR || stream.GetLastError() == wxSTREAM_EOF;
}

size_t CByteOutputStream::OnSysWrite(const void* buffer, size_t size) {
  const char* bytes = static_cast<const char*>(buffer);
  if (m_position > m_bytes.size()) m_bytes.resize(m_position);
  // With 10 bytes held and the position at 8, a write of 5 replaces 2, appends 3 and leaves the
  // position at 13.
  const size_t overwritten = std::min(size, m_bytes.size() - m_position);
  std::copy(bytes, bytes + overwritten, m_bytes.begin() + long(m_position));
  // std::vector grows by doubling: appending stays linear overall.
  m_bytes.insert(m_bytes.end(), bytes + overwritten, bytes + size);
  m_position += size;
  return size;
}

wxFileOffset CByteOutputStream::OnSysSeek(wxFileOffset offset, wxSeekMode mode) {
  wxFileOffset base = 0;
  if (mode == wxFromCurrent) base = wxFileOffset(m_position);
  if (mode == wxFromEnd) base = wxFileOffset(m_bytes.size());
  const wxFileOffset target = base + offset;
  if (target < 0) return wxInvalidOffset;
  // A target past the end is accepted; the gap is filled with zeros only by the next write.
  m_position = size_t(target);
  return target;
}

void RegisterProgramImageHandlers() {
  // The toolkit's PNG handler goes: its name and type are ours now.
  if (wxImageHandler* png = wxImage::FindHandler(wxBITMAP_TYPE_PNG))
    if (!png->IsKindOf(wxCLASSINFO(CPngHandler))) wxImage::RemoveHandler(png->GetName());
  // The repeated lookup leaves a handler of our own class in place.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::InsertHandler(new CPngHandler);
  // The same for JPEG, in the toolkit's place in the list.
  if (wxImageHandler* jpeg = wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
    if (!jpeg->IsKindOf(wxCLASSINFO(CJpegHandler))) wxImage::RemoveHandler(jpeg->GetName());
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new CJpegHandler);
  if (!wxImage::FindHandler(wxBitmapType(7))) wxImage::AddHandler(new CXbmHandler);
  // The toolkit's XPM handler goes too: its decoder reads past a hostile
  // file's end; ours checks the text first.
  if (wxImageHandler* xpm = wxImage::FindHandler(wxBITMAP_TYPE_XPM))
    if (!xpm->IsKindOf(wxCLASSINFO(CXpmHandler))) wxImage::RemoveHandler(xpm->GetName());
  if (!wxImage::FindHandler(wxBITMAP_TYPE_XPM)) wxImage::AddHandler(new CXpmHandler);
  if (!wxImage::FindHandler(wxBitmapType(kSgiBitmapType))) wxImage::AddHandler(new CSgiRgbHandler);
}
