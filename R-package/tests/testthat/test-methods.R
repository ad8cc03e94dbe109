# print() shows each population's q(5) by age group and family with its interval; summary()
# and format() the summary's table; as.data.frame() the plain frame.

two_populations <- function() {
  failing <- within(panama, {
    country <- "Failing"
    dead[2] <- ceb[2] + 1
  })
  suppressWarnings(estimate(rbind(panama, failing), families = c("WEST", "NORTH")))
}

test_that("print() shows q(5) by age group and family, and who failed", {
  x <- two_populations()
  expect_snapshot(print(x))
  expect_snapshot(print(x, n = 1, digits = 2))
  capture.output(shown <- withVisible(print(x)))
  expect_false(shown$visible)
  expect_identical(shown$value, x)
})

test_that("summary() and format() give the summary's table", {
  x <- two_populations()
  expect_identical(summary(x), summarise_estimates(x))
  expect_identical(summary(x, groups = "25-29..30-34"),
                   summarise_estimates(x, groups = "25-29..30-34"))
  expect_identical(format(x), format(summarise_estimates(x)))
  expect_snapshot(print(summary(x)[c("country", "family", "n", "q5", "q5_lower", "status")]))
})

test_that("as.data.frame() gives the plain frame, and a frame without the columns prints as one", {
  x <- two_populations()
  plain <- as.data.frame(x)
  expect_identical(class(plain), "data.frame")
  expect_null(attr(plain, "confidence"))
  expect_identical(plain$q5, x$q5)
  expect_output(print(x[1:2, c("country", "q5")]), "country")
})

test_that("the vignette builds", {
  skip_on_cran()
  skip_if_not_installed("rmarkdown")
  skip_if_not(rmarkdown::pandoc_available())
  source <- system.file("doc", "nuvir.Rmd", package = "nuvir")
  skip_if(!nzchar(source), "the vignette is not installed")
  out <- tempfile()
  dir.create(out)
  on.exit(unlink(out, recursive = TRUE))
  html <- rmarkdown::render(source, output_dir = out, intermediates_dir = out, quiet = TRUE,
                            envir = new.env())
  expect_true(file.exists(html))
  expect_match(paste(readLines(html), collapse = "\n"), "q\\(5\\) by reference date")
})
