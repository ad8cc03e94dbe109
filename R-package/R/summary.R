# One row per population and family: the means over a range of age groups, as
# `zelk estimate --summary` gives them, made from the rows of x as they stand (filtered or
# edited), with no estimation again.

summarise_estimates <- function(x, groups = "20-24..35-39",
                                confidence = attr(x, "confidence")) {
  call <- match.call()
  if (!is.data.frame(x) || !all(c("population", "title") %in% names(x)))
    nuvir_stop("x must be the result of estimate()", call)
  if (!is.character(groups) || length(groups) != 1 || is.na(groups))
    nuvir_stop("groups must be one range of age groups, such as \"20-24..35-39\"", call)
  if (is.null(confidence)) confidence <- 0.95
  s <- checked(.nuvir_summarise(unclass(x), groups, one_number(confidence, "confidence", call)),
               call)
  # The population's number and identifiers, and the columns the summary shares with the
  # estimates (NULL in s), from each summary's first row.
  ids <- names(x)[seq_len(match("title", names(x)) - 1L)]
  out <- lapply(setNames(nm = c(ids, names(s)[-1])), function(name) {
    if (name %in% ids || is.null(s[[name]])) x[[name]][s$row] else s[[name]]
  })
  as_result_frame(out)
}
