// The option table's two parts, which Options() joins in the order of the usage.
#pragma once

#include <span>

#include "quellon/options.h"

namespace quellon {

std::span<const OptionSpec> AnalysisOptionRows();
std::span<const OptionSpec> PlanOptionRows();
std::span<const OptionSpec> TrialTableOptionRows();
std::span<const OptionSpec> ComparisonOptionRows();

}  // namespace quellon
