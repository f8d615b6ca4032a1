/*
 * Checks the drawable model that BuildFigure makes from an analysis result: curves, axes, title,
 * shaded bands and marks. Small supplies one hand-made result from which the expected values are
 * worked; index 0 draws the group means and a higher index a single subject. NiceAxis is tested on
 * its own with ranges of different sizes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "quellon/figures.h"

namespace quellon {
namespace {

// Three points; Bound - Z is +10, -10 and +5, and point 1 alone is significant.
AnalysisResult Small() {
  // Each row holds X, Y, XY and Bound, the order of the curves. The means are not the subjects'
  // averages (XY at 0.25 would be 290, not 280), so a group figure has to take its points from
  // means.
  AnalysisResult s;
  s.soaX = 0;
  s.soaY = 12.5;
  s.pcts = {0.25, 0.5, 0.75};
  s.means = {{300, 310, 280, 290}, {350, 360, 345, 335}, {400, 420, 390, 395}};
  s.significant = {true, false, false};
  s.subjects = {{{300, 310, 280, 290}, {350, 360, 345, 335}, {400, 420, 390, 395}},
                {{310, 320, 300, 290}, {360, 370, 350, 340}, {410, 430, 405, 400}}};
  return s;
}

const ReportOptions Named{"/home/ana/study 1.txt", "."};

TEST(FigureModelTest, CurvesTitleAndAxes) {
  const FigureModel fig = BuildFigure(Small(), 0, Named);
  ASSERT_FALSE(fig.empty);
  EXPECT_EQ(fig.title, "study 1.txt: 2 subjects (means), SOA X = 0 ms, SOA Y = 12.5 ms");
  ASSERT_EQ(fig.curves.size(), 4u);
  const char* names[] = {"X", "Y", "XY", "Bound"};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(fig.curves[c].name, names[c]);
  EXPECT_EQ(fig.curves[2].points, (std::vector<FigurePoint>{{280, 0.25}, {345, 0.5}, {390, 0.75}}));
  EXPECT_EQ(fig.x.min, 275);
  EXPECT_EQ(fig.x.max, 425);
  EXPECT_EQ(fig.x.step, 25);
  EXPECT_EQ(fig.y.min, 0);
  EXPECT_EQ(fig.y.max, 1);
}

TEST(FigureModelTest, ShadedBandsFollowTheCrossings) {
  const FigureModel fig = BuildFigure(Small(), 0);
  ASSERT_EQ(fig.shaded.size(), 2u);
  // From the first point up to where Bound - Z crosses 0 between 0.25 (+10) and 0.5 (-10).
  EXPECT_DOUBLE_EQ(fig.shaded[0].pLow, 0.25);
  // The crossing lies halfway, since +10 falls to -10: p = 0.25 + 0.25 * 10 / 20 = 0.375, and x is
  // 312.5 on both curves. The outline goes up the XY curve and back down Bound, so that point
  // appears twice.
  EXPECT_DOUBLE_EQ(fig.shaded[0].pHigh, 0.375);
  const std::vector<FigurePoint> first = {{280, 0.25}, {312.5, 0.375}, {312.5, 0.375}, {290, 0.25}};
  EXPECT_EQ(fig.shaded[0].polygon, first);
  // From the crossing between 0.5 (-10) and 0.75 (+5) to the last point.
  EXPECT_DOUBLE_EQ(fig.shaded[1].pLow, 0.5 + 0.25 * 10 / 15);
  EXPECT_DOUBLE_EQ(fig.shaded[1].pHigh, 0.75);
  EXPECT_EQ(fig.shaded[1].polygon.size(), 4u);
  EXPECT_EQ(fig.shaded[1].polygon[1], (FigurePoint{390, 0.75}));
  EXPECT_EQ(fig.shaded[1].polygon[2], (FigurePoint{395, 0.75}));
}

TEST(FigureModelTest, MarksOnlyOnTheGroupFigure) {
  EXPECT_EQ(BuildFigure(Small(), 0).marks, (std::vector<FigurePoint>{{280, 0.25}}));
  const FigureModel subject = BuildFigure(Small(), 2, Named);
  EXPECT_TRUE(subject.marks.empty());
  EXPECT_EQ(subject.title, "study 1.txt: subject 2 of 2, SOA X = 0 ms, SOA Y = 12.5 ms");
  // Subject 2: Z < Bound nowhere (300/290, 350/340, 405/400).
  EXPECT_TRUE(subject.shaded.empty());
}

TEST(FigureModelTest, NothingToDrawAndCommaSeparator) {
  EXPECT_TRUE(BuildFigure(AnalysisResult{}, 0).empty);
  // With two subjects, index 3 is past the end and gives an empty figure.
  EXPECT_TRUE(BuildFigure(Small(), 3).empty);
  EXPECT_EQ(BuildFigure(Small(), 0, ReportOptions{"", ","}).title,
            "2 subjects (means), SOA X = 0 ms, SOA Y = 12,5 ms");
}

// Limits move outwards to multiples of the step: -12..37 with step 10 becomes -20..40. A range of
// zero width is widened, 1000..1000 to 999..1001, so that there is still an axis to draw.
TEST(FigureModelTest, NiceAxisCoversTheDataWithRoundTicks) {
  struct Case {
    double lo, hi, min, max, step;
  };
  const Case cases[] = {
      {333.1, 731.9, 300, 800, 100}, {0.2, 0.9, 0.2, 1.0, 0.2}, {1000, 1000, 999, 1001, 0.5},
      {280, 420, 275, 425, 25},      {245, 262, 245, 265, 5},   {-12, 37, -20, 40, 10},
  };
  for (const auto& c : cases) {
    const AxisRange a = NiceAxis(c.lo, c.hi);
    EXPECT_LE(a.min, c.lo);
    EXPECT_GE(a.max, c.hi);
    EXPECT_DOUBLE_EQ(a.step, c.step) << c.lo << ".." << c.hi;
    EXPECT_NEAR(a.min, c.min, 1e-12);
    EXPECT_NEAR(a.max, c.max, 1e-12);
    EXPECT_NEAR(a.ticks.back(), a.max, 1e-9);
    EXPECT_LE(a.ticks.size(), 12u);
  }
}

}  // namespace
}  // namespace quellon
