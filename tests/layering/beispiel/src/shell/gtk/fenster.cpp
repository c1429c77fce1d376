// Fixture of tests/layering: a backend that reaches into the other backend.
#include "shell/shell.h"
#include "shell/win32/com.h"
