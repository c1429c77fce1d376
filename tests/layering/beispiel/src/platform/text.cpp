// Fixture of tests/layering: the platform layer on the URL library.
#include "url/url.h"
