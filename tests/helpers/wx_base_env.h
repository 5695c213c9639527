// The toolkit's base library, initialised once for a headless test program,
// under a UTF-8 locale as the program runs: the system conversion is the
// locale's. Write PVX_WX_BASE_TEST_ENV(); once at file scope.
#pragma once

#include <gtest/gtest.h>
#include <wx/init.h>

#include <clocale>
#include <memory>

#include "support/file_environment.h"

namespace pvx_test {

class WxBaseEnvironment : public ::testing::Environment {
 public:
  WxBaseEnvironment();
  ~WxBaseEnvironment() override;
  void SetUp() override;
  void TearDown() override;

 private:
  std::unique_ptr<wxInitializer> init_;
};

}  // namespace pvx_test

#define PVX_WX_BASE_TEST_ENV() PVX_TEST_ENVIRONMENT(::pvx_test::WxBaseEnvironment)
