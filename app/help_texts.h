// Fixed texts of the information windows; the command-line text is also printed by a
// batch run that has no window to show it in.
#pragma once

#include "quellon/version.h"

#include <string>
#include <string_view>

namespace quellon {

// clang-format off
// The About window: what the program does and how SOAs adjust the bound.
inline constexpr std::string_view AboutText = R"TXT(This program tests the race model inequality with reaction time (RT) data.

You must provide RT data for three conditions per subject, corresponding to:
       X = Single target 1
       Y = Single target 2
       Z = Redundant targets

The program computes the estimated cumulative distribution functions (CDFs) of RT for each condition 
and the estimated race model inequality bound. It also computes a t-test at each percentile to see 
whether the race model violation is statistically significant.

To acknowledge your use of this program, please cite it as:
       Quellon: a program to test the race model inequality (Version )TXT" QUELLON_VERSION_STRING R"TXT() [Computer software].

If redundant stimuli are not presented simultaneously, the race model inequality bound can be adjusted 
appropriately by entering the appropriate stimulus onset asynchrony into the box for SOA X or SOA Y.  
For example, if stimulus Y comes on 20 msec after stimulus X, enter 20 into the SOA Y box.
)TXT";

// The "Data File Format" window.
inline constexpr std::string_view DataFormatText = R"TXT(There are two ways to bring data into Quellon.

1. Data lines (File > Open data, or type or paste them into the Data box)
For each subject, the data must contain a group of three lines, corresponding
to the observed RTs for three conditions of a redundant-targets experiment.
The order of lines looks like this:
   Subject 1, Condition with single target X
   Subject 1, Condition with single target Y
   Subject 1, Condition with redundant targets
   Subject 2, Condition with single target X
   Subject 2, Condition with single target Y
   Subject 2, Condition with redundant targets
   Subject 3, ...
   ....
Each line simply lists the observed RTs in ms, in any order, separated by blanks or tabs.
Here is a small example with 2 subjects (6 lines):
244 249 257 260 268 261 271 274 277 291
245 246 248 250 251 252 253 254 255 259 263
234 238 239 245 246 247 248 249 251 251 252 254
244 249 157 260 368 261 271 274 277 291
245 246 148 250 351 252 253 254 255 259 263
234 238 139 245 346 247 248 249 251 251 252 254

2. A trial table (File > Import trial table..., or drop a .csv, .tsv, .xlsx, .json or .log
file or a folder on the window)
Experiment software (PsychoPy, E-Prime's E-DataAid, jsPsych, OpenSesame, Gorilla,
Presentation, ...) and spreadsheets write one row per trial, with columns for the subject, the
condition and the RT. Quellon reads such a table as it is: comma, semicolon, tab or blank
separated text with a header row (found as the first line that holds the columns named), an
Excel workbook's first sheet, or a JSON array of trial objects. Several files chosen together,
or a folder (File > Import folder of trial tables...), are read as one table: each file has
its own header row, and the subject may be each file's name (@file).
The import dialog shows its first rows, guesses the subject, condition and RT columns and the
RT unit, and lets you choose the values that mean X, Y and redundant targets, an RT range and
filters (for example, correct trials only). OK fills the Data box with three lines per
subject and shows a summary of what was kept and what was left out.
)TXT";

// The "Running from command line" window: how a run looks, then every option of the table
// with its values and default, as the usage lists them.
const std::string& CommandLineHelpText();

// The "Explanation of results" window.
// Lines indented by four spaces are report examples, shown in a monospaced font.
inline constexpr std::string_view ResultsExplanationText = R"TXT(The report starts with the overall results, a table that looks like this:

    ****** Overall results for 20 subjects: *****
      Pct       X       Y       Z   Bound     t
    =====  ======  ======  ======  ======  ======
    0.100  411.06  426.13  350.18  397.65  13.871 !!
    0.300  456.14  472.45  388.90  431.01  14.168 !!
    0.500  492.42  515.15  421.56  453.53  10.439 !!
    0.700  536.26  573.67  458.94  472.49   3.490 !!
    0.900  634.83  680.18  540.77  492.90  -6.171

Here is what these columns mean:

Pct: the percentile of the CDF, from 0 to 1.

X: the RT at that percentile for the X condition (single target 1), averaged over subjects.

Y: the RT at that percentile for the Y condition (single target 2).

Z: the RT at that percentile for the Z condition (redundant targets).

Bound: the RT at that percentile for the race model bound, computed from the X and Y distributions (each shifted by its SOA).

t: the paired t-test of Bound - Z across subjects (n - 1 degrees of freedom). Large POSITIVE t values indicate that the inequality is violated: the redundant targets are faster than any race model allows.

!!: these marks denote t values where the inequality is significantly violated (t positive and two-sided p below .05, each point tested on its own).

Then the same table (without t) follows for each subject separately.

The next table looks like this:

    Time-based Summary Measure of Inequality Violation:
    Sub	Viol
    ===	======
    1	42.9005
    2	38.6129
    3	 4.6868

The "Viol" value for each subject is the sum across percentiles of the Bound(p)-Obs(p), considering only percentiles, p, for which this difference is positive.  After the sum is computed across percentiles, it is divided by the number of percentiles.

The sections below appear when they are asked for, in the Analysis menu or by command-line options.

The permutation test (Analysis > Permutation test...) guards against a chance "!!" among many percentile points:

    Permutation test of the largest t over percentiles 0.000 to 1.000:
    2000 sign permutations (random, seed 1)
      Pct       t  p(max)
    =====  ======  ======
    0.100  13.871 0.0005 !!
    0.900  -6.171 1.0000

    Conclusion: Significant violation, family-wise p = 0.0005

p(max) is the family-wise adjusted p of the point: the share of the data sets with the signs of the subjects' Bound - Z differences flipped whose largest t over the tested points reaches the point's t. !! marks p(max) below .05. With few subjects every sign vector is used (exact); then no p can be smaller than 1/2^n, and the section says so. A p below .0001 reads < .0001.

The calibrated test (Analysis > Calibrated test) is the permutation test made to hold its error rate with few trials. Estimated from a few dozen RTs, Bound - Z comes out positive on average even when the redundant targets follow the race model exactly (most at the slow percentiles, read off a sample's few slowest RTs), and then the marks and the permutation test find violations too often. Each subject's samples are drawn again many times at the subject's own race-model bound, the race model most favourable to a violation; the mean of Bound - Z over those resamples, its bias, is taken off the subject's bound, and the largest t of the corrected differences is compared with the largest t of the resampled studies:

    Calibrated test of the largest t over percentiles 0.000 to 1.000:
    each bound less its bias at the race-model bound, p from 2000 studies
    resampled there (seed 1)
      Pct   Bound    Bias       t  p(max)
    =====  ======  ======  ======  ======
    0.100  397.52    0.13  13.634 0.0005 !!
    0.900  491.92    0.99  -6.221 1.0000

Bound: the corrected bound's mean over subjects; Bias: the mean taken off; t: the t-test of the corrected Bound - Z; p(max): the share of the resampled studies (the observed one counted among them) whose largest t reaches the point's t, !! below .05. The count, the range of points and the seed come from the Permutation test dialog (-permutations, -permrange and -seed on the command line).

The Grice bound (Analysis > Grice bound) is the race model's lower bound: the faster single target at each point, min(X + SOA X, Y + SOA Y). Redundant targets slower than it point to limited capacity or interference:

    Grice bound (race model, lower): is Z slower than the faster single target?
      Pct   Grice       Z       t
    =====  ======  ======  ======
    0.100  408.96  350.18 -16.445

Grice: the bound's RT at that percentile; Z as above; t: the paired t-test of Z - Grice, marked !! when t is positive and p below .05.

The capacity test (Analysis > Capacity test) is Houpt & Townsend's test of unlimited-capacity independent parallel processing (UCIP) for OR designs, on each subject's whole RT samples:

    Capacity test (Houpt & Townsend's UCIP test, OR design):
      Sub       z       p
    =====  ======  ======
        1   1.843  0.0653  unlimited capacity
        2   3.492  0.0005  super capacity
      All   6.672 < .0001  super capacity

z > 0 means the redundant RTs are faster than the UCIP model predicts (super capacity, where the race model inequality can be violated), z < 0 slower (limited capacity); with p of .05 or more the capacity counts as unlimited. The row All combines the subjects (Stouffer's z). The plot window shows each subject's capacity coefficient C(t). With the AND design (both targets must be detected; -design and on the command line) the section says so and uses the reverse hazards.

The vertical test (Analysis > Vertical test) compares the CDFs at fixed times instead of fixed percentiles, over all trials presented: omitted responses count (from a trial table), and catch trials (trials without a target, named in the import dialog) correct for fast guesses (kill-the-twin):

    Vertical test at fixed times, maximum t over 6 points (defective CDFs: omissions count):
    2000 sign permutations (random, seed 1)
    No catch trials: no correction for fast guesses
        p    Time        d       t  p(max)
    =====  ======  =======  ======  ======
    0.050  355.85   0.1175  13.816  0.0005 !!

p: the quantile of each subject's pooled RTs that gives the subject's time point; Time: the mean of those times; d: the mean of F_XY - F_X - F_Y at them (with X and Y shifted by their SOAs, plus the catch trials' correction), positive where the redundant targets are faster than any race model allows; t: the t-test of d across subjects; p(max): the family-wise p of the maximum-t permutation test over the points, !! below .05. The plot window shows d(t).

The single-participant test (Analysis > Single-participant test) asks of each subject alone whether its redundant-targets CDF rises above its own race-model bound, F_XY(t) > min(1, F_X(t) + F_Y(t)) with X and Y shifted by their SOAs, also in a study of one subject:

    Single-participant test: each subject's XY CDF against its race-model bound
      Sub    nX    nY   nXY       D       t  F_XY(t)   Bound        p      A+  p(A+)
    =====  ====  ====  ====  ======  ======  =======  ======  =======  ======  ======
        3    60    60    60  0.1000  483.00   0.4167  0.3167   0.5580    3.82  0.5270

nX, nY, nXY: the subject's responses; D: the largest distance of F_XY above the bound, reached first at t, where F_XY(t) and the bound are shown; p: the share of bootstrap samples drawn at the bound itself (the race model most favourable to a violation) whose D reaches the subject's, !! below .05; A+: the area (ms) where F_XY lies above the bound, and its p from the same samples. The resamples and the seed come from the Permutation test dialog's seed (-resamples and -seed on the command line).

The violation area (Analysis > Violation area) measures per subject the area between F_XY and the bound over all times (ms; positive where the redundant targets are faster than the bound) and tests it across subjects:

    Violation area between the XY CDF and the race-model bound (ms; > 0: XY faster):
      Sub         A       A+       A-    delta     A_bc
    =====  ========  =======  =======  =======  =======
        1     26.80    40.15    13.35     0.44    26.36

A = A+ - A-: the areas above and below the bound; delta: how far the bound estimated from the subject's samples lies below the true bound on average (an exact correction); A_bc = A - delta, the area the test and the conclusion use. Below the table: the mean of A and of A_bc over subjects, the one-sided t-test of mean > 0 and the sign-flip test's p, !! below .05.
)TXT";

// The window explaining why a percentile cannot be estimated.
inline constexpr std::string_view PercentilesErrorText = R"TXT(The program displays this message when it does not have enough data to estimate all of the
CDF values that are needed to test the race model inequality at the requested number of
percentiles.

That is, there are simply not enough RTs in each condition (for one subject, at least)
to estimate the CDFs at the requested number of percentiles. (Note: this problem can be
caused by exactly tied RTs within a given distribution, because the algorithm depends
on the number of distinct RTs within each distribution.)

You need to either:
     get more trials per subject, or
     request an analysis with fewer percentiles.
)TXT";

// clang-format on

}  // namespace quellon
