# Run by CPack on the staged installation before the Debian package is made: Debian wants
# manual pages and the changelog compressed with gzip -9n (no name or time inside).
set(share "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share")
if(NOT IS_DIRECTORY "${share}/man/man1")
  message(FATAL_ERROR "no manual pages in ${share}/man/man1")
endif()

function(compress file)
  execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

file(REMOVE "${share}/man/man1/nuvir.1")
foreach(page zelk.1 NUVIR.1)
  compress("${share}/man/man1/${page}")
endforeach()
file(CREATE_LINK NUVIR.1.gz "${share}/man/man1/nuvir.1.gz" SYMBOLIC)

file(COPY_FILE "${CPACK_NUVIR_CHANGELOG}" "${share}/doc/nuvir/changelog")
compress("${share}/doc/nuvir/changelog")

file(MAKE_DIRECTORY "${share}/lintian/overrides")
file(COPY_FILE "${CPACK_NUVIR_LINTIAN_OVERRIDES}" "${share}/lintian/overrides/nuvir")
