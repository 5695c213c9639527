#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <wx/mstream.h>

#include "helpers/streamadaptor.h"

TEST(StreamAdaptor, InputTableReadsTellsAndSeeks) {
  vfs_io_callbacks t;
  FillInputStreamIoCallbacks(&t);
  EXPECT_EQ(t.open, nullptr);
  EXPECT_EQ(t.write, nullptr);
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
  EXPECT_EQ(t.read(t.opaque, &in, buf, 8), 0u);
  EXPECT_EQ(t.error(t.opaque, &in), 0);  // the end is no error
  EXPECT_EQ(t.close(t.opaque, &in), 0);
  EXPECT_TRUE(in.SeekI(0) == 0);  // still open
}

TEST(StreamAdaptor, OutputTableWritesTellsAndSeeks) {
  vfs_io_callbacks t;
  FillOutputStreamIoCallbacks(&t);
  EXPECT_EQ(t.open, nullptr);
  EXPECT_EQ(t.read, nullptr);

  wxMemoryOutputStream out;
  EXPECT_EQ(t.write(t.opaque, &out, "abcdef", 6), 6u);
  EXPECT_EQ(t.tell(t.opaque, &out), 6);
  EXPECT_EQ(t.seek(t.opaque, &out, 1, 0), 0);
  EXPECT_EQ(t.write(t.opaque, &out, "X", 1), 1u);
  EXPECT_EQ(t.seek(t.opaque, &out, 0, 7), -1);
  EXPECT_EQ(t.error(t.opaque, &out), 0);
  EXPECT_EQ(t.close(t.opaque, &out), 0);
  char buf[6];
  out.CopyTo(buf, 6);
  EXPECT_EQ(std::string(buf, 6), "aXcdef");
}

namespace {

// Streams that fail part way, as a file whose disk or site breaks off does.
class BrokenInput : public wxInputStream {
 protected:
  size_t OnSysRead(void* buffer, size_t size) override {
    if (m_given) {
      m_lasterror = wxSTREAM_READ_ERROR;
      return 0;
    }
    m_given = true;
    std::memset(buffer, 'x', size);
    return size;
  }

 private:
  bool m_given = false;
};

class BrokenOutput : public wxOutputStream {
 protected:
  size_t OnSysWrite(const void*, size_t) override {
    m_lasterror = wxSTREAM_WRITE_ERROR;
    return 0;
  }
};

}  // namespace

// A read or write that fails is told apart from the end of the data, so
// that what reads through a table (a checksum, a hex dump, a copy) does not
// take the bytes before the failure for the whole file.
TEST(StreamAdaptor, ErrorTellsAFailedReadOrWriteFromTheEnd) {
  vfs_io_callbacks in;
  FillInputStreamIoCallbacks(&in);
  BrokenInput broken;
  char buf[4];
  EXPECT_EQ(in.read(in.opaque, &broken, buf, 4), 4u);
  EXPECT_EQ(in.error(in.opaque, &broken), 0);
  EXPECT_EQ(in.read(in.opaque, &broken, buf, 4), 0u);
  EXPECT_NE(in.error(in.opaque, &broken), 0);

  vfs_io_callbacks out;
  FillOutputStreamIoCallbacks(&out);
  BrokenOutput refusing;
  EXPECT_EQ(out.write(out.opaque, &refusing, "abc", 3), 0u);
  EXPECT_NE(out.error(out.opaque, &refusing), 0);
}
