// The toolkit's base library, initialised once for a headless test program,
// under a UTF-8 locale as the program runs: the system conversion is the
// locale's. Write PVX_WX_BASE_TEST_ENV(); once at file scope.
#pragma once

#include <gtest/gtest.h>
#include <wx/init.h>

#include <clocale>
#include <memory>

namespace pvx_test {

class WxBaseEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setlocale(LC_ALL, "C.UTF-8");
    init_ = std::make_unique<wxInitializer>();
  }
  void TearDown() override { init_.reset(); }

 private:
  std::unique_ptr<wxInitializer> init_;
};

}  // namespace pvx_test

#define PVX_WX_BASE_TEST_ENV() \
  static ::testing::Environment* const pvx_wx_base_env = \
      ::testing::AddGlobalTestEnvironment(new ::pvx_test::WxBaseEnvironment)
