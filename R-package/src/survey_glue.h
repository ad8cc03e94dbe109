#pragma once
// A survey's women for estimate(survey =): its .dta or .sav files, read through ReadStat
// where the package was built with it, or a data frame of women as haven reads one.
#include <Rcpp.h>

#include <memory>
#include <string>
#include <vector>

#include "batch/population.h"

// `survey`: list(kind, variables (named), by, sexes, jackknife), as estimate() makes it.
std::unique_ptr<zelk::analysis::PopulationStream> survey_inputs(
    SEXP women, const std::vector<std::string>& files, const Rcpp::List& survey);
