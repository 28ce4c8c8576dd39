// A screen that reads a directory itself instead of asking the DOS services.
#include <dirent.h>
#include "packets/packet_selection.h"
#include "shell/settings.h"
