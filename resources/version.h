// The program's version, used by the version resource and by the code.
#pragma once

#define HOLDRIM_VERSION_MAJOR 2
#define HOLDRIM_VERSION_MINOR 0
#define HOLDRIM_VERSION_PATCH 0
#define HOLDRIM_VERSION_BUILD 1
#define HOLDRIM_VERSION_STRING "2.0.0.1"
