#include <gtest/gtest.h>

#include <string>

#include <wx/mstream.h>

#include "helpers/streamadaptor.h"

TEST(StreamAdaptor, InputTableReadsTellsAndSeeks) {
  vfs_io_callbacks t;
  FillInputStreamIoCallbacks(&t);
  EXPECT_EQ(t.open, nullptr);
  EXPECT_EQ(t.write, nullptr);
  EXPECT_EQ(t.error, nullptr);
  EXPECT_EQ(t.opaque, nullptr);

  wxMemoryInputStream in("0123456789", 10);
  char buf[8] = {};
  EXPECT_EQ(t.read(t.opaque, &in, buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(t.tell(t.opaque, &in), 4);
  struct Seek {
    int64_t offset;
    int origin;
    int result;
    int64_t position;
  } seeks[] = {{2, 1, 0, 6}, {-3, 2, 0, 7}, {1, 0, 0, 1}, {0, 3, -1, 1}, {-5, 0, -1, 1}};
  for (const Seek& s : seeks) {
    EXPECT_EQ(t.seek(t.opaque, &in, s.offset, s.origin), s.result) << s.offset << "/" << s.origin;
    EXPECT_EQ(t.tell(t.opaque, &in), s.position);
  }
  EXPECT_EQ(t.read(t.opaque, &in, buf, 8), 8u);
  EXPECT_EQ(std::string(buf, 8), "12345678");
  EXPECT_EQ(t.read(t.opaque, &in, buf, 8), 1u);  // short at the end
  EXPECT_EQ(t.close(t.opaque, &in), 0);
  EXPECT_TRUE(in.SeekI(0) == 0);  // still open
}

TEST(StreamAdaptor, OutputTableWritesTellsAndSeeks) {
  vfs_io_callbacks t;
  FillOutputStreamIoCallbacks(&t);
  EXPECT_EQ(t.open, nullptr);
  EXPECT_EQ(t.read, nullptr);
  EXPECT_EQ(t.error, nullptr);

  wxMemoryOutputStream out;
  EXPECT_EQ(t.write(t.opaque, &out, "abcdef", 6), 6u);
  EXPECT_EQ(t.tell(t.opaque, &out), 6);
  EXPECT_EQ(t.seek(t.opaque, &out, 1, 0), 0);
  EXPECT_EQ(t.write(t.opaque, &out, "X", 1), 1u);
  EXPECT_EQ(t.seek(t.opaque, &out, 0, 7), -1);
  EXPECT_EQ(t.close(t.opaque, &out), 0);
  char buf[6];
  out.CopyTo(buf, 6);
  EXPECT_EQ(std::string(buf, 6), "aXcdef");
}
