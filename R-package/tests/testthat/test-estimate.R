test_that("the sample CSV gives zelk estimate's CSV, to the last bit", {
  regions <- read.csv(sample_file("regions.csv"))
  expect_same_frame(estimate(regions), expected_csv("regions"))
  expect_same_frame(estimate(regions, life_tables = "extended"),
                    expected_csv("regions-extended"))
  # The file itself, and the frame read as text only, give the same.
  expect_same_frame(estimate(sample_file("regions.csv")), expected_csv("regions"))
  as_text <- read.csv(sample_file("regions.csv"), colClasses = "character")
  expect_same_frame(estimate(as_text), expected_csv("regions"))
})

test_that("the six sample data sets give zelk estimate's CSV", {
  expected <- expected_csv("samples")
  old <- setwd(dirname(sample_file("CHILD1.DAT")))
  on.exit(setwd(old))
  expect_same_frame(estimate(paste0("CHILD", 1:6, ".DAT")), expected)
})

test_that("a run of many populations gives each the rows it gives alone", {
  # Enough rows that the result's vectors are filled by several threads.
  regions <- read.csv(sample_file("regions.csv"))
  copies <- 140L
  big <- regions[rep(seq_len(nrow(regions)), copies), ]
  big$region <- paste0(big$region, rep(seq_len(copies), each = nrow(regions)))
  x <- as.data.frame(estimate(big, jobs = 4))
  expect_gt(nrow(x), 2^16)
  alone <- as.data.frame(estimate(regions))
  for (k in c(1L, 77L, copies)) {
    rows <- x[x$region %in% paste0(regions$region, k), ]
    expect_identical(rows$population, alone$population + (k - 1L) * max(alone$population))
    expect_identical(rows$region, paste0(alone$region, k))
    rows[c("population", "region")] <- alone[c("population", "region")]
    rownames(rows) <- NULL
    expect_identical(rows, alone)
  }
})

test_that("the columns have the types of their values", {
  x <- estimate(sample_file("regions.csv"))
  expect_type(x$q5, "double")
  expect_type(x$title, "character")
  expect_type(x$mean_age_default, "logical")
  expect_type(x$data_type, "integer")
  expect_true(all(is.na(x$message[x$status == "ok"])))
})

test_that("the Panama 1976 survey gives the published WEST multipliers, q(x) and t(x)", {
  x <- estimate(panama, families = "WEST")
  expect_identical(unique(x$family), "WEST")
  within <- function(actual, published) expect_lt(max(abs(actual - published)), 5e-7)
  within(x$k, c(1.066429, 1.040454, 0.993778, 1.004178, 1.022137, 1.009980, 1.002167))
  within(x$q, c(0.076584, 0.051371, 0.065179, 0.071786, 0.096709, 0.108818, 0.130874))
  within(x$t, c(1.048001, 2.364852, 4.314966, 6.636520, 9.194406, 11.924191, 14.855814))
})

test_that("families keep the report's order and the rows of each", {
  x <- estimate(panama, families = c("latin_am", "WEST", "NORTH"))
  expect_identical(unique(x$family), c("NORTH", "WEST", "LATIN_AM"))
  all <- estimate(panama)
  expect_identical(x$q5[x$family == "WEST"], all$q5[all$family == "WEST"])
})

test_that("factors are read as their labels and NA in an optional column is not given", {
  f <- panama
  f$country <- factor(f$country)
  f$mean_age <- NA_real_
  f$title <- NA_character_
  x <- estimate(f)
  y <- estimate(panama)
  expect_identical(x$q, y$q)
  expect_true(all(x$mean_age_default))
  expect_identical(as.character(x$country[1]), "Panama")
  expect_identical(levels(x$country), levels(f$country))
})

test_that("a failed check gives an error row and a warning that counts it", {
  regions <- read.csv(sample_file("regions.csv"))
  regions$surviving[3] <- regions$ceb[3] + 10
  expect_warning(x <- estimate(regions), class = "nuvir_warning", regexp = "^1 of 8 populations")
  failed <- x[x$status == "error", ]
  expect_identical(nrow(failed), 1L)
  expect_identical(failed$region, "North")
  expect_true(is.na(failed$q5))
  expect_true(nzchar(failed$message))
  expect_identical(nrow(x), 7L * 63L + 1L)
})

bad_inputs <- list(
  list("NULL", NULL, "NULL"),
  list("a list column", within(panama, ceb <- as.list(ceb)), "column ceb"),
  list("a complex column", within(panama, ceb <- as.complex(ceb)), "column ceb"),
  list("a matrix", as.matrix(panama), "data frame"),
  list("text that is not UTF-8",
       within(panama, title <- c("", "", "caf\xe9", "", "", "", "")), "row 3, column title"),
  list("text marked as bytes",
       within(panama, title <- c("", "", "", "", `Encoding<-`("caf\xc3\xa9", "bytes"), "", "")),
       "row 5, column title"),
  list("a required column missing", panama[names(panama) != "month"], "month"),
  list("no column at all", data.frame(), "header"),
  list("a file that is not there", "no-such-file.csv", "no-such-file.csv"),
  list("no file at all", character(), "no file"),
  list("a column named twice", `names<-`(panama, c(names(panama)[-8], "ceb")), "ceb"),
  list("an identifier named like a result column", within(panama, q5 <- 1), "q5"),
  list("a column without a name", `names<-`(panama, c("", names(panama)[-1])), "name")
)

test_that("bad input stops with a nuvir_error that names the place", {
  for (case in bad_inputs) {
    expect_error(estimate(case[[2]]), class = "nuvir_error", regexp = case[[3]],
                 label = case[[1]])
  }
  expect_error(estimate(panama, families = "NOPE"), class = "nuvir_error", regexp = "NOPE")
  expect_error(estimate(panama, life_tables = "1990"), class = "nuvir_error")
  for (deft in list(NA, "a", Inf, c(1, 2)))
    expect_error(estimate(panama, deft = deft), class = "nuvir_error", regexp = "deft")
  expect_error(estimate(panama, confidence = NaN), class = "nuvir_error")
})

test_that("a malformed frame is a nuvir_error, never a crash", {
  uneven <- structure(list(age_group = panama$age_group, month = 1:3, year = panama$year),
                      class = "data.frame")
  expect_error(estimate(uneven), class = "nuvir_error", regexp = "column month has 3 rows")
  empty_names <- structure(unclass(panama)[1:3], class = "data.frame")
  expect_error(estimate(empty_names), class = "nuvir_error")
})

test_that("messages name the arguments of estimate(), not zelk's options", {
  expect_error(estimate(panama, deft = -1), class = "nuvir_error",
               regexp = "^deft must be a number above 0$")
  expect_error(estimate(panama, confidence = 1), class = "nuvir_error",
               regexp = "^confidence must be a number between 0 and 1$")
  expect_error(estimate(within(panama, households <- 1), id = "region"), class = "nuvir_error",
               regexp = "one id names")
})

test_that("numbers R gives but a CSV cannot hold fail their population, not the session", {
  for (value in list(NaN, Inf, -Inf, 1e308, .Machine$double.xmax, -1e-300)) {
    f <- panama
    f$ceb[4] <- value
    x <- suppressWarnings(estimate(f))
    expect_s3_class(x, "data.frame")
    expect_true(all(x$status %in% c("ok", "above_table", "below_table", "error")))
  }
  f <- panama
  f$dead[2] <- Inf
  expect_warning(x <- estimate(f), class = "nuvir_warning")
  expect_identical(x$status, "error")
})

test_that("a zero-row frame gives a zero-row result with every column", {
  x <- estimate(panama[0, ])
  expect_identical(nrow(x), 0L)
  expect_identical(names(x), names(estimate(panama)))
})

test_that("id names the identifier columns, as --id does", {
  regions <- read.csv(sample_file("regions.csv"))
  expect_identical(estimate(regions, id = "region")$q5, estimate(regions)$q5)
  regions$survey <- "census"
  expect_error(estimate(regions, id = "region"), class = "nuvir_error", regexp = "survey")
  expect_identical(unique(estimate(regions, id = c("region", "survey"))$survey), "census")
  names(regions)[names(regions) == "mean_age"] <- "mean_agee"
  expect_error(estimate(regions), class = "nuvir_error", regexp = "mean_agee.*mean_age")
})

test_that("repeated identifiers stay apart by the population number", {
  # Two files of one data set each have the same identifier; a frame's rows with the same
  # identifiers are one population, so there a repeated one is an error (test-arguments.R).
  old <- setwd(dirname(sample_file("CHILD1.DAT")))
  on.exit(setwd(old))
  x <- estimate(c("CHILD1.DAT", "CHILD1.DAT"))
  expect_identical(unique(x$population), 1:2)
  expect_identical(x$q[x$population == 1], x$q[x$population == 2])
  twice <- rbind(panama, within(panama, country <- "Panama again"))
  expect_identical(unique(estimate(twice)$population), 1:2)
})

test_that("a check failure names the row and the column of the data frame", {
  f <- panama
  f$dead[3] <- -5
  expect_warning(x <- estimate(f), class = "nuvir_warning", regexp = "row 3, column dead")
  expect_match(x$message, "^row 3, column dead")
  f <- panama
  f$month[1:7] <- NA
  expect_warning(x <- estimate(f), class = "nuvir_warning", regexp = "column month")
})

test_that("whatever values a frame holds, the result is estimates or a nuvir_error", {
  set.seed(20)
  values <- list(NA, NaN, Inf, -Inf, 1e308, -1, 0, 0.5, 1e-320, "", "x", "NA", " 12 ", "1,5",
                 "caf\u00e9", "15-19", TRUE, 2147483647L)
  for (i in 1:150) {
    f <- panama
    f$mean_age <- 27
    for (k in 1:sample(1:4, 1)) {
      column <- sample(names(f), 1)
      row <- sample(nrow(f), 1)
      value <- values[[sample(length(values), 1)]]
      if (is.character(value) && !is.character(f[[column]])) f[[column]] <- as.character(f[[column]])
      f[[column]][row] <- value
    }
    outcome <- tryCatch(suppressWarnings(estimate(f)), nuvir_error = function(e) e)
    expect_true(inherits(outcome, "nuvir_estimates") || inherits(outcome, "nuvir_error"),
                label = paste("case", i))
  }
})

test_that("deft and confidence give zelk's error columns, to the last bit", {
  regions <- read.csv(sample_file("regions.csv"))
  expect_same_frame(estimate(regions, deft = 1.5, confidence = 0.9),
                    expected_csv("regions-deft"))
  # A deft column of the data wins over the option.
  with_column <- within(regions, deft <- 1.5)
  expect_identical(estimate(with_column, confidence = 0.9)$q_se,
                   estimate(regions, deft = 1.5, confidence = 0.9)$q_se)
  expect_error(estimate(regions, deft = 0), class = "nuvir_error", regexp = "deft")
  expect_error(estimate(regions, confidence = 1), class = "nuvir_error", regexp = "confidence")
})

test_that("summarise_estimates() gives zelk estimate --summary, to the last bit", {
  regions <- read.csv(sample_file("regions.csv"))
  expect_same_frame(summarise_estimates(estimate(regions)), expected_csv("regions-summary"))
  x <- estimate(regions, life_tables = "extended", deft = 2)
  expect_same_frame(summarise_estimates(x, groups = "25-29..35-39"),
                    expected_csv("regions-summary-groups"))
  expect_error(summarise_estimates(x, groups = "35-39..20-24"), class = "nuvir_error",
               regexp = "35-39..20-24")
  expect_error(summarise_estimates(regions), class = "nuvir_error", regexp = "estimate")
  west <- summarise_estimates(estimate(regions, families = "WEST"))
  expect_identical(unique(west$family), "WEST")
})

test_that("summarise_estimates() summarises the rows of x as they stand", {
  file <- tempfile(fileext = ".csv")
  file.copy(sample_file("regions.csv"), file)
  x <- estimate(file)
  whole <- summarise_estimates(x)
  unlink(file)  # no file is read again
  west <- summarise_estimates(x[x$family == "WEST", ])
  expect_identical(west$q5, whole$q5[whole$family == "WEST"])
  # one family is no model range
  expect_true(all(is.na(west$system_q5_min)))
  expect_true(all(grepl("only one of them has a mean q(5)", west$message, fixed = TRUE)))
  edited <- x
  edited$q5[edited$family == "WEST" & edited$age_group == "25-29"] <- 0.5
  after <- summarise_estimates(edited)
  changed <- after$family == "WEST"
  expect_true(all(after$q5[changed] > whole$q5[changed]))
  expect_identical(after$q5[!changed], whole$q5[!changed])
  expect_identical(summarise_estimates(x[rev(seq_len(nrow(x))), ])$q5, rev(whole$q5))
})
