// A shell that reaches a private header of the engine by its path: must not compile.
#include "engine/core/percentiles.h"
