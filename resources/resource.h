// Resource ids shared by the .rc file and the code.
#pragma once

#define IDI_HOLDRIM2 1
#define IDI_LOGO 2
#define IDB_SPIDER 3
