// A shell that includes the library's public headers and another shell's: compiles.
#include "app/batch_run.h"
#include "quellon/analysis.h"
#include "quellon/report.h"
