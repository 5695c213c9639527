// A wxApp for the GUI tests: bitmaps, device contexts, the clipboard and XRC
// need an initialised toolkit (every test runs on a headless display of its
// own). Include it in a test file and write PVX_WX_TEST_APP(); once at file
// scope, after any environment that must be ready before the toolkit starts.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

#include "support/file_environment.h"

namespace pvx_test {

class WxTestApp : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace pvx_test

#define PVX_WX_TEST_APP() PVX_TEST_ENVIRONMENT(::pvx_test::WxTestApp)
