// Fixture of tests/layering: the URL library on the platform layer.
#include "url/url.h"
#include "platform/system.h"
