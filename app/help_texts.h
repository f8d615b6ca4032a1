// Fixed texts the program shows outside its report.
#pragma once

#include <string_view>

namespace quellon {

// The text of the "Running from command line" window.
inline constexpr std::string_view CommandLineHelpText =
    "Quellon can also be run from the command line of a DOS window,\n"
    "without operator intervention, for use in batch files and simulations.\n"
    "\n"
    "The command to invoke it  looks like this:\n"
    "\n"
    "C> Quellon  MyData.Txt  MyResults.Txt   [options]\n"
    "\n"
    "The data are read from the file MyData.Txt, and the results are written to the file "
    "MyResults.Txt.\n"
    "\n"
    "Below are the options.  You can also get a list of these option from the command line "
    "via:\n"
    "C>  Quellon ?\n"
    "\n"
    "Options:\n"
    " -percentiles NN    specifies that CDFs are to be computed using NN percentile points\n"
    "  -soas  MM NN     specifies delays of MM and NN for stimulus X and Y,  respectively, \n"
    "                               corresponding to the SOAs in the redundant condition.\n"
    "                               For example,  .... -soas 0 20 would indicate that "
    "stimulus Y comes on\n"
    "                              20 msec after stimulus X in the redundant condition (i.e., "
    "X comes on at time 0 \n"
    "                              and Y comes on at time 20).\n"
    "\n"
    " -skipwarnings : If this option is specified, the program will not pause for the "
    "operator to click OK \n"
    "                               when it is impossible to estimate certain percentiles.\n";

// A short usage for a terminal.
inline constexpr std::string_view UsageText =
    "Usage: quellon DATAFILE RESULTSFILE [options]\n"
    "  -percentiles NN | -pcts NN | -npcts NN   number of percentile points (default 10)\n"
    "  -soas MM NN                              SOAs of stimulus X and Y in ms (default 0 0)\n"
    "  -skipwarnings                            do not show percentile warnings\n"
    "Exit codes: 0 run completed (the results file is empty after a failed analysis),\n"
    "            1 fatal data error, 2 file or parameter error.\n";

}  // namespace quellon
