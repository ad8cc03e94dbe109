sample_file <- function(name) system.file("extdata", name, package = "nuvir")

# zelk's CSV read with read.csv, each column as the type read.csv gives it; the numbers read
# again from their text by a correctly rounding reader, since R's own gives some 16- and
# 17-digit texts a neighbouring double (such as 0.1054431693393326).
expected_csv <- function(name) {
  path <- test_path("expected", paste0(name, ".csv"))
  typed <- read.csv(path, check.names = FALSE)
  text <- read.csv(path, check.names = FALSE, colClasses = "character", na.strings = character())
  for (column in names(typed)[vapply(typed, is.double, TRUE)])
    typed[[column]] <- nuvir:::.nuvir_doubles(text[[column]])
  typed
}

# Two results equal in every row and column once their types match: empty text is NA, as
# the CSV cannot tell them apart; numbers must be the same doubles.
expect_same_frame <- function(actual, expected) {
  actual <- as.data.frame(unclass(actual), check.names = FALSE)
  attr(actual, "confidence") <- NULL
  expect_identical(names(actual), names(expected))
  expect_identical(nrow(actual), nrow(expected))
  for (name in names(expected)) {
    a <- actual[[name]]
    e <- expected[[name]]
    # Booleans written true/false, which read.csv leaves as text.
    if (is.logical(a) && is.character(e) && all(e %in% c("true", "false"))) e <- e == "true"
    if (is.character(e)) e[e == ""] <- NA_character_
    if (is.logical(e) && all(is.na(e))) e <- as.vector(e, typeof(a))
    if (is.integer(e) && is.character(a)) e <- as.character(e)
    if (is.integer(e) && is.double(a)) e <- as.double(e)
    expect_identical(a, e, label = paste("column", name))
  }
}

# The Panama 1976 survey, one population of data type 1.
panama <- data.frame(
  country = "Panama", age_group = c("15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"),
  month = 6, year = 1976, sex = "both",
  women = c(2695, 2095, 1828, 1605, 1362, 1128, 930),
  ceb = c(557, 2633, 4757, 6085, 6722, 6367, 5276),
  dead = c(40, 130, 312, 435, 636, 686, 689))
