test_that("the chart's series styles come from zelk's chart", {
  s <- nuvir:::.nuvir_series_styles(8)
  expect_identical(s$colour[1:2], c("#000000", "#0072B2"))
  expect_identical(s$shape[c(1, 7)], c("circle", "circle"))
  expect_identical(length(s$outlines$hexagon$x), 6L)
})

test_that("plot draws every family's panel of estimate()'s result", {
  x <- estimate(sample_file("regions.csv"))
  file <- tempfile(fileext = ".pdf")
  pdf(file)
  on.exit(dev.off())
  expect_invisible(plot(x))
  plot(x, measure = "q1", families = c("WEST", "NORTH"))
  expect_error(plot(x, families = "NOPE"), class = "nuvir_error")
})
