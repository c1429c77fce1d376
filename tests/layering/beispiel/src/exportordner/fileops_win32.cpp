// Fixture of tests/layering: the Windows file may have the Windows header.
#include <windows.h>

#include "exportordner/intern.h"
