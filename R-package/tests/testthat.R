library(testthat)
library(nuvir)

test_check("nuvir")
