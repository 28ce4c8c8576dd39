// A screen that reads a directory itself instead of asking the DOS services.
#include <dirent.h>
#include "packets/packet_selection.h"
#include "shared_state/settings.h"
