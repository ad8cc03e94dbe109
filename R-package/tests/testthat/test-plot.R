test_that("the chart's series styles come from zelk's chart", {
  s <- nuvir:::.nuvir_series_styles(8)
  expect_identical(s$colour[1:2], c("#000000", "#0072B2"))
  expect_identical(s$shape[c(1, 7)], c("circle", "circle"))
  expect_identical(length(s$outlines$hexagon$x), 6L)
})

regions_estimates <- function() estimate(sample_file("regions.csv"))

# A png device for the test, closed after it.
with_png <- function(code, width = 900, height = 600) {
  file <- tempfile(fileext = ".png")
  png(file, width, height)
  on.exit({
    dev.off()
    unlink(file)
  })
  force(code)
}

test_that("plot draws every family's panel of estimate()'s result", {
  x <- regions_estimates()
  with_png({
    expect_invisible(plot(x))
    plot(x, measure = "q1", families = c("WEST", "NORTH"))
    expect_error(plot(x, families = "NOPE"), class = "nuvir_error")
  })
})

test_that("plot honours par(mfrow), xlim and log, leaves par() and lands later points", {
  x <- regions_estimates()
  with_png({
    par(mfrow = c(1, 2), cex = 0.9)
    par(mar = c(4, 5, 2, 1))
    before <- par(no.readonly = TRUE)
    plot(x, families = c("WEST", "NORTH"), log = "y", xlim = c(1970, 1995), legend = FALSE)
    after <- par(no.readonly = TRUE)
    settings <- setdiff(names(before), nuvir:::plot_state)
    expect_identical(after[settings], before[settings])
    # The second of the two panels is the current plot, on the right half, in its coordinates.
    expect_identical(par("mfg")[1:2], c(1L, 2L))
    expect_equal(par("usr")[1:2], c(1970, 1995) + c(-1, 1) * 0.04 * 25)
    expect_true(par("ylog"))
    points(1980, 0.1)
    expect_gt(grconvertX(1980, "user", "ndc"), 0.5)
    expect_lt(grconvertY(0.1, "user", "ndc"), 1)
    # add = TRUE draws onto the plot there is.
    plot(x, families = "WEST", add = TRUE, col = "red", pch = 4)
    expect_identical(par(no.readonly = TRUE)[settings], before[settings])
  })
})

test_that("on a device of one figure, later points() land on the last panel", {
  x <- regions_estimates()
  with_png({
    before <- par(no.readonly = TRUE)
    plot(x, families = c("WEST", "NORTH"))
    expect_identical(par("mfrow"), before$mfrow)
    expect_identical(par("oma"), before$oma)
    expect_identical(par("mgp"), before$mgp)
    # The last panel (WEST, the second of a row of two) holds the user coordinates.
    expect_gt(grconvertX(par("usr")[1], "user", "ndc"), 0.5)
    expect_lt(grconvertY(par("usr")[3], "user", "ndc"), 1)
    expect_gt(grconvertY(par("usr")[3], "user", "ndc"), 0.1)
  })
})

test_that("the legend sits below the panels and the y title clear of the ticks", {
  x <- regions_estimates()
  with_png({
    plot(x, families = "WEST")
    # The y title's line, as plot() placed it, lies outside the widest tick label.
    ticks <- axTicks(2)
    label_left <- grconvertX(par("usr")[1], "user", "inches") -
      par("mgp")[2] * par("csi") - max(strwidth(format(ticks), "inches"))
    title_line <- par("mgp")[2] + max(strwidth(format(ticks), "inches")) / par("csi") + 0.4
    title_right <- grconvertX(par("usr")[1], "user", "inches") - title_line * par("csi")
    expect_lt(title_right, label_left + 1e-9)
    # The panel ends above the legend strip: its x title is inside the panel's figure.
    expect_gt(grconvertY(0, "nfc", "ndc"), 0.05)
  }, width = 500, height = 400)
})

test_that("the legend fits the device's width, below the panels", {
  x <- regions_estimates()
  rows <- x[x$status != "error", ]
  for (width in c(300, 500, 900)) {
    with_png({
      series <- nuvir:::series_of(rows, NULL, NULL)
      fit <- nuvir:::legend_fit(series)
      texts <- nuvir:::legend_texts(series)
      # Each column as wide as the widest entry with its marker and line.
      used <- fit$ncol * (max(strwidth(texts, "inches", cex = fit$cex)) + 0.6 * fit$cex)
      expect_lte(used, par("din")[1], label = paste("legend at", width, "pixels"))
      plot(x, families = c("WEST", "EAST"))
      # The last panel's figure ends above the legend's strip.
      expect_gt(grconvertY(0, "nfc", "ndc"), 0.1)
    }, width = width, height = 400)
  }
})

test_that("intervals, scale, scales and misspelt arguments", {
  x <- regions_estimates()
  with_png({
    plot(x, intervals = TRUE, scale = "log", scales = "free", families = c("WEST", "EAST"))
    expect_true(par("ylog"))
    expect_warning(plot(x, families = "WEST", colour = "red"), class = "nuvir_warning",
                   regexp = "colour")
    expect_error(plot(x, log = "x"), class = "nuvir_error")
    # main heads the panels in the user's figures.
    par(mfrow = c(1, 2))
    dev.control("enable")
    plot(x, families = "WEST", main = "Census 1990", legend = FALSE)
    drawn <- unlist(lapply(recordPlot()[[1]], function(e) Filter(is.character, as.list(e[[2]]))))
    expect_true("Census 1990" %in% drawn)
  })
})

test_that("a family without a placed estimate says why", {
  x <- regions_estimates()
  x$status[x$family == "WEST"] <- "above_table"
  with_png({
    dev.control("enable")
    plot(x, families = c("WEST", "EAST"))
    drawn <- unlist(lapply(recordPlot()[[1]], function(e) Filter(is.character, as.list(e[[2]]))))
  })
  expect_identical(sum(drawn %in% "no estimate placed in the table"), 1L)
})

test_that("the legend names the sex where the populations differ by sex", {
  x <- regions_estimates()
  x$title <- ""
  keys <- nuvir:::population_keys(x)
  names <- nuvir:::legend_names(x, keys, unique(keys))
  expect_identical(names[1:2], c("North, male", "North, female"))
})

test_that("autoplot() draws the same series with ggplot2", {
  skip_if_not_installed("ggplot2")
  g <- ggplot2::autoplot(regions_estimates(), intervals = TRUE, scale = "log")
  expect_s3_class(g, "ggplot")
  with_png(print(g))
})
