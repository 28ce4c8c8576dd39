// A DOS service that reaches up into the toolkit: the check must name this line.
#include "dos/biosutil.h"
#include "ui/primitives.h"
