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
  expect_invisible(print(x))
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
