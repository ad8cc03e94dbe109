# conversion, standard_e0 and srb of estimate(): the same rules and values as zelk's options.

conversion_frame <- data.frame(
  region = rep(c("A", "B"), each = 7),
  age_group = rep(c("15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"), 2),
  month = 6, year = 2000, sex = rep(c("female", "both"), each = 7),
  women = rep(c(410, 380, 350, 330, 300, 270, 240), 2),
  ceb = rep(c(115, 530, 940, 1210, 1420, 1500, 1460), 2),
  dead = c(c(14, 63, 131, 187, 240, 283, 297), c(1, 3, 5, 7, 9, 11, 13)))

test_that("the logit conversion gives every estimate its q(1) and q(5), without level", {
  level <- estimate(conversion_frame)
  x <- estimate(conversion_frame, conversion = "logit")
  expect_identical(names(x), names(level))
  expect_identical(unique(x$conversion), "logit")
  expect_identical(unique(level$conversion), "level")
  expect_true(all(is.na(level$alpha)))
  expect_true(all(x$status == "ok"))
  expect_true(any(level$status != "ok"))  # B lies below the 1983 tables
  expect_true(all(is.na(x$level)) && all(is.na(x$e0)))
  expect_identical(x$q, level$q)
  # At its own age the shift gives q(x) back; the other ages follow from one alpha.
  expect_identical(x$q1[x$x == 1], x$q[x$x == 1])
  expect_identical(x$q5[x$x == 5], x$q[x$x == 5])
  Y <- function(q) log(q / (1 - q)) / 2
  spread <- tapply(Y(x$q5) - Y(x$q1), paste(x$region, x$family), function(d) diff(range(d)))
  expect_lt(max(spread), 1e-12)
  expect_equal(x$q4_1, (x$q5 - x$q1) / (1 - x$q1), tolerance = 1e-14)
  # The standard is the extended set's whatever life_tables is; e0 60 unless told.
  expect_identical(estimate(conversion_frame, conversion = "logit", life_tables = "extended")$q5,
                   x$q5)
  expect_identical(estimate(conversion_frame, conversion = "logit", standard_e0 = 60)$q5, x$q5)
  expect_false(identical(estimate(conversion_frame, conversion = "logit",
                                  standard_e0 = 61)$q5, x$q5))
})

test_that("srb makes the both-sexes tables and leaves the others alone", {
  shipped <- estimate(conversion_frame, life_tables = "extended")
  made <- estimate(conversion_frame, life_tables = "extended", srb = 1.05)
  female <- shipped$sex == "female"
  expect_identical(made$q5[female], shipped$q5[female])
  # The tables were made with 1.05 and rounded to five decimals.
  ok <- !female & shipped$status == "ok"
  expect_lt(max(abs(made$q5[ok] - shipped$q5[ok])), 1e-4)
  other <- estimate(conversion_frame, life_tables = "extended", srb = 1.25)
  expect_gt(max(abs(other$q5[ok] - shipped$q5[ok])), 2e-5)
})

test_that("bad values stop with estimate()'s argument names", {
  bad <- list(
    list(list(conversion = "brass"), "conversion must be \"level\" or \"logit\""),
    list(list(conversion = NA_character_), "conversion must be \"level\" or \"logit\""),
    list(list(conversion = "logit", standard_e0 = 10), "standard_e0 must be a life expectancy"),
    list(list(standard_e0 = 60), "standard_e0 goes with conversion = \"logit\""),
    list(list(conversion = "logit", standard_e0 = "60"), "standard_e0 must be one finite number"),
    list(list(srb = 1.3), "srb must be a sex ratio at birth above 0.8 and below 1.3"),
    list(list(srb = 0.8), "srb must be a sex ratio at birth above 0.8 and below 1.3"),
    list(list(srb = c(1, 1.1)), "srb must be one finite number"))
  for (case in bad)
    expect_error(do.call(estimate, c(list(conversion_frame), case[[1]])), case[[2]],
                 class = "nuvir_error", fixed = TRUE)
})
