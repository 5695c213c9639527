/*
 * Loads PNG streams into a wxImage and writes them back through libpng, together with the
 * picture's text fields. CPngHandler is the toolkit's way in: its LoadFile and SaveFile wrap
 * LoadPngImage and SavePngImage and exchange the texts with two global records under one mutex. An
 * error inside libpng ends in OnError, which jumps back to the setjmp of the running load or save;
 * success and failure then meet in the same cleanup. For that reason the buffers are heap objects
 * created before setjmp and deleted by hand.
 */
#include "formats/pnghandler.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/thread.h>

#include "formats/imagehandlers.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPngHandler, wxImageHandler);

namespace {

// Indexed by the PNG_TEXT_ constants, so the order must follow theirs. The same strings are
// matched when loading and written as keys when saving.
const char* const kKeywords[PNG_TEXT_COUNT] = {
    "Title", "Author", "Description", "Copyright", "Comment", "Creation Time", "Software"};

// The text of the last load on the main thread and the save record; the
// lock keeps a reader from seeing half of a replacement.
std::mutex g_textLock;
PngTextMetadata g_loaded;
PngTextMetadata g_save;

// One per load or save, on that function's stack. libpng gets it both as the error pointer and as
// the I/O pointer, so the callbacks find the stream and the jump target without globals. A load
// sets only in, a save only out.
struct PngIo {
  wxInputStream* in = nullptr;
  wxOutputStream* out = nullptr;
  bool verbose = false;
  jmp_buf jump;
};

// libpng requires that its error function does not return. The message is logged first because the
// jump carries only the value 1.
void OnError(png_structp png, png_const_charp message) {
  auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
  if (io->verbose) wxLogDebug("libpng: %s", message);
  longjmp(io->jump, 1);
}

// Unlike OnError this returns, and libpng carries on with the picture.
void OnWarning(png_structp png, png_const_charp message) {
  auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
  if (io->verbose) wxLogWarning("%s", message);
}

void ReadBytes(png_structp png, png_bytep data, size_t length) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
  io->in->Read(data, length);
  // libpng counts on getting the full length, so a short read must not return normally. png_error
  // leaves through OnError.
  if (io->in->LastRead() != length) png_error(png, "Read Error");
}

void WriteBytes(png_structp png, png_bytep data, size_t length) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
  io->out->Write(data, length);
  if (io->out->LastWrite() != length) png_error(png, "Write Error");
}

// Does nothing, but has to be given: with a null flush function libpng falls back to its own,
// which takes the I/O pointer for a FILE.
void FlushBytes(png_structp) {}

// Folds A to Z only, so the result does not depend on the locale. The loop stops at the end of the
// shorter string, and the last comparison then tells "Title" from "Titles".
bool SameKeyword(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}

// Transparency of only 0 and 255 becomes a mask colour the picture does not
// use; any alpha between keeps the alpha plane.
void ChooseMaskOrAlpha(wxImage& image, bool grey, bool verbose) {
  const unsigned char* alpha = image.GetAlpha();
  if (!alpha) return;
  const size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
  bool transparent = false;
  for (size_t i = 0; i < count; ++i) {
    if (alpha[i] == 255) continue;
    // Nothing has been changed up to here, so leaving now keeps the picture and its alpha plane
    // intact.
    if (alpha[i] != 0) return;
    transparent = true;
  }
  if (!transparent) {
    image.ClearAlpha();
    return;
  }
  // In a grey picture every pixel has three equal samples, so 255, 0, 255 cannot occur and the
  // search for a free colour is left out.
  unsigned char r = 255, g = 0, b = 255;
  if (!grey && !image.FindFirstUnusedColour(&r, &g, &b, 1, 0, 0)) {
    if (verbose) wxLogWarning(_("Too many colours in PNG, the image may be slightly blurred."));
    r = 254, g = 0, b = 255;
  }
  unsigned char* rgb = image.GetData();
  for (size_t i = 0; i < count; ++i, rgb += 3) {
    if (alpha[i] == 0) {
      rgb[0] = r, rgb[1] = g, rgb[2] = b;
    } else if (rgb[0] == r && rgb[1] == g && rgb[2] == b) {
      // An opaque pixel can have the mask colour only when no free colour was found. It moves one
      // step in red, from 254, 0, 255 to 255, 0, 255, or it would turn transparent.
      rgb[0] = rgb[0] == 255 ? 254 : rgb[0] + 1;
    }
  }
  // Only now, as the loop above still reads the alpha plane that this frees.
  image.ClearAlpha();
  image.SetMaskColour(r, g, b);
}

}  // namespace

const char* PngTextKeyword(int field) {
  return field >= 0 && field < PNG_TEXT_COUNT ? kKeywords[field] : "";
}

// The picture is built in an image of its own and assigned at the end, so a failed load leaves the
// caller's image untouched. The text is filled as soon as the header is read and may hold values
// even when the result is false; LoadFile discards them then.
bool LoadPngImage(wxInputStream& stream, wxImage& image, PngTextMetadata* text, bool verbose) {
  PngIo io;
  io.in = &stream;
  io.verbose = verbose;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Everything libpng may jump over lives outside this frame's locals that
  // change after setjmp.
  std::vector<png_bytep>* rows = new std::vector<png_bytep>;
  std::vector<unsigned char>* pixels = new std::vector<unsigned char>;
  wxImage* result = new wxImage;
  // Changed after setjmp and read after a possible jump: without volatile its value would be
  // indeterminate there.
  volatile bool ok = false;
  // The first return is 0 and enters the block. A jump from OnError comes back here with 1 and
  // takes the other branch to the cleanup.
  if (setjmp(io.jump) == 0) {
    png_set_read_fn(png, &io, ReadBytes);
    // Text chunks larger than this are no titles; libpng drops them.
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (text) {
      png_textp chunks = nullptr;
      int count = 0;
      // png_read_info stops at the image data, so only text chunks placed before it are seen here.
      png_get_text(png, info, &chunks, &count);
      for (int field = 0; field < PNG_TEXT_COUNT; ++field) {
        // A field without a chunk comes out empty, and of several chunks with one keyword the
        // first is taken.
        text->text[field].clear();
        for (int i = 0; i < count; ++i)
          if (chunks[i].key && SameKeyword(chunks[i].key, kKeywords[field])) {
            if (chunks[i].text) text->text[field].assign(chunks[i].text, chunks[i].text_length);
            break;
          }
      }
    }
    // Checked before any memory for pixels is asked for, as the header alone decides how much that
    // would be. The message must be set before png_error, which does not return.
    if (!IsImageSizeAllowed(width, height)) {
      SetLastImageLoadError(ImageTooLargeText(width, height));
      png_error(png, "too large");
    }
    // A palette type has the colour bit set too, so palette pictures do not count as grey.
    const bool grey = (colourType & PNG_COLOR_MASK_COLOR) == 0;
    const bool hasAlpha =
        (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    // These calls bring every colour type to 8-bit RGB or RGBA: expand resolves palettes, small
    // grey depths and tRNS transparency, strip_16 halves 16-bit samples, and gray_to_rgb triples
    // the grey one.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (!hasAlpha) png_set_strip_alpha(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t channels = png_get_channels(png, info);
    // The code below steps through rows by width times channels. A row of another size would be
    // written past its place in the buffers, so it ends the load.
    if (png_get_rowbytes(png, info) != size_t(width) * channels || (channels != 3 && channels != 4))
      png_error(png, "unexpected row layout");
    // The false leaves the pixels uninitialised; each row is written below before the image is
    // handed out.
    if (!result->Create(int(width), int(height), false)) png_error(png, "out of memory");
    if (channels == 4) result->SetAlpha();
    unsigned char* rgb = result->GetData();
    unsigned char* alpha = result->GetAlpha();
    if (channels == 3 && passes == 1) {
      // RGB rows land in the picture itself: no second copy of a photo.
      for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(png, rgb + size_t(y) * width * 3, nullptr);
    } else {
      // Interlaced and RGBA rows go through one buffer.
      const size_t rowBytes = size_t(width) * channels;
      // An interlaced picture needs room for all rows at once, since each pass adds only some of
      // the pixels. At 100 by 50 in RGB that is 300 * 50 = 15000 bytes, while a plain RGBA picture
      // of that width needs one row of 400.
      pixels->resize(passes == 1 ? rowBytes : rowBytes * height);
      if (passes == 1) {
        for (png_uint_32 y = 0; y < height; ++y) {
          png_read_row(png, pixels->data(), nullptr);
          const unsigned char* p = pixels->data();
          for (png_uint_32 x = 0; x < width; ++x, p += channels) {
            unsigned char* out = rgb + (size_t(y) * width + x) * 3;
            out[0] = p[0], out[1] = p[1], out[2] = p[2];
            if (alpha) alpha[size_t(y) * width + x] = p[3];
          }
        }
      } else {
        rows->resize(height);
        // The pointers stay good because pixels is not resized after this.
        for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = pixels->data() + y * rowBytes;
        png_read_image(png, rows->data());
        const unsigned char* p = pixels->data();
        for (size_t i = 0; i < size_t(width) * height; ++i, p += channels) {
          rgb[i * 3] = p[0], rgb[i * 3 + 1] = p[1], rgb[i * 3 + 2] = p[2];
          if (alpha) alpha[i] = p[3];
        }
      }
    }
    // Reads on to the end of the file's chunks. An error there fails the load as well, since ok is
    // still false.
    png_read_end(png, nullptr);
    ChooseMaskOrAlpha(*result, grey, verbose);
    ok = true;
  } else if (verbose) {
    wxLogError(_("Couldn't load a PNG image - file is corrupted or not enough memory."));
  }
  png_destroy_read_struct(&png, &info, nullptr);
  // wxImage shares its data by reference count, so no pixels are copied and deleting result leaves
  // them with image.
  if (ok) image = *result;
  delete result;
  delete pixels;
  delete rows;
  return ok;
}

namespace {

// A colour packed as red, green, blue and alpha from the top byte down: 255, 128, 0 with alpha 255
// is 0xFF8000FF. The low byte is 0 where alpha plays no part.
struct PaletteKey {
  uint32_t value;
  bool operator==(const PaletteKey& o) const { return value == o.value; }
};
struct PaletteHash {
  size_t operator()(const PaletteKey& k) const { return std::hash<uint32_t>()(k.value); }
};

int IntOption(const wxImage& image, const char* name, int fallback) {
  return image.HasOption(name) ? image.GetOptionInt(name) : fallback;
}

}  // namespace

// The colour type is settled first, by counting colours if a palette is possible, and only then
// does libpng start. An invalid image returns false before anything is written.
bool SavePngImage(const wxImage& image, wxOutputStream& stream, const PngTextMetadata* text,
                  bool verbose) {
  if (!image.IsOk()) return false;
  const png_uint_32 width = png_uint_32(image.GetWidth()), height = png_uint_32(image.GetHeight());
  const unsigned char* rgb = image.GetData();
  const unsigned char* alphaPlane = image.HasAlpha() ? image.GetAlpha() : nullptr;
  const bool mask = image.HasMask();
  const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
  const int format = IntOption(image, "PngFormat", -1);

  // Palette: the colours (with their alpha) in order of first appearance,
  // the mask colour first; given up at the 257th.
  std::unordered_map<PaletteKey, int, PaletteHash> palette;
  std::vector<uint32_t> entries;
  // With no format option, or with 4, a palette is tried first; if there are too many colours the
  // picture falls through to RGB, because grey needs format 2 or 3.
  bool usePalette = format == -1 || format == 4;
  const bool paletteAlpha = alphaPlane && !mask;
  // Used both for building the palette and for looking pixels up, so the two agree. With alpha in
  // the key, one colour at two opacities takes two entries.
  auto keyOf = [&](size_t i) {
    const unsigned char* p = rgb + i * 3;
    const uint32_t a = paletteAlpha ? alphaPlane[i] : 0;
    return PaletteKey{uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | a};
  };
  if (usePalette) {
    // The mask colour has to be entry 0, because the tRNS chunk written later covers that entry
    // alone.
    if (mask && !alphaPlane) {
      const PaletteKey key{uint32_t(mr) << 24 | uint32_t(mg) << 16 | uint32_t(mb) << 8};
      palette.emplace(key, 0);
      entries.push_back(key.value);
    }
    const size_t count = size_t(width) * height;
    for (size_t i = 0; i < count && usePalette; ++i) {
      const PaletteKey key = keyOf(i);
      if (palette.find(key) != palette.end()) continue;
      if (entries.size() == 256) {
        usePalette = false;
        break;
      }
      palette.emplace(key, int(entries.size()));
      entries.push_back(key.value);
    }
  }
  // A palette carries its transparency in tRNS, not as a sample in the row.
  const bool withAlpha = !usePalette && (alphaPlane || mask);
  const bool grey = !usePalette && (format == 2 || format == 3);
  // Colour and grey are written at 8 or 16 bits only; a palette at 8.
  int depth = usePalette ? 8 : IntOption(image, "PngBitDepth", 8);
  if (depth != 16) depth = 8;
  int colourType = usePalette ? PNG_COLOR_TYPE_PALETTE
                   : grey     ? (withAlpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                              : (withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);

  PngIo io;
  io.out = &stream;
  io.verbose = verbose;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  const size_t samples = (grey ? 1 : 3) + (withAlpha ? 1 : 0);
  // On the heap because they grow after setjmp, as in LoadPngImage. The palette and entries are
  // complete by now and can stay ordinary locals.
  std::vector<unsigned char>* row = new std::vector<unsigned char>;
  std::vector<png_color>* plte = new std::vector<png_color>;
  std::vector<png_byte>* trns = new std::vector<png_byte>;
  std::vector<png_text>* chunks = new std::vector<png_text>;
  char* timeText = new char[32];
  volatile bool ok = false;
  if (setjmp(io.jump) == 0) {
    png_set_write_fn(png, &io, WriteBytes, FlushBytes);
    // Each tuning option is passed on only if the image has it; otherwise libpng's default holds.
    if (image.HasOption("PngF")) png_set_filter(png, 0, image.GetOptionInt("PngF"));
    if (image.HasOption("PngZL")) png_set_compression_level(png, image.GetOptionInt("PngZL"));
    if (image.HasOption("PngZM")) png_set_compression_mem_level(png, image.GetOptionInt("PngZM"));
    if (image.HasOption("PngZS")) png_set_compression_strategy(png, image.GetOptionInt("PngZS"));
    if (image.HasOption("PngZB"))
      png_set_compression_buffer_size(png, size_t(image.GetOptionInt("PngZB")));
    png_set_IHDR(png, info, width, height, depth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (usePalette) {
      for (uint32_t e : entries)
        plte->push_back(png_color{png_byte(e >> 24), png_byte(e >> 16), png_byte(e >> 8)});
      png_set_PLTE(png, info, plte->data(), int(plte->size()));
      if (mask && !alphaPlane) {
        // Entries beyond the end of tRNS count as opaque, so a single 0 makes just the mask colour
        // transparent.
        trns->push_back(0);
        png_set_tRNS(png, info, trns->data(), 1, nullptr);
      } else if (paletteAlpha) {
        // The cast keeps the low byte of the key, which is the alpha.
        for (uint32_t e : entries) trns->push_back(png_byte(e));
        png_set_tRNS(png, info, trns->data(), int(trns->size()), nullptr);
      }
    }
    // Resolution in pixels per metre.
    double rx = 0, ry = 0;
    // The separate values count only as a pair; with one of them missing, the common Resolution is
    // used if present.
    if (image.HasOption("ResolutionX") && image.HasOption("ResolutionY")) {
      rx = image.GetOptionInt("ResolutionX");
      ry = image.GetOptionInt("ResolutionY");
    } else if (image.HasOption("Resolution")) {
      rx = ry = image.GetOptionInt("Resolution");
    }
    const int unit = IntOption(image, "ResolutionUnit", 1);
    // Units 0 and 1 are per inch, 2 is per centimetre, others are taken as they are. 300 per inch
    // gives 300 * 39.37 = 11811.02, cut to 11811 per metre.
    const double factor = unit == 0 || unit == 1 ? 39.37007874015748 : unit == 2 ? 100.0 : 1.0;
    if (rx != 0 && ry != 0)
      png_set_pHYs(png, info, png_uint_32(rx * factor), png_uint_32(ry * factor),
                   PNG_RESOLUTION_METER);
    png_color_8 bits{};
    const png_byte significant = png_byte(depth);
    if (grey)
      bits.gray = significant;
    else
      bits.red = bits.green = bits.blue = significant;
    if (withAlpha) bits.alpha = significant;
    png_set_sBIT(png, info, &bits);
    // Without a text record neither the time stamp nor any text chunk is written.
    if (text) {
      const time_t now = time(nullptr);
      png_time stamp;
      png_convert_from_time_t(&stamp, now);
      png_set_tIME(png, info, &stamp);
      // On failure the buffer is made an empty string, since strlen may run over it below.
      if (!png_convert_to_rfc1123_buffer(timeText, &stamp)) timeText[0] = 0;
      const int order[] = {PNG_TEXT_TITLE,         PNG_TEXT_AUTHOR,   PNG_TEXT_DESCRIPTION,
                           PNG_TEXT_CREATION_TIME, PNG_TEXT_SOFTWARE, PNG_TEXT_COMMENT,
                           PNG_TEXT_COPYRIGHT};
      for (int field : order) {
        const std::string& value = text->text[field];
        // Empty fields are left out, except the creation time, which then gets the current time.
        if (value.empty() && field != PNG_TEXT_CREATION_TIME) continue;
        png_text chunk{};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = const_cast<char*>(kKeywords[field]);
        chunk.text = const_cast<char*>(value.empty() ? timeText : value.c_str());
        chunk.text_length = strlen(chunk.text);
        chunks->push_back(chunk);
      }
      png_set_text(png, info, chunks->data(), int(chunks->size()));
    }
    // Writes all that comes before the pixels, so the settings above have to be made by now.
    png_write_info(png, info);
    // A palette row has one byte per pixel. RGB with alpha at 16 bits has 4 samples of 2 bytes, so
    // 100 pixels take 800.
    row->resize(size_t(width) * (usePalette ? 1 : samples * size_t(depth / 8)));
    for (png_uint_32 y = 0; y < height; ++y) {
      unsigned char* out = row->data();
      for (png_uint_32 x = 0; x < width; ++x) {
        const size_t i = size_t(y) * width + x;
        const unsigned char* p = rgb + i * 3;
        if (usePalette) {
          auto found = palette.find(keyOf(i));
          // A mask-coloured pixel is the transparent entry 0.
          if (mask && !alphaPlane && p[0] == mr && p[1] == mg && p[2] == mb)
            *out++ = 0;
          else
            *out++ = found == palette.end() ? 255 : png_byte(found->second);
          continue;
        }
        auto put = [&](unsigned v8) {
          // 16-bit samples repeat the byte: 0xFF is 0xFFFF, fully white.
          *out++ = png_byte(v8);
          if (depth == 16) *out++ = png_byte(v8);
        };
        if (grey && format == 2) {
          const unsigned v = unsigned(76.544 * p[0] + 150.272 * p[1] + 36.864 * p[2]);
          *out++ = png_byte(v >> 8);
          if (depth == 16) *out++ = png_byte(v);
        } else if (grey) {
          // Format 3 takes the red sample as the grey value, without weighting.
          put(p[0]);
        } else {
          put(p[0]), put(p[1]), put(p[2]);
        }
        if (withAlpha) {
          // The mask wins over the alpha plane: a pixel of the mask colour becomes fully
          // transparent whatever its alpha says. With a mask alone the others are opaque.
          unsigned a = alphaPlane ? alphaPlane[i] : 255;
          if (mask && p[0] == mr && p[1] == mg && p[2] == mb) a = 0;
          put(a);
        }
      }
      png_write_row(png, row->data());
    }
    png_write_end(png, info);
    ok = true;
  } else if (verbose) {
    wxLogError(_("Couldn't save PNG image."));
  }
  png_destroy_write_struct(&png, &info);
  delete row;
  delete plte;
  delete trns;
  delete chunks;
  delete[] timeText;
  return ok;
}

// Returns a copy made under the lock, so a later load does not change what the caller holds.
PngTextMetadata GetLoadedPngText() {
  std::lock_guard<std::mutex> lock(g_textLock);
  return g_loaded;
}

void ClearLoadedPngText() {
  std::lock_guard<std::mutex> lock(g_textLock);
  g_loaded = PngTextMetadata();
}

// Holds for each later save until it is set again; while it is empty, no Software chunk is
// written.
void SetPngSoftwareField(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_textLock);
  g_save.text[PNG_TEXT_SOFTWARE] = text;
}

CPngHandler::CPngHandler() {
  m_name = "PNG file";
  m_extension = "png";
  m_type = wxBITMAP_TYPE_PNG;
  m_mime = "image/png";
}

// Tests LastRead before the bytes, so a shorter stream is refused without looking at unfilled
// ones.
bool CPngHandler::DoCanRead(wxInputStream& stream) {
  unsigned char head[4];
  return stream.Read(head, 4).LastRead() == 4 && head[0] == 0x89 && head[1] == 'P' &&
         head[2] == 'N' && head[3] == 'G';
}

bool CPngHandler::LoadFile(wxImage* image, wxInputStream& stream, bool verbose, int) {
  if (!image) return false;
  // Drops the message of an earlier load, so that one found afterwards belongs to this picture.
  SetLastImageLoadError(wxString());
  // Only a load on the main thread is the picture the viewer shows: the
  // icon loaders' PNGs leave the captured text alone.
  const bool capture = wxThread::IsMain();
  // Filled without the lock, which is then held only for the assignment and not for the whole
  // decoding.
  PngTextMetadata text;
  const bool ok = LoadPngImage(stream, *image, capture ? &text : nullptr, verbose);
  if (capture) {
    std::lock_guard<std::mutex> lock(g_textLock);
    // A failed load empties the record, so it does not go on showing the texts of the picture
    // before.
    g_loaded = ok ? text : PngTextMetadata();
  }
  return ok;
}

bool CPngHandler::SaveFile(wxImage* image, wxOutputStream& stream, bool verbose) {
  if (!image) return false;
  // The record is copied under the lock and written from the copy, so the lock is free while the
  // picture is encoded.
  PngTextMetadata text;
  {
    std::lock_guard<std::mutex> lock(g_textLock);
    text = g_save;
  }
  return SavePngImage(*image, stream, &text, verbose);
}
