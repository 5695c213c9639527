#include "helpers/clipboardoffer.h"

#include <algorithm>
#include <map>

#include <wx/app.h>
#include <wx/dataobj.h>
#include <wx/time.h>

#include "helpers/clipboard.h"

namespace {

// A desktop that cannot tell of changes has the clipboard asked about again
// at idle moments, this far apart, so that answers do not chase each other.
const long kUntoldChangeMs = 500;

struct Offer {
  pvx_clipboard_contents contents;
  unsigned long answers = 0;
  // The clipboard's generation the last answer was asked at (0: none yet).
  unsigned long generation = 0;
  // The question out (0: none), the generation and time it was asked at, and
  // whether it is being asked now (an answer within the call).
  unsigned long read = 0;
  unsigned long askedGeneration = 0;
  wxLongLong askedAt = 0;
  bool asking = false;
  std::map<unsigned long, std::function<void()>> listeners;
  unsigned long lastListener = 0;
};

Offer& TheOffer() {
  static Offer offer;
  return offer;
}

void OnAnswer(const pvx_clipboard_contents& contents, void*) {
  Offer& offer = TheOffer();
  offer.read = 0;
  offer.asking = false;
  const bool same = contents.formats == offer.contents.formats &&
                    contents.has_text == offer.contents.has_text &&
                    contents.text == offer.contents.text;
  offer.contents = contents;
  offer.generation = offer.askedGeneration;
  ++offer.answers;
  // The menus and bars look again at the next idle moment when the answer
  // is news to them; a change told while the question was out is asked
  // about then.
  if (!same || offer.generation != ClipboardGeneration()) wxWakeUpIdle();
  // A listener may add or remove listeners: each one still there is called.
  std::vector<unsigned long> numbers;
  for (const auto& entry : offer.listeners) numbers.push_back(entry.first);
  for (unsigned long number : numbers) {
    auto found = offer.listeners.find(number);
    if (found == offer.listeners.end()) continue;
    const std::function<void()> listener = found->second;
    listener();
  }
}

bool IsOld(const Offer& offer, unsigned long generation) {
  if (generation != 0) return generation != offer.generation;
  return offer.answers == 0 || wxGetUTCTimeMillis() - offer.askedAt >= kUntoldChangeMs;
}

}  // namespace

const pvx_clipboard_contents& ClipboardOffer() {
  Offer& offer = TheOffer();
  if (offer.read == 0 && !offer.asking) {
    // Taken before asking: a change told while the question is out makes
    // the answer old at once.
    const unsigned long generation = ClipboardGeneration();
    if (IsOld(offer, generation)) {
      offer.askedGeneration = generation;
      offer.askedAt = wxGetUTCTimeMillis();
      offer.asking = true;
      const unsigned long read =
          pvx_clipboard_read_async(ClipboardTextFormats(), &OnAnswer, nullptr);
      // The number is kept only while the answer is still to come.
      if (offer.asking) offer.read = read;
      offer.asking = false;
    }
  }
  return offer.contents;
}

unsigned long ClipboardOfferAnswers() { return TheOffer().answers; }

bool IsClipboardOfferAsked() { return TheOffer().read != 0; }

bool ContentsOffer(const pvx_clipboard_contents& contents, const std::string& name) {
  return std::find(contents.formats.begin(), contents.formats.end(), name) !=
         contents.formats.end();
}

bool ClipboardOffersNamed(const std::string& name) { return ContentsOffer(ClipboardOffer(), name); }

namespace {

// The names the toolkit gives the format id on the clipboard (asked at every
// idle moment: the names are kept).
const std::vector<std::string>& NamesOf(int id) {
  static std::map<int, std::vector<std::string>> names;
  auto found = names.find(id);
  if (found != names.end()) return found->second;
  std::vector<std::string>& list = names[id];
  list.emplace_back(wxDataFormat(static_cast<wxDataFormatId>(id)).GetId().utf8_str());
  // The toolkit's own question takes plain text for Unicode text.
  if (id == wxDF_UNICODETEXT) list.emplace_back(wxDataFormat(wxDF_TEXT).GetId().utf8_str());
  return list;
}

}  // namespace

bool ClipboardOffers(const int* formats, size_t count) {
  if (!formats) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!IsClipboardFormatId(formats[i])) continue;
    for (const std::string& name : NamesOf(formats[i]))
      if (ClipboardOffersNamed(name)) return true;
  }
  return false;
}

const std::vector<std::string>& ClipboardTextFormats() {
  static const std::vector<std::string> formats = {
      std::string(wxDataFormat(wxDF_UNICODETEXT).GetId().utf8_str()),
      std::string(wxDataFormat(wxDF_TEXT).GetId().utf8_str())};
  return formats;
}

unsigned long AddClipboardOfferListener(std::function<void()> listener) {
  Offer& offer = TheOffer();
  if (++offer.lastListener == 0) offer.lastListener = 1;
  offer.listeners[offer.lastListener] = std::move(listener);
  return offer.lastListener;
}

void RemoveClipboardOfferListener(unsigned long number) { TheOffer().listeners.erase(number); }
