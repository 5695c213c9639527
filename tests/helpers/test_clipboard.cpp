/*
 * Checks the clipboard helpers from both sides: what this process puts there is read back directly
 * and through xclip, and what a second process offers is read by the helpers. An X selection has
 * no store of its own; its owner answers each request while its event loop runs, so RunPeer keeps
 * the GLib loop turning until the child has ended. Other cases follow the generation counter and
 * the shared offer view across changes of owner, and then bitmaps and URI lists. Selections
 * outlast a test, so each case first sets up the content it asks about.
 */
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "helpers/clipboard.h"
#include "helpers/clipboard_peer.h"
#include "helpers/clipboardoffer.h"
#include "helpers/event_pump.h"
#include "platform/fsname.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

using pvx_test::PeerOwner;
using pvx_test::TempDir;

namespace {

// Runs a real clipboard peer (xclip) to its end while this process keeps
// serving its own selections; returns what it wrote.
std::string RunPeer(const std::vector<std::string>& args) {
  // GLib wants an array of mutable pointers ended by a null one. The pointers borrow from args,
  // which outlives the call.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  GPid pid;
  int out = -1;
  GError* error = nullptr;
  // G_SPAWN_DO_NOT_REAP_CHILD leaves the child for g_child_watch_add to wait for; without it GLib
  // reaps the child itself and the watch cannot report its exit.
  if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr,
                                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                nullptr, nullptr, &pid, nullptr, &out, nullptr, &error)) {
    ADD_FAILURE() << (error ? error->message : "spawn failed");
    if (error) g_error_free(error);
    return std::string();
  }
  bool done = false;
  g_child_watch_add(
      pid,
      [](GPid p, gint, gpointer flag) {
        *static_cast<bool*>(flag) = true;
        g_spawn_close_pid(p);
      },
      &done);
  std::string text;
  GIOChannel* channel = g_io_channel_unix_new(out);
  // A null encoding passes bytes through as they are; the default, UTF-8, would reject output that
  // is not valid text.
  g_io_channel_set_encoding(channel, nullptr, nullptr);
  // Reading must not block: xclip is waiting for this process to serve the selection, so a
  // blocking read would leave both waiting.
  g_io_channel_set_flags(channel, G_IO_FLAG_NONBLOCK, nullptr);
  bool eof = false;
  // The two ends come in either order: the pipe can be drained before the exit is noticed, or the
  // exit seen with output still in the pipe. Stopping at the first could lose text or leave the
  // watch with a pointer to a local that is gone.
  while (!done || !eof) {
    // While the pipe is open this turn must not wait, so that the read below gets its chance.
    // After its end just the child's exit is awaited, and the turn may sleep.
    g_main_context_iteration(nullptr, !eof ? FALSE : TRUE);
    char buffer[4096];
    gsize n = 0;
    const GIOStatus status =
        eof ? G_IO_STATUS_EOF
            : g_io_channel_read_chars(channel, buffer, sizeof buffer, &n, nullptr);
    if (n) text.append(buffer, n);
    // A read error counts as the end too, otherwise the loop would not finish.
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) eof = true;
    // Nothing to read yet: sleep until the main loop has work, such as a selection request from
    // the child or its exit.
    if (status == G_IO_STATUS_AGAIN) g_main_context_iteration(nullptr, TRUE);
  }
  // Shutdown closes the pipe's descriptor, which dropping the reference alone would not do.
  g_io_channel_shutdown(channel, FALSE, nullptr);
  g_io_channel_unref(channel);
  return text;
}

std::string PeerRead(const char* target) {
  return RunPeer({"xclip", "-selection", "clipboard", "-t", target, "-o"});
}

}  // namespace

TEST(Clipboard, TextRoundTripAndTargets) {
  ASSERT_TRUE(SetClipboardText("first text", CLIPBOARD_TARGET_CLIPBOARD));
  wxString text;
  EXPECT_TRUE(GetClipboardText(&text, CLIPBOARD_TARGET_CLIPBOARD));
  EXPECT_EQ(text, "first text");
  EXPECT_TRUE(IsClipboardTextAvailable(1));

  // The primary selection alone leaves the clipboard as it was.
  EXPECT_TRUE(SetClipboardText("selected", CLIPBOARD_TARGET_PRIMARY));
  EXPECT_TRUE(GetClipboardText(&text, 1));
  EXPECT_EQ(text, "first text");
  EXPECT_TRUE(GetClipboardText(&text, CLIPBOARD_TARGET_PRIMARY));
  EXPECT_EQ(text, "selected");

  // A target of 3 and a null destination are refused with false.
  EXPECT_FALSE(GetClipboardText(&text, 3));
  EXPECT_FALSE(GetClipboardText(nullptr, 1));
  EXPECT_FALSE(IsClipboardTextAvailable(3));

  // Empty text can be set, but reading it reports no text. The string is emptied all the same, so
  // the caller is not left with "stale".
  ASSERT_TRUE(SetClipboardText("", 1));
  text = "stale";
  EXPECT_FALSE(GetClipboardText(&text, 1));
  EXPECT_EQ(text, "");

  // The toolkit frees only the clipboard's own data at exit.
  wxTheClipboard->UsePrimarySelection(true);
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->Clear();
  wxTheClipboard->Close();
  // wxTheClipboard is shared by the whole process, so the switch to the primary selection is
  // undone for the tests that follow.
  wxTheClipboard->UsePrimarySelection(false);
}

// An open wxClipboard cannot be opened again, so the helpers have to notice that the caller holds
// it, work within that and leave the closing to the caller.
TEST(Clipboard, NestsInsideTheCallersOpenClipboard) {
  ASSERT_TRUE(wxTheClipboard->Open());
  EXPECT_TRUE(SetClipboardText("nested", 1));
  wxString text;
  EXPECT_TRUE(GetClipboardText(&text, 1));
  EXPECT_TRUE(wxTheClipboard->IsOpened());
  EXPECT_TRUE(ClearClipboard());
  EXPECT_TRUE(wxTheClipboard->IsOpened());
  wxTheClipboard->Close();
}

TEST(Clipboard, OtherProgramsReadWhatWePut) {
  ASSERT_TRUE(SetClipboardText(wxString::FromUTF8("caf\xC3\xA9 text"), 1));
  EXPECT_EQ(PeerRead("UTF8_STRING"), "caf\xC3\xA9 text");

  // The HTML source is offered under two targets, so a program that takes plain text gets the
  // markup itself.
  ASSERT_TRUE(CopyHtmlToClipboard("<b>bold</b>"));
  EXPECT_EQ(PeerRead("text/html"), "<b>bold</b>");
  EXPECT_EQ(PeerRead("UTF8_STRING"), "<b>bold</b>");
  const int html[] = {CLIPBOARD_FORMAT_HTML};
  EXPECT_TRUE(ClipboardHasFormat(html, 1, 1));

  wxArrayString paths;
  paths.Add("/tmp/a b.txt");
  // The byte 0xE9 on its own is not valid UTF-8. The name keeps it raw, so the URI below carries
  // %E9 and not the %C3%A9 of the encoded character.
  paths.Add(wxString(pvx_name_from_native("/tmp/\xE9.bin")));
  ASSERT_TRUE(SetClipboardFileNames(paths, true));
  // This target starts with the verb and has no newline at its end; text/uri-list has no verb and
  // ends each line with CR LF.
  EXPECT_EQ(PeerRead("x-special/gnome-copied-files"),
            "cut\nfile:///tmp/a%20b.txt\nfile:///tmp/%E9.bin");
  EXPECT_EQ(PeerRead("text/uri-list"), "file:///tmp/a%20b.txt\r\nfile:///tmp/%E9.bin\r\n");

  wxArrayFileName names;
  bool cut = false;
  ASSERT_TRUE(ReadClipboardFileNames(names, &cut));
  EXPECT_TRUE(cut);
  ASSERT_EQ(names.GetCount(), 2u);
  EXPECT_EQ(names[1].GetFullPath(), paths[1]);  // the undecodable byte survives
}

TEST(Clipboard, WeReadWhatOtherProgramsPut) {
  TempDir t;
  // Of the three lines one names a file; the comment and the http address are skipped.
  pvx_test::write_file(t.file("list"), "# comment\r\nfile:///srv/x.txt\r\nhttp://example.org/\r\n");
  {
    PeerOwner owner(t.file("list"), "text/uri-list");
    wxArrayFileName names;
    // Starts out true to show that a list without a verb resets it.
    bool cut = true;
    ASSERT_TRUE(ReadClipboardFileNames(names, &cut));
    EXPECT_FALSE(cut);
    ASSERT_EQ(names.GetCount(), 1u);
    EXPECT_EQ(names[0].GetFullPath(), "/srv/x.txt");
  }
  pvx_test::write_file(t.file("page"), "<p>hi</p>");
  {
    PeerOwner owner(t.file("page"), "text/html");
    // One match in the list is enough: no bitmap is offered, but HTML is.
    const int html[] = {wxDF_BITMAP, CLIPBOARD_FORMAT_HTML};
    EXPECT_TRUE(ClipboardHasFormat(html, 2, 1));
    EXPECT_TRUE(IsClipboardTextAvailable(1));
    const int bitmap[] = {wxDF_BITMAP, 4 /* no such format here */};
    EXPECT_FALSE(ClipboardHasFormat(bitmap, 2, 1));
  }
}

// What another program offers, format by format: each asked format is found
// by its name in the one list the owner gives, Unicode text also in plain
// text, as the toolkit's own question answers.
TEST(Clipboard, FormatsOfferedByAnotherProgram) {
  TempDir t;
  pvx_test::write_file(t.file("data"), "x");
  const struct {
    const char* target;
    int format;
    bool found;
  } cases[] = {
      {"UTF8_STRING", wxDF_UNICODETEXT, true},
      {"STRING", wxDF_UNICODETEXT, true},
      {"STRING", wxDF_TEXT, true},
      {"UTF8_STRING", wxDF_TEXT, false},
      {"image/png", wxDF_BITMAP, true},
      {"image/png", wxDF_UNICODETEXT, false},
      {"text/uri-list", wxDF_FILENAME, true},
      {"text/html", wxDF_FILENAME, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.format));
    PeerOwner owner(t.file("data"), c.target);
    EXPECT_EQ(ClipboardHasFormat(&c.format, 1, CLIPBOARD_TARGET_CLIPBOARD), c.found);
    // The toolkit's own answer agrees.
    wxClipboardLocker lock;
    ASSERT_TRUE(!!lock);
    EXPECT_EQ(wxTheClipboard->IsSupported(wxDataFormat(static_cast<wxDataFormatId>(c.format))),
              c.found);
  }
}

TEST(Clipboard, GenerationMovesWithEveryChangeOfOwner) {
  // The headless display tells of new owners, as desktops' displays do.
  const unsigned long start = ClipboardGeneration();
  ASSERT_NE(start, 0u);
  EXPECT_EQ(ClipboardGeneration(), start);  // asking moves nothing

  // Our own writes move it at once, before the display's notice arrives.
  ASSERT_TRUE(SetClipboardText("ours", CLIPBOARD_TARGET_CLIPBOARD));
  // The test runs no main loop between the write and this question, so the helpers have to count
  // the change themselves.
  const unsigned long written = ClipboardGeneration();
  EXPECT_NE(written, start);
  ASSERT_TRUE(ClearClipboard());
  const unsigned long cleared = ClipboardGeneration();
  EXPECT_NE(cleared, written);

  // Another program takes the clipboard, and then ends: both are told.
  TempDir t;
  pvx_test::write_file(t.file("text"), "from a peer");
  PeerOwner peer(t.file("text"), "UTF8_STRING");
  const unsigned long taken = ClipboardGeneration();
  EXPECT_NE(taken, cleared);
  peer.Stop();
  // The owner's end is told through the main loop. Each turn returns at once, so the ten second
  // limit is checked even when no event comes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ClipboardGeneration() == taken && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, FALSE);
  EXPECT_NE(ClipboardGeneration(), taken) << "the owner's end was not told";
}

// The shared view of what the clipboard offers asks once for each change:
// this program's own write is answered within the question, another
// program's later; every listener still there is told of each answer.
TEST(ClipboardOffer, OneQuestionForEachChangeAndListenersTold) {
  int toldFirst = 0, toldSecond = 0;
  unsigned long second = 0;
  // The lambda holds second by reference and so sees the id stored after this call. A listener may
  // remove another while the round is running, and the removed one is then passed over: toldSecond
  // stays 0.
  const unsigned long first = AddClipboardOfferListener([&] {
    ++toldFirst;
    RemoveClipboardOfferListener(second);  // before it is told
  });
  second = AddClipboardOfferListener([&] { ++toldSecond; });

  ASSERT_TRUE(SetClipboardText("ours", CLIPBOARD_TARGET_CLIPBOARD));
  const unsigned long before = ClipboardOfferAnswers();
  const pvx_clipboard_contents& offer = ClipboardOffer();
  EXPECT_EQ(ClipboardOfferAnswers(), before + 1);
  EXPECT_FALSE(IsClipboardOfferAsked());
  EXPECT_TRUE(offer.has_text);
  EXPECT_EQ(offer.text, "ours");
  EXPECT_EQ(toldFirst, 1);
  EXPECT_EQ(toldSecond, 0);
  // Nothing changed: nothing is asked.
  ClipboardOffer();
  EXPECT_EQ(ClipboardOfferAnswers(), before + 1);

  // With both listeners gone, the peer's answer must leave the counts at 1 and 0.
  RemoveClipboardOfferListener(first);
  TempDir t;
  pvx_test::write_file(t.file("text"), "the peer's");
  PeerOwner peer(t.file("text"), "text/html");
  // The peer's answer needs the main loop, so this call returns the previous view while the
  // question is under way.
  EXPECT_EQ(ClipboardOffer().text, "ours");
  EXPECT_TRUE(IsClipboardOfferAsked());
  ASSERT_TRUE(pvx_test::PumpUntil([] { return !IsClipboardOfferAsked(); }, 10000));
  // An HTML owner gives no has_text here, although IsClipboardTextAvailable answers true for one.
  EXPECT_FALSE(ClipboardOffer().has_text);
  EXPECT_TRUE(ClipboardOffersNamed("text/html"));
  const int html = CLIPBOARD_FORMAT_HTML, text = wxDF_UNICODETEXT;
  EXPECT_TRUE(ClipboardOffers(&html, 1));
  EXPECT_FALSE(ClipboardOffers(&text, 1));
  EXPECT_EQ(toldFirst, 1);
  EXPECT_EQ(toldSecond, 0);
}

TEST(Clipboard, Bitmaps) {
  wxBitmap red(8, 6);
  {
    // The bitmap is selected into the context until the block ends; it must be free again before
    // it is handed over.
    wxMemoryDC dc(red);
    dc.SetBackground(*wxRED_BRUSH);
    dc.Clear();
  }
  ASSERT_TRUE(SetClipboardBitmap(red, 1));
  wxBitmap back;
  ASSERT_TRUE(GetClipboardBitmap(&back));
  EXPECT_EQ(back.GetSize(), wxSize(8, 6));
  const wxImage image = back.ConvertToImage();
  EXPECT_EQ(image.GetRed(3, 3), 255);
  EXPECT_EQ(image.GetGreen(3, 3), 0);
  // A null destination merely asks whether a bitmap is there, unlike GetClipboardText, which
  // answers false to null.
  EXPECT_TRUE(GetClipboardBitmap(nullptr));
}

TEST(Clipboard, UriLists) {
  wxArrayString paths;
  paths.Add("/a/b c");
  // The percent sign is itself escaped, to %25, so this name comes back as it was and is not taken
  // for an escape.
  paths.Add("/%x");
  const std::string list = MakeUriList(paths);
  EXPECT_EQ(list, "file:///a/b%20c\r\nfile:///%25x\r\n");
  const wxArrayString back = ParseUriList(list);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], "/a/b c");
  EXPECT_EQ(back[1], "/%x");
  // Bare newlines separate as well as CR LF. Of the four lines, the one that is no URI and the
  // empty one are dropped, which leaves two.
  EXPECT_EQ(ParseUriList("file:///one\nnot a uri\n\nfile:///two").size(), 2u);
}
