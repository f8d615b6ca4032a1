// A shell that includes a private header of the report: must not compile (shells use
// quellon/report.h).
#include "report/results_report.h"
