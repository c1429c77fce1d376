// Fixture of tests/layering: the top may include every layer, but no module's inside.
#include "config/namen.h"
#include "exportordner/exportordner.h"
#include "exportordner/intern.h"
#include "main/adresse.h"
#include "platform/system.h"
#include "shell/shell.h"
#include "url/url.h"
