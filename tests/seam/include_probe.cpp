// Compiled alone with the include directories of one part of the program: SEAM_PROBE_VISIBLE names
// a header the part may see (so the directories are the part's own), SEAM_PROBE_HIDDEN one it may
// not, at which the compiler must stop for want of the file (tests/CMakeLists.txt).
#include SEAM_PROBE_VISIBLE
#include SEAM_PROBE_HIDDEN
