#include "support/gio_caches.h"

#include <gio/gio.h>

// GCC names the address checker by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define PVX_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PVX_LEAK_CHECKER 1
#endif
#endif
#ifdef PVX_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace pvx_test {

void GioCachesEnvironment::SetUp() {
#ifdef PVX_LEAK_CHECKER
  __lsan::ScopedDisabler looking_away;
#endif
  g_free(g_content_type_guess("a.txt", nullptr, 0, nullptr));
  if (GAppInfo* app = g_app_info_get_default_for_type("text/plain", FALSE)) g_object_unref(app);
}

}  // namespace pvx_test
