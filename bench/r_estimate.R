# estimate() of the R package against `zelk estimate -o` on the same 10,000 populations,
# side by side in each round: data/regions.csv repeated with new region names. Prints the
# median times and the median of the ratios. Goal: estimate() at most 1.5 times zelk.
#
#   R_LIBS=LIBRARY Rscript bench/r_estimate.R [ZELK [ROUNDS]]
#
# LIBRARY holds the installed package (R CMD INSTALL -l LIBRARY of scripts/r-package's
# tarball); ZELK defaults to build/bin/zelk. Run by hand from the source tree.
args <- commandArgs(trailingOnly = TRUE)
zelk <- normalizePath(if (length(args) >= 1) args[1] else "build/bin/zelk")
rounds <- if (length(args) >= 2) as.integer(args[2]) else 7L
library(nuvir)

regions <- read.csv("data/regions.csv")
copies <- 10000 / 8
big <- regions[rep(seq_len(nrow(regions)), copies), ]
big$region <- paste0(big$region, rep(seq_len(copies) - 1, each = nrow(regions)))
folder <- tempfile("nuvir-bench-")
dir.create(folder)
csv <- file.path(folder, "populations.csv")
write.csv(big, csv, row.names = FALSE, na = "")
frame <- read.csv(csv)
out <- file.path(folder, "estimates.csv")

elapsed <- function(expr) {
  gc()
  start <- proc.time()[["elapsed"]]
  force(expr)
  proc.time()[["elapsed"]] - start
}

x <- estimate(frame)  # once before timing: the tables and the code are loaded
stopifnot(length(unique(x$population)) == 10000)
times <- matrix(NA_real_, rounds, 3, dimnames = list(NULL, c("zelk", "frame", "file")))
for (r in seq_len(rounds)) {
  times[r, "zelk"] <- elapsed(system2(zelk, c("estimate", "-o", shQuote(out), shQuote(csv))))
  times[r, "frame"] <- elapsed(estimate(frame))
  times[r, "file"] <- elapsed(estimate(csv))
}
cat(sprintf("10,000 populations, %d rounds, median seconds:\n", rounds))
cat(sprintf("  zelk estimate -o FILE   %.3f\n", median(times[, "zelk"])))
cat(sprintf("  estimate(data frame)    %.3f   ratio %.2f\n", median(times[, "frame"]),
            median(times[, "frame"] / times[, "zelk"])))
cat(sprintf("  estimate(\"file.csv\")    %.3f   ratio %.2f\n", median(times[, "file"]),
            median(times[, "file"] / times[, "zelk"])))
unlink(folder, recursive = TRUE)
