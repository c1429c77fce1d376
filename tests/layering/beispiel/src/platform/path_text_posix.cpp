// Fixture of tests/layering: the one known exception, allowed.
#include "url/unicode.h"
