# A survey's own women's file, by path and as the data frame haven reads: zelk's rows.

women_file <- function() sample_file("women.dta")

test_that("a survey file by path gives zelk's rows, by domain and sex", {
  x <- estimate(women_file(), survey = "dhs", by = "v024", sexes = TRUE)
  expect_same_frame(x, expected_csv("women-dhs"))
  expect_true(all(x$se_method == "jackknife"))
  y <- estimate(women_file(), survey = "dhs", jackknife = "jkn")
  expect_same_frame(y, expected_csv("women-jkn"))
})

test_that("the data frame haven reads gives the file's rows", {
  skip_if_not_installed("haven")
  women <- haven::read_dta(women_file())
  expect_s3_class(women$v024, "haven_labelled")
  x <- estimate(women, survey = "dhs", by = "v024", sexes = TRUE)
  expected <- expected_csv("women-dhs")
  expected$title <- "data"
  expect_same_frame(x, expected)
  # Missing codes leave the woman out; the labels name the domains.
  women$v201[1] <- NA
  expect_false(identical(estimate(women, survey = "dhs")$P, estimate(women_file(), survey = "dhs")$P))
  expect_setequal(unique(x$v024), c("north", "south"))
})

test_that("a survey's arguments are checked and name themselves", {
  women <- data.frame(v013 = 1:7)
  expect_error(estimate(women, survey = "dhs"), "variables = c\\(ceb = \"COL\"\\)", class = "nuvir_error")
  expect_error(estimate(women_file(), survey = "dhs", by = "v999"), "v999 \\(by\\)",
               class = "nuvir_error")
  expect_error(estimate(women_file(), survey = "census"), "survey must be", class = "nuvir_error")
  expect_error(estimate(women_file(), by = "v024"), "go with survey", class = "nuvir_error")
  expect_error(estimate(women_file(), survey = "dhs", variables = c(clusters = "x")),
               "unknown role clusters", class = "nuvir_error")
  expect_error(estimate(women_file(), survey = "dhs", jackknife = "jk2"), "jackknife must be",
               class = "nuvir_error")
  expect_error(estimate(sample_file("regions.csv"), survey = "dhs"), "neither a Stata",
               class = "nuvir_error")
})
