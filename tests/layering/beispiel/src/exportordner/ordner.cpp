// Fixture of tests/layering: up a layer, a system header, a bare and a missing name.
#include <glib.h>
#include <gtk/gtk.h>
#include <windows.h>

#include "config/namen.h"
#include "exportordner/fehlt.h"
#include "main/adresse.h"
#include "text.h"
