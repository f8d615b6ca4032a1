// A shell that includes a private header of the engine: must not compile.
#include "core/percentiles.h"
