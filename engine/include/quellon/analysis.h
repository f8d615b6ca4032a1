/// \file
/// Quellon's analysis as a library: a study in memory, the settings, and Analyze returning one
/// result value with every number the report, the CSV tables and the figures need. Plain
/// values, no program-wide state: Analyze may run on several threads at once. Calls that can
/// fail return their errors as values (Outcome, Error); no exception crosses the API.
///
///   quellon::Study study;
///   study.subjects.push_back({"P01", {{412, 388, 455}}, {{430, 401}}, {{350, 362}}});
///   quellon::Settings settings;
///   settings.percentiles = 10;
///   const quellon::AnalysisResult result = quellon::Analyze(study, settings);
///   if (result.ok) std::fputs(quellon::ReportText(result).c_str(), stdout);
#pragma once

#include "quellon/figures.h"
#include "quellon/messages.h"
#include "quellon/report.h"
#include "quellon/result.h"
#include "quellon/settings.h"
#include "quellon/study.h"
#include "quellon/version.h"

namespace quellon {

/// Analyses the study: per subject the CDFs on a 1-ms grid (RTs from 0 to below 30000 ms),
/// the RTs at the percentile points and the race-model bound; across subjects the paired t of
/// Bound - XY at each point; the tests the settings ask for. A study the analysis cannot use
/// gives a result that is not ok, with the cause and what helps.
AnalysisResult Analyze(const Study& study, const Settings& settings);

/// The same analysis of the subjects a source gives. A subject that cannot be read stops it
/// where it is met: the failure's message is the last of the result's messages. A subject's
/// samples are checked when it is read (the study's form checks them all first).
AnalysisResult Analyze(SubjectSource& source, const Settings& settings);

/// The library's version, "major.minor" (QUELLON_VERSION_STRING of the build it came from).
const char* Version();

}  // namespace quellon
