// An old-style Windows metafile, plain or behind the placeable header,
// drawn through libwmf into a picture of the size asked. The bytes come from
// anywhere: the headers are tested here before libwmf sees them, and the
// picture asked of it is bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/image.h>

class CWmfPicture {
 public:
  // False when the bytes are neither a plain metafile (type 1 or 2, version
  // 1.0 or 3.0) nor a placeable one whose metafile behind the header is.
  bool Read(const uint8_t* data, size_t size);
  // The size: the placeable header's box in hundredths of a millimetre; a
  // plain metafile says nothing of its size: the shape of the first window
  // its records set, a thousand on the longer side (1000 x 1000 without one).
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool IsPlaceable() const { return m_placeable; }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  // The drawing on white, `width` x `height` pixels; invalid when libwmf
  // draws nothing, fails, or takes more than a few seconds.
  wxImage Render(int width, int height) const;

  static bool IsMetafileHeader(const uint8_t* data, size_t size);
  // A plain metafile's header, or a placeable header with one behind it.
  static bool IsHeader(const uint8_t* data, size_t size);

 private:
  // libwmf's drawing as rows of RGB; empty when it draws nothing.
  std::vector<uint8_t> Draw(int width, int height) const;

  std::vector<uint8_t> m_bytes;  // the whole file, headers included
  // What libwmf is given: the records up to the first one that does not fit
  // in the file, an end record, and a header whose record sizes are true
  // (libwmf allocates what the header claims).
  std::vector<uint8_t> m_play;
  int m_width = 0, m_height = 0;
  bool m_placeable = false;
  int m_box[4] = {0, 0, 0, 0};  // the placeable header's, in logical units
  int m_unitsPerInch = 0;
  // The first window origin and extent the records set.
  bool m_hasOrigin = false, m_hasExtent = false;
  int m_originX = 0, m_originY = 0, m_extentX = 0, m_extentY = 0;
};
