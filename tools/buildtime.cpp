/*
 * Settles the program's build time during compilation, from PVX_BUILD_TIME if defined.
 */
#include "tools/buildtime.h"

time_t GetProgramBuildTime() {
#ifdef PVX_BUILD_TIME
  return static_cast<time_t>(PVX_BUILD_TIME);
#else
  return -1;
#endif
}
