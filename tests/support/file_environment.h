// Set-up of one test file. A folder's test files share one program, but each
// file still runs in a process of its own (see test_main.cpp), so what a file
// sets up for its tests (a private home or desktop, a toolkit, a locale) is
// set up only in that file's process.
//
//   PVX_TEST_FIXTURE(Type, name);  // an object made before the file's tests
//                                  // and environments, reached as name->...
//   PVX_TEST_ENVIRONMENT(Type);    // a ::testing::Environment of the file
//
// Fixtures start first (in the order written), then environments (in the
// order written): a private home is in place before the toolkit reads it.
// Never call ::testing::AddGlobalTestEnvironment in a test file, and never
// change the process (environment variables, locale, current folder) from a
// static initialiser: every file's would run in every process, and the
// program refuses to start.
#pragma once

#include <gtest/gtest.h>

#include <memory>

namespace pvx_test {

using EnvironmentFactory = ::testing::Environment* (*)();

// Records a set-up of the file; returns true so that it can initialise a
// static. Fixtures go before environments.
bool AddFileEnvironment(const char* file, EnvironmentFactory make, bool fixture = false);

// A file's object that lives while its tests run.
template <class T>
class FileFixture {
 public:
  T* operator->() const { return object_.get(); }
  T& operator*() const { return *object_; }

  class Environment : public ::testing::Environment {
   public:
    explicit Environment(FileFixture* fixture) : fixture_(fixture) {}
    void SetUp() override { fixture_->object_ = std::make_unique<T>(); }
    void TearDown() override { fixture_->object_.reset(); }

   private:
    FileFixture* fixture_;
  };

 private:
  std::unique_ptr<T> object_;
};

}  // namespace pvx_test

#define PVX_TEST_ENV_CAT2(a, b) a##b
#define PVX_TEST_ENV_CAT(a, b) PVX_TEST_ENV_CAT2(a, b)
#define PVX_TEST_ENVIRONMENT(Type)                                      \
  static const bool PVX_TEST_ENV_CAT(pvx_test_environment_, __LINE__) = \
      ::pvx_test::AddFileEnvironment(__FILE__,                          \
                                     []() -> ::testing::Environment* { return new Type; })
#define PVX_TEST_FIXTURE(Type, name)                                      \
  ::pvx_test::FileFixture<Type> name;                                     \
  static const bool PVX_TEST_ENV_CAT(pvx_test_fixture_, __LINE__) =       \
      ::pvx_test::AddFileEnvironment(                                     \
          __FILE__,                                                       \
          []() -> ::testing::Environment* {                               \
            return new ::pvx_test::FileFixture<Type>::Environment(&name); \
          },                                                              \
          true)
