/* A window module from another build of the program: it offers a later version of the table, or,
 * built with INTRO_TEST_NO_ENTRY, no entry at all. Written in C, as any module may be. */
#include "host/window_api/window_module_api.h"

#ifndef INTRO_TEST_NO_ENTRY
const IntroWindowModule* intro_window_module(uint32_t version, uint32_t* offered) {
  (void)version;
  *offered = INTRO_WINDOW_MODULE_VERSION + 1;
  return NULL;
}
#else
int intro_window_module_of_another_name(void) { return 0; }
#endif
