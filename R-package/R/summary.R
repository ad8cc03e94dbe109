# One row per population and family: the means over a range of age groups, as
# `zelk estimate --summary` gives them, made by the same code from the same input.

summarise_estimates <- function(x, groups = "20-24..35-39") {
  call <- match.call()
  input <- if (inherits(x, "nuvir_estimates")) attr(x, "nuvir_input") else NULL
  if (is.null(input))
    nuvir_stop("x must be the result of estimate()", call)
  if (!is.character(groups) || length(groups) != 1 || is.na(groups))
    nuvir_stop("groups must be one range of age groups, such as \"20-24..35-39\"", call)
  result <- run_estimate(input, call, c("--summary", "--groups", groups))
  as_result_frame(result$columns)
}
