# NUVIR's data set files, read and written by the engine's own reader and writer.

read_data_set <- function(path) {
  call <- match.call()
  if (!is.character(path) || length(path) != 1 || is.na(path))
    nuvir_stop("path must name one data set file", call)
  d <- checked(.nuvir_read_data_set(path.expand(path)), call)
  frame <- list(age_group = d$age_group,
                month = rep(d$month, 7L), year = rep(d$year, 7L), sex = rep(d$sex, 7L),
                mean_age = rep(d$mean_age, 7L), title = rep(d$title, 7L))
  if (nzchar(d$names[1])) {
    frame[[d$names[1]]] <- d$first
    frame[[d$names[2]]] <- d$second
    if (nzchar(d$names[3])) frame[[d$names[3]]] <- d$women
  }
  frame <- as_result_frame(frame)
  attr(frame, "data_type") <- d$data_type
  frame
}

write_data_set <- function(data, path) {
  call <- match.call()
  if (!is.character(path) || length(path) != 1 || is.na(path) || !nzchar(path))
    nuvir_stop("path must name one file", call)
  result <- checked(.nuvir_write_data_set(frame_columns(data, call), path.expand(path)), call)
  for (note in result$notes)
    warning(structure(class = c("nuvir_warning", "warning", "condition"),
                      list(message = note, call = call)))
  invisible(path)
}
