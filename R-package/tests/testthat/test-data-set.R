test_that("each sample data set reads into a frame that estimates as the file does", {
  for (n in 1:6) {
    path <- sample_file(sprintf("CHILD%d.DAT", n))
    d <- read_data_set(path)
    expect_identical(nrow(d), 7L)
    from_frame <- as.data.frame(unclass(suppressWarnings(estimate(d))))
    from_file <- as.data.frame(unclass(suppressWarnings(estimate(path))))
    expect_identical(from_frame[names(from_frame) != "data_set"],
                     from_file[names(from_file) != "data_set"], label = path)
  }
})

test_that("a data set written reads back the same, and as the worksheet saves it", {
  for (n in 1:6) {
    path <- sample_file(sprintf("CHILD%d.DAT", n))
    out <- tempfile(fileext = ".DAT")
    d <- read_data_set(path)
    write_data_set(d, out)
    expect_identical(read_data_set(out), d)
    lines <- readLines(out)
    expect_identical(length(lines), 5L)
    expect_true(all(nchar(lines) == 72L))
  }
  # The sample saved by the worksheet comes back byte for byte.
  out <- tempfile(fileext = ".DAT")
  write_data_set(read_data_set(sample_file("CHILD6.DAT")), out)
  size <- file.size(sample_file("CHILD6.DAT"))
  expect_identical(readBin(out, "raw", 1e4), readBin(sample_file("CHILD6.DAT"), "raw", size))
})

test_that("a frame of one population from the CSV's rows is written as a data set", {
  regions <- read.csv(sample_file("regions.csv"))
  north <- regions[regions$region == "North" & regions$sex == "male", ]
  out <- tempfile(fileext = ".DAT")
  write_data_set(north, out)
  back <- read_data_set(out)
  expect_identical(back$ceb, as.double(north$ceb))
  expect_identical(back$title[1], "CENSUS OF MARCH 1990, NORTH, MALES")
  x <- estimate(out)
  y <- estimate(north)
  expect_identical(x$q5, y$q5)
})

test_that("what cannot be a data set stops with a nuvir_error", {
  regions <- read.csv(sample_file("regions.csv"))
  out <- tempfile(fileext = ".DAT")
  expect_error(write_data_set(regions, out), class = "nuvir_error", regexp = "more than one")
  big <- read_data_set(sample_file("CHILD1.DAT"))
  big$women[5] <- 12345678901
  expect_error(write_data_set(big, out), class = "nuvir_error",
               regexp = "column women, age group 35-39")
  expect_false(file.exists(out))
  expect_error(read_data_set(sample_file("regions.csv")), class = "nuvir_error",
               regexp = "not a data set")
  expect_error(read_data_set(tempfile()), class = "nuvir_error")
  third <- read_data_set(sample_file("CHILD4.DAT"))
  third$parity[7] <- 1 / 3
  expect_warning(write_data_set(third, out), class = "nuvir_warning",
                 regexp = "column parity, age group 45-49: rounded")
})
