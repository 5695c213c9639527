// GIO keeps its MIME type database and its index of the desktop's
// applications for the life of the process, partly in blocks no pointer the
// leak checker sees leads to. A test file whose code asks GIO for types or
// default applications loads both first, before any code of ours runs and
// with the checker looking away, so that the file's tests need not record
// whole allocation stacks (several times slower) to tell them from our own
// losses:
//
//   PVX_TEST_ENVIRONMENT(pvx_test::GioCachesEnvironment);
#pragma once

#include <gtest/gtest.h>

namespace pvx_test {

class GioCachesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
};

}  // namespace pvx_test
