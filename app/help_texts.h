// Fixed texts of the information windows; the command-line text is also printed by a
// batch run that has no window to show it in.
#pragma once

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
       Quellon: a program to test the race model inequality (Version 1.5) [Computer software].

If redundant stimuli are not presented simultaneously, the race model inequality bound can be adjusted 
appropriately by entering the appropriate stimulus onset asynchrony into the box for SOA X or SOA Y.  
For example, if stimulus Y comes on 20 msec after stimulus X, enter 20 into the SOA Y box.
)TXT";

// The "Data File Format" window.
inline constexpr std::string_view DataFormatText = R"TXT(For each subject, the data file must contain a group of three lines, corresponding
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
Each line simply lists the observed RTs, in any order.
Here is a small example with 2 subjects (6 lines):
244 249 257 260 268 261 271 274 277 291
245 246 248 250 251 252 253 254 255 259 263
234 238 239 245 246 247 248 249 251 251 252 254
244 249 157 260 368 261 271 274 277 291
245 246 148 250 351 252 253 254 255 259 263
234 238 139 245 346 247 248 249 251 251 252 254

To read data from another program,  eg Excel, save them to a  tab-delimited or
space-delimited file, and then load that file into Quellon.
)TXT";

// The "Running from command line" window.
inline constexpr std::string_view CommandLineHelpText = R"TXT(Quellon can also be run from a terminal (or a script, a batch file or a cluster job),
without operator intervention, for use in simulation studies.

The command looks like this:

   quellon data.txt results.txt [options]

The data are read from the file data.txt, and the results are written to the file results.txt.
Without a screen no window opens: messages are printed one per line on standard error and
questions are answered No, so a run never waits. The exit code is 0 when the run reached its
end (the results file is empty after a failed analysis), 1 after a fatal data error and 2 when
a file or a parameter is wrong. The list of options is also printed by:

   quellon --help

Options (from the third parameter on, matched exactly):
 -percentiles NN, -pcts NN, -npcts NN
                       compute the CDFs at NN percentile points (default 10, at most 100)
 -soas MM NN           delays of MM and NN ms for stimulus X and Y in the redundant condition
                       (default 0 0). For example, -soas 0 20 means that stimulus Y comes on
                       20 msec after stimulus X (X comes on at time 0 and Y at time 20).
 -skipwarnings         do not stop for the operator when some percentiles cannot be estimated
 -plot FILE            also write the group figure: PNG, SVG or PDF by the name's extension
 -csv FILE             also write the results as a CSV table
 -permutations K       also run the permutation test of the largest t with at most K sign
                       vectors
 -permrange LO HI      the percentile points the permutation test covers (default 0 1)
 -seed S               seed of the permutation test's sign vectors (default 1)
 -grice                also test the race model's lower (Grice) bound: is Z slower than the
                       faster single target?
 -capacity             also run the capacity test (Houpt & Townsend's UCIP test, OR design)
 -capacityplot FILE    also write the capacity figure C(t): PNG, SVG or PDF by the extension

Which test when: the percentile test of the (Miller) bound looks for coactivation, Z faster
than any race model allows; the Grice bound looks for the opposite, Z slower than the faster
single target (limited capacity or interference); the capacity test looks in both
directions at once and over the whole distribution.

Trial tables (one row per trial, as PsychoPy, jsPsych, OpenSesame or E-Prime write them):
 -table S C R          the data file is a trial table; S, C and R are the header texts of its
                       subject, condition and RT columns
 -conditions X Y XY    the condition column's values for X, Y and the redundant condition
                       (default X Y XY)
 -keep COLUMN VALUE    use only rows where COLUMN is VALUE (repeatable)
 -drop COLUMN VALUE    leave out rows where COLUMN is VALUE (repeatable)
 -rtrange MIN MAX      use only RTs from MIN to MAX ms
 -rtunit s | ms        the unit of the RT column (default ms)
 -skiprows N           N lines stand before the header row (default: a first line that is
                       not a header row is skipped)
 -decimal comma|period how the RT column's commas read (default: the column decides)
 -savedata FILE        also save the data lines made from the table
 -summary FILE         also save the import summary (trials kept and left out per subject) as CSV

 --help, -h, -help     print the usage;  --version  print the version
)TXT";

// The "Explanation of results" window.
inline constexpr std::string_view ResultsExplanationText = R"TXT(The results are presented in a table that looks like this:

****** Overall results for 32 subjects: *****
  Pct           X            Y            Z          Bound         t
=====  ======  ======  ======  ======  ======
 0.050   200.50   211.20   191.45   200.13    52.799 !!
 0.150   246.50   246.85   236.75   218.84     -3.957
 0.250   253.00   250.75   241.75   245.81    18.403 !!
 0.350   260.00   252.60   246.05   247.70      4.722 !!
 0.450   261.00   254.20   247.40   249.91      9.320 !!
  .....and so on

Here is what these columns mean:

Pct: is the percentile of the CDF, from 0 to 1.

  X:  is the RT value at that percentile for the X condition (target 1).

  Y:  is the RT value at that percentile for the Y condition (target 2).

  Z:  is the RT value at that percentile for the Z condition (redundant targets).

Bound: is the RT value at that percentile for the race model bound, computed from the X & Y 
distributions.

   t: is the value of a t-test testing for a significant violation of the race model inequality.
     Large POSITIVE t values indicate that the inequality is violated.

!!: These marks denote t values where the inequality is significantly  violated.

A following set of tabulations show the results for each subject separately, with the same columns as 
above.

The next table looks like this:

Time-based Summary Measure of Inequality Violation:
   Sub    Viol
 =====  ======
1	 5.3950
2	 5.1431
3	 3.0017
4	 0.4739
5	 5.7118
6	 3.1307
7	 1.5550
8	 3.9794
9	 3.4063
10	 1.9066

The "Viol" value for each subject is the sum across percentiles of the Bound(p)-Obs(p), considering only 
percentiles, p, for which this difference is positive.  After the sum is computed across percentiles, it is 
divided by the number of percentiles.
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

// The usage for a terminal: every option, one line each, with its values and default.
inline constexpr std::string_view UsageText =
    "Usage: quellon DATAFILE RESULTSFILE [options]\n"
    "       quellon --help | -h | -help     this usage\n"
    "       quellon --version               the program's version\n"
    "Options (from the third parameter on, matched exactly):\n"
    "  -percentiles NN, -pcts NN, -npcts NN  percentile points, at most 100 (default 10)\n"
    "  -soas MM NN           SOAs of stimulus X and Y in ms (default 0 0)\n"
    "  -skipwarnings         do not report percentiles that cannot be estimated (default: report)\n"
    "  -plot FILE            also write the group figure, PNG, SVG or PDF by extension (default: "
    "none)\n"
    "  -csv FILE             also write the results as CSV (default: none)\n"
    "  -permutations K       also run the permutation test with at most K sign vectors (default: "
    "none)\n"
    "  -permrange LO HI      percentile points the permutation test covers (default 0 1)\n"
    "  -seed S               seed of the permutation test's sign vectors (default 1)\n"
    "  -grice                also test the Grice (lower) bound of the race model (default: no)\n"
    "  -capacity             also run the capacity test, UCIP, OR design (default: no)\n"
    "  -capacityplot FILE    also write the capacity figure C(t), PNG, SVG or PDF (default: none)\n"
    "Trial tables (DATAFILE has a header row and one row per trial):\n"
    "  -table S C R          header texts of the subject, condition and RT columns (default: "
    "none)\n"
    "  -conditions X Y XY    condition values of X, Y and XY (default X Y XY)\n"
    "  -keep COLUMN VALUE    use only rows where COLUMN is VALUE; repeatable (default: all rows)\n"
    "  -drop COLUMN VALUE    leave out rows where COLUMN is VALUE; repeatable (default: none)\n"
    "  -rtrange MIN MAX      use only RTs from MIN to MAX ms (default: all)\n"
    "  -rtunit s|ms          unit of the RT column (default ms)\n"
    "  -skiprows N           lines before the header row (default: a first line without the\n"
    "                        header's delimiters is skipped)\n"
    "  -decimal comma|period the RT column's decimal separator (default: the column decides)\n"
    "  -savedata FILE        also write the data lines made from the table (default: none)\n"
    "  -summary FILE         also write the import summary as CSV (default: none)\n"
    "Exit codes: 0 run completed (after a failed analysis the results file is empty and the\n"
    "            last line on standard error says why),\n"
    "            1 fatal data error, 2 file or parameter error.\n";

}  // namespace quellon
