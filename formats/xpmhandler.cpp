#include "formats/xpmhandler.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include <wx/log.h>
#include <wx/stream.h>
#include <wx/xpmdecod.h>

#include "formats/imagehandlers.h"

wxIMPLEMENT_DYNAMIC_CLASS(CXpmHandler, wxXPMHandler);

namespace {

// The text of the largest allowed picture at one character a pixel is
// 256 MiB and its colour table may take as much again; nothing larger is
// read.
const size_t kMaxXpmBytes = size_t(512) << 20;

// Reads an unsigned decimal number after blanks; false without digits or
// past a bound no picture reaches.
bool ReadNumber(const char*& p, const char* end, int64_t& value) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  if (p >= end || *p < '0' || *p > '9') return false;
  value = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    if (value > (int64_t(1) << 40)) return false;
    ++p;
  }
  return true;
}

}  // namespace

bool SplitXpmLines(const char* data, size_t size, std::vector<std::string>* out, wxString* error) {
  if (!data) return false;
  // The decoder's buffer ends at the first NUL.
  const size_t length = strnlen(data, size);
  // Comments out, as the decoder does it (after a comment the character
  // moved into its place is passed over, as there), in one pass: a text of
  // a million comments is no slower than one of its length.
  std::string text;
  text.reserve(length);
  for (size_t p = 0; p < length;) {
    const char c = data[p];
    if (c == '"' || c == '\'') {
      size_t q = p + (c == '"' ? 1 : 2);
      if (q > length) return false;
      while (q < length && data[q] != c) ++q;
      if (q >= length) {
        text.append(data + p, length - p);
        break;
      }
      text.append(data + p, q + 1 - p);
      p = q + 1;
      continue;
    }
    if (c == '/' && p + 1 < length && data[p + 1] == '*') {
      const char* close = nullptr;
      for (const char* at = data + p + 2; at + 1 < data + length; ++at)
        if (at[0] == '*' && at[1] == '/') {
          close = at;
          break;
        }
      if (!close) return false;
      p = size_t(close - data) + 2;
      if (p < length) text += data[p++];
      continue;
    }
    text += c;
    ++p;
  }
  // The quoted strings, every one closed.
  std::vector<std::string> lines;
  for (size_t p = 0; p < text.size(); ++p) {
    if (text[p] != '"') continue;
    const size_t q = text.find('"', p + 1);
    if (q == std::string::npos) return false;
    // A line end inside a string ends a line, as in the decoder.
    const std::string quoted = text.substr(p + 1, q - p - 1);
    size_t start = 0;
    for (size_t nl = quoted.find('\n'); nl != std::string::npos; nl = quoted.find('\n', start)) {
      lines.push_back(quoted.substr(start, nl - start));
      start = nl + 1;
    }
    lines.push_back(quoted.substr(start));
    p = q + 1;
    if (p >= text.size()) break;
  }
  if (lines.empty()) return false;
  const char* h = lines[0].data();
  const char* end = h + lines[0].size();
  int64_t width, height, colours, chars;
  if (!ReadNumber(h, end, width) || !ReadNumber(h, end, height) || !ReadNumber(h, end, colours) ||
      !ReadNumber(h, end, chars))
    return false;
  if (width <= 0 || height <= 0 || colours <= 0 || chars <= 0 || chars > 31) return false;
  if (!IsImageSizeAllowed(width, height)) {
    if (error) *error = ImageTooLargeText(width, height);
    return false;
  }
  if (int64_t(lines.size()) < 1 + colours + height) return false;
  // The decoder takes each colour's key from the start of its line, and
  // every row's pixels: the picture is no larger than the text.
  for (int64_t colour = 0; colour < colours; ++colour)
    if (int64_t(lines[size_t(1 + colour)].size()) < chars) return false;
  for (int64_t row = 0; row < height; ++row)
    if (int64_t(lines[size_t(1 + colours + row)].size()) < width * chars) return false;
  if (out) *out = std::move(lines);
  return true;
}

bool ReadXpmImage(const char* data, size_t size, wxImage& image, wxString* error, bool verbose) {
  std::vector<std::string> lines;
  if (!SplitXpmLines(data, size, &lines, error)) return false;
  std::vector<const char*> pointers;
  pointers.reserve(lines.size() + 1);
  for (const std::string& line : lines) pointers.push_back(line.c_str());
  pointers.push_back(nullptr);
  std::unique_ptr<wxLogNull> quiet(verbose ? nullptr : new wxLogNull);
  wxXPMDecoder decoder;
  const wxImage read = decoder.ReadData(pointers.data());
  if (!read.IsOk()) return false;
  image = read;
  return true;
}

bool CXpmHandler::LoadFile(wxImage* image, wxInputStream& stream, bool verbose, int) {
  SetLastImageLoadError(wxString());
  std::vector<uint8_t> bytes;
  if (!image || !ReadWholeStream(stream, bytes, kMaxXpmBytes)) return false;
  wxString error;
  wxImage decoded;
  if (!ReadXpmImage(reinterpret_cast<const char*>(bytes.data()), bytes.size(), decoded, &error,
                    verbose)) {
    SetLastImageLoadError(error);
    if (verbose && !error.empty()) wxLogError("%s", error);
    return false;
  }
  *image = decoded;
  return true;
}
