// The plot window's choice of a figure file's size, resolution and title: what "-plotsize",
// "-plotdpi" and "-plottitle" choose in a batch run.
#pragma once

#include <QString>
#include <optional>

#include "quellon/figure_options.h"

class QWidget;

namespace quellon {

// Starts from `initial`; `shownTitle` is the title the figure draws without a choice. The
// chosen options (the title only when it differs from `shownTitle`), or nothing when
// cancelled.
std::optional<FigureOptions> AskFigureOptionsDialog(QWidget* parent, const FigureOptions& initial,
                                                    const QString& shownTitle);

}  // namespace quellon
