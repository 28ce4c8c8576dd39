// Includes that keep to the layers: nothing to report here.
#include <string>
#include "base/cp437.h"
#include "dos/dir_listing.h"
#include "ui/console/console.h"
#include "ui/pick_list.h"
