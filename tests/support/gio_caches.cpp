#include "support/gio_caches.h"

#include <gio/gio.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace pvx_test {

void GioCachesEnvironment::SetUp() {
#ifdef __SANITIZE_ADDRESS__
  __lsan::ScopedDisabler looking_away;
#endif
  g_free(g_content_type_guess("a.txt", nullptr, 0, nullptr));
  if (GAppInfo* app = g_app_info_get_default_for_type("text/plain", FALSE)) g_object_unref(app);
}

}  // namespace pvx_test
