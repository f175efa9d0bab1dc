// The resources themselves are compiled in by Qt's resource compiler; this
// library only carries them and their numbers (ResourceIds.h).
#include "res/ResourceIds.h"
