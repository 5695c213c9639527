// JPEG reading straight into the picture's pixels: the header's size is
// checked before any pixel is allocated, the file is read in large blocks,
// and libjpeg writes the rows into the picture itself (no row copied).
// CMYK files, which need the toolkit's inversion, and writing stay the
// toolkit's.
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

#include <wx/intl.h>
#include <wx/stream.h>

#include "formats/imagehandlers.h"

namespace {

const size_t kReadBlock = 1 << 16;

struct StreamSource {
  jpeg_source_mgr base;
  wxInputStream* stream;
  const std::atomic<bool>* abort;
  JOCTET buffer[kReadBlock];
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
  auto* source = reinterpret_cast<StreamSource*>(info->src);
  const bool abort = source->abort && source->abort->load();
  const size_t got = abort ? 0 : source->stream->Read(source->buffer, kReadBlock).LastRead();
  if (got == 0) {
    // A cut file: the end marker, so that libjpeg ends with a warning and
    // grey rows rather than reading past what is there.
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    source->base.bytes_in_buffer = 2;
  } else {
    source->base.bytes_in_buffer = got;
  }
  source->base.next_input_byte = source->buffer;
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  auto* source = reinterpret_cast<StreamSource*>(info->src);
  while (count > 0) {
    if (size_t(count) <= source->base.bytes_in_buffer) {
      source->base.next_input_byte += count;
      source->base.bytes_in_buffer -= size_t(count);
      return;
    }
    count -= long(source->base.bytes_in_buffer);
    FillInput(info);
  }
}

void TermSource(j_decompress_ptr) {}

struct Failure {
  jpeg_error_mgr base;
  jmp_buf jump;
};

void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1); }

void OnJpegMessage(j_common_ptr) {}

enum DecodeResult { DECODE_OK, DECODE_FAILED, DECODE_CMYK, DECODE_TOO_LARGE };

// libjpeg leaves by longjmp: nothing with a destructor lives in this frame
// from the jump's set-up on.
DecodeResult Decode(jpeg_decompress_struct& info, StreamSource& source, int denominator,
                    wxImage& image, int64_t* width, int64_t* height) {
  jpeg_create_decompress(&info);
  info.src = &source.base;
  jpeg_read_header(&info, TRUE);
  *width = info.image_width;
  *height = info.image_height;
  if (!IsImageSizeAllowed(info.image_width, info.image_height)) return DECODE_TOO_LARGE;
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) return DECODE_CMYK;
  info.out_color_space = JCS_RGB;
  // libjpeg reduces in the transform itself: far less work than reading
  // every pixel and shrinking afterwards.
  info.scale_num = 1;
  info.scale_denom = unsigned(denominator);
  jpeg_start_decompress(&info);
  if (info.output_components != 3) return DECODE_FAILED;
  auto* pixels = static_cast<unsigned char*>(
      malloc(size_t(info.output_width) * size_t(info.output_height) * 3));
  if (!pixels) return DECODE_FAILED;
  // The picture owns the pixels from here on, also when libjpeg leaves.
  image.SetData(pixels, int(info.output_width), int(info.output_height), false);
  const size_t stride = size_t(info.output_width) * 3;
  JSAMPROW rows[16];
  while (info.output_scanline < info.output_height) {
    const JDIMENSION left = info.output_height - info.output_scanline;
    const JDIMENSION batch = left < 16 ? left : 16;
    for (JDIMENSION i = 0; i < batch; ++i)
      rows[i] = pixels + size_t(info.output_scanline + i) * stride;
    if (jpeg_read_scanlines(&info, rows, batch) == 0) return DECODE_FAILED;
  }
  if (info.density_unit == 1 || info.density_unit == 2) {
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONX, info.X_density);
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONY, info.Y_density);
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT,
                    info.density_unit == 1 ? wxIMAGE_RESOLUTION_INCHES : wxIMAGE_RESOLUTION_CM);
  }
  jpeg_finish_decompress(&info);
  return DECODE_OK;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CJpegHandler, wxJPEGHandler);

bool ReadJpegImage(wxInputStream& stream, wxImage& image, bool* cmyk, int denominator,
                   const std::atomic<bool>* abort) {
  if (cmyk) *cmyk = false;
  if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8) return false;
  auto source = std::make_unique<StreamSource>();
  source->stream = &stream;
  source->abort = abort;
  source->base.init_source = InitSource;
  source->base.fill_input_buffer = FillInput;
  source->base.skip_input_data = SkipInput;
  source->base.resync_to_restart = jpeg_resync_to_restart;
  source->base.term_source = TermSource;
  source->base.bytes_in_buffer = 0;
  source->base.next_input_byte = nullptr;
  jpeg_decompress_struct info;
  Failure failure;
  info.err = jpeg_std_error(&failure.base);
  failure.base.error_exit = OnJpegError;
  failure.base.output_message = OnJpegMessage;
  wxImage decoded;
  volatile int64_t width = 0, height = 0;
  volatile DecodeResult result = DECODE_FAILED;
  if (setjmp(failure.jump) == 0) {
    int64_t w = 0, h = 0;
    result = Decode(info, *source, denominator, decoded, &w, &h);
    width = w;
    height = h;
  }
  jpeg_destroy_decompress(&info);
  if (result == DECODE_TOO_LARGE) SetLastImageLoadError(ImageTooLargeText(width, height));
  if (result == DECODE_CMYK && cmyk) *cmyk = true;
  if (result != DECODE_OK || (abort && abort->load())) return false;
  image = decoded;
  return true;
}

bool CJpegHandler::LoadFile(wxImage* image, wxInputStream& stream, bool verbose, int index) {
  SetLastImageLoadError(wxString());
  const wxFileOffset start = stream.TellI();
  bool cmyk = false;
  wxImage decoded;
  if (ReadJpegImage(stream, decoded, &cmyk)) {
    *image = decoded;
    return true;
  }
  // Ink colours are the toolkit's to turn into light.
  if (cmyk && start != wxInvalidOffset && stream.SeekI(start) != wxInvalidOffset)
    return wxJPEGHandler::LoadFile(image, stream, verbose, index);
  return false;
}
