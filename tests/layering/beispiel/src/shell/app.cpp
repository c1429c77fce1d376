// Fixture of tests/layering: neutral shell code that includes the product.
#include "exportordner/exportordner.h"
#include "platform/system.h"
#include "shell/shell.h"
#include "shell_embedded.h"
