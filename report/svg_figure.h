// The figures as inline SVG for the HTML report, drawn from the same figure models the
// windows paint and the page draws: an element per figure, with its own ids (several live in
// one document).
#pragma once

#include <string>

#include "quellon/comparison_report.h"
#include "quellon/figures.h"
#include "quellon/plan_report.h"

namespace quellon {

// `id` makes the figure's clip path unique in the document; `label` is its accessible name.
std::string CdfSvg(const FigureModel& model, const std::string& id, const std::string& label);
std::string CapacitySvg(const CapacityFigure& model, const std::string& id,
                        const std::string& label);
std::string VerticalSvg(const VerticalFigure& model, const std::string& id,
                        const std::string& label);
std::string ComparisonSvg(const ComparisonFigure& model, const std::string& id,
                          const std::string& label);
std::string PlanSvg(const PlanFigure& model, const std::string& id, const std::string& label);

}  // namespace quellon
