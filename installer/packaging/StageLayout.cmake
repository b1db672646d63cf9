# Run by CPack after it has installed the package's files into its staging
# folder and before it builds the package: moves the architecture-independent
# data from /usr/lib/velmarit to /usr/share/velmarit (leaving relative links
# where the programs look for it, beside their folder), compresses the
# manual pages and the changelog as Debian wants them, and takes the
# compiler's notes (.comment) out of the programs and libraries as dh_strip
# does (CPack then splits off their debugging symbols).
cmake_policy(SET CMP0009 NEW) # globs do not follow the links to /usr/share
if(DEFINED CPACK_TEMPORARY_DIRECTORY)
  set(stage "${CPACK_TEMPORARY_DIRECTORY}")
else()
  set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
if(NOT IS_DIRECTORY "${stage}/usr/lib/velmarit")
  message(FATAL_ERROR "StageLayout: no usr/lib/velmarit in the staging folder ${stage}")
endif()

file(MAKE_DIRECTORY "${stage}/usr/share/velmarit")
foreach(data Localize music)
  set(from "${stage}/usr/lib/velmarit/${data}")
  if(IS_DIRECTORY "${from}" AND NOT IS_SYMLINK "${from}")
    file(RENAME "${from}" "${stage}/usr/share/velmarit/${data}")
    file(CREATE_LINK "../../share/velmarit/${data}" "${from}" SYMBOLIC)
  endif()
endforeach()

find_program(GZIP gzip REQUIRED)
file(GLOB manual_pages "${stage}/usr/share/man/man*/*.[0-9]")
foreach(file ${manual_pages} "${stage}/usr/share/doc/velmarit/changelog.Debian")
  if(EXISTS "${file}")
    execute_process(COMMAND ${GZIP} -9nf "${file}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "StageLayout: gzip ${file} failed")
    endif()
  endif()
endforeach()

find_program(OBJCOPY objcopy REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${stage}/usr/lib/velmarit/*")
foreach(file ${staged})
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND ${OBJCOPY} --remove-section=.comment --remove-section=.note "${file}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "StageLayout: objcopy ${file} failed")
    endif()
  endif()
endforeach()
